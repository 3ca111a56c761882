// The player's choices that outlive the clock: a small key=value text file in their folder.
#pragma once

#include "ui/input.h"

#include <string>
#include <vector>

// Every remembered choice: the options, each under the key of its row in the options' table, and
// the open panel. The panel takes two flags: the city panel's came first, and a file that has only
// it reads as it always has; a clock that knows only it passes the spare area's over and starts
// collapsed.
// The search countdown's end, beside the flags: a number, not a flag, so a line of its own.
constexpr const char* kSearchEndKey = "fin_fouille";

struct Settings {
    Options options;
    bool cityPanelOpen = false;
    bool sparePanelOpen = false;
    long long searchEnd = 0;  // seconds since 1970 (UTC); 0: none saved
};

// The keys of the file in the order it is written, each with the flag it keeps.
struct SettingSlot {
    const char* key;
    bool* flag;
};
std::vector<SettingSlot> settingSlots(Settings& settings);

bool operator==(const Settings& a, const Settings& b);
inline bool operator!=(const Settings& a, const Settings& b) { return !(a == b); }

// The open panel the flags keep; the city panel when both are set (a file edited by hand).
PanelMode savedPanelMode(const Settings& settings);
void keepPanelMode(Settings& settings, PanelMode mode);

// The file's name in the player's folder.
constexpr const char* kSettingsFileName = "settings.txt";

// The saved choices. No file: the start-up values, silently. A file that cannot be read, that is
// not a plain file (refused without waiting on it), is not text or is larger than 64 KiB: the
// start-up values, and one French line on stderr. Otherwise each choice takes the value of its last
// line; a line not understood, or a choice whose value is neither 0 nor 1, is passed over with one
// line on stderr for the whole file, the other choices read as they stand.
// A key this version does not know is passed over (a later version may have written it), and a
// key missing from the file keeps its start-up value.
Settings loadSettings(const std::string& path);

// The file written whole or not at all (replaceFileWhole). The lines the clock does not own
// (unknown keys, comments, blank lines) stay where the player put them; each choice is written on
// its last line, or added at the end. False when it could not be written; the old file is then left
// as it was.
bool saveSettings(const std::string& path, const Settings& settings);
