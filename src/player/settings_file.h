// settings.txt as the player's file: its lines kept as they stand, values read and changed by key.
// The options know nothing of the file's form, and the file keeps what the options do not know.
#pragma once

#include <optional>
#include <string>
#include <vector>

// What the clock reads of a settings file larger than this is not a settings file.
constexpr std::size_t kMaxSettingsFileSize = 64 * 1024;

struct SettingsFile {
    bool byteOrderMark = false;      // kept on saving, as the player's editor wrote it
    std::vector<std::string> lines;  // each line as it stands, without its line feed
};

// Splits the text into lines. A line is blank, a comment (its first character other than a blank is
// '#'), a setting (`key = value`, blanks around either ignored, a '#' in the value starting a
// comment) or not understood.
SettingsFile parseSettingsFile(const std::string& text);

// The value of key on its last line, the one that counts when a player wrote it twice.
std::optional<std::string> settingValue(const SettingsFile& file, const std::string& key);

// Writes value on key's last line, keeping the comment after it; a key not there is added at the end.
void setSettingValue(SettingsFile& file, const std::string& key, const std::string& value);

// Takes every line of key out of the file.
void eraseSetting(SettingsFile& file, const std::string& key);

std::string settingsFileText(const SettingsFile& file);

// A line passed over: its number (from 1) and why, in the player's words.
struct SettingsLineProblem {
    int lineNumber = 0;
    std::string reason;
};

std::vector<SettingsLineProblem> linesNotUnderstood(const SettingsFile& file);
