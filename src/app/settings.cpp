/*
 * Loads and saves the clock's yes-or-no options and the search end. The options come from one
 * macro list, which becomes a table of key names and pointers to Settings members, so reading,
 * saving and comparing all walk the same rows. Loading falls back to default values whenever the
 * file cannot be used, and reports on standard error what it passed over. Saving keeps the
 * player's own lines, sets each value, writes the text to a temporary file beside the settings
 * file and renames it over the old one.
 */
#include "app/settings.h"

#include "app/settings_file.h"
#include "base/careful_read.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace {

// The key name and a pointer to the member it sets, so one loop can handle every option.
struct SettingKey {
    const char* key;
    bool Settings::*member;
};

// One row for each entry of GLOAMWATCH_SETTINGS; the initial value is not used here.
const SettingKey kSettingKeys[] = {
#define GLOAMWATCH_SETTING_KEY(member, key, initial) {key, &Settings::member},
    GLOAMWATCH_SETTINGS(GLOAMWATCH_SETTING_KEY)
#undef GLOAMWATCH_SETTING_KEY
};

// Written only at the head of a new file, when there is no readable one to keep.
const char* const kHeader =
    "# Réglages de Gloamwatch (1 : oui, 0 : non). Vos lignes et commentaires sont gardés à chaque changement.";

// One line on standard error for every key whose value is not 0 or 1, and every line passed over:
// the others keep what they say.
std::string readSettingsFile(const SettingsFile& file, Settings& settings) {
    // Lines that could not be understood are reported first, then values that are not valid.
    std::vector<std::string> problems;
    for (const SettingsLineProblem& line : linesNotUnderstood(file)) {
        problems.push_back("ligne " + std::to_string(line.lineNumber) + " " + line.reason);
    }
    for (const SettingKey& known : kSettingKeys) {
        const std::optional<std::string> value = settingValue(file, known.key);
        if (!value) {
            continue;
        }
        // Only an exact "0" or "1" is accepted; for any other value the member keeps its default
        // and a problem is noted.
        if (*value == "0" || *value == "1") {
            settings.*known.member = *value == "1";
        } else if (value->empty()) {
            problems.push_back(std::string("« ") + known.key + " » sans valeur");
        } else {
            problems.push_back(std::string("« ") + known.key + " » vaut « " + *value + " », ni 0 ni 1");
        }
    }
    if (const std::optional<std::string> value = settingValue(file, kSearchEndKey)) {
        // At most 18 digits, so std::stoll cannot overflow: 999999999999999999 is below
        // 9223372036854775807. "0" is accepted here, and saveSettings then erases it.
        if (value->empty() || value->size() > 18 || value->find_first_not_of("0123456789") != std::string::npos) {
            problems.push_back(std::string("« ") + kSearchEndKey + " » vaut « " + *value +
                               " », pas un nombre de secondes");
        } else {
            settings.searchEnd = std::stoll(*value);
        }
    }
    if (problems.empty()) {
        return "";
    }
    // Only the first problem is spelt out: with three, the text reads as the first followed by "
    // (et 2 autres)"; with two, " (et 1 autre)".
    std::string said = problems.front();
    if (problems.size() > 1) {
        said += " (et " + std::to_string(problems.size() - 1) + " autre" + (problems.size() > 2 ? "s" : "") + ")";
    }
    return said;
}

// The file as it stands on the disk, for a save to keep what the player wrote in it; a new one when
// there is none or it cannot be read.
SettingsFile currentSettingsFile(const std::string& path) {
    const CarefulRead file = readFileCarefully(path, kMaxSettingsFileSize);
    // A read problem or a NUL byte starts a fresh file, so whatever that file held is not carried
    // into the save.
    if (file.problem != ReadProblem::None || file.bytes.find('\0') != std::string::npos) {
        SettingsFile fresh;
        fresh.lines.push_back(kHeader);
        return fresh;
    }
    return parseSettingsFile(file.bytes);
}

// write may send fewer bytes than asked, so it is called until everything is written; EINTR is
// retried, and any other error fails.
bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

// Compares every option in the table, then the search end.
bool operator==(const Settings& a, const Settings& b) {
    for (const SettingKey& known : kSettingKeys) {
        if (a.*known.member != b.*known.member) {
            return false;
        }
    }
    return a.searchEnd == b.searchEnd;
}

PanelMode savedPanelMode(const Settings& settings) {
    // If a hand-edited file opens both panels, the city panel wins.
    if (settings.cityPanelOpen) {
        return PanelMode::City;
    }
    return settings.sparePanelOpen ? PanelMode::Spare : PanelMode::Collapsed;
}

void keepPanelMode(Settings& settings, PanelMode mode) {
    // At most one of the two flags is set; Collapsed clears both.
    settings.cityPanelOpen = mode == PanelMode::City;
    settings.sparePanelOpen = mode == PanelMode::Spare;
}

Settings loadSettings(const std::string& path) {
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as present and is reported
    // below as unreadable, not silently skipped.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        return Settings{};
    }
    // Read as the feed and the key are: a FIFO in its place would hold the start-up for good.
    const CarefulRead file = readFileCarefully(path, kMaxSettingsFileSize);
    std::string problem;
    switch (file.problem) {
    case ReadProblem::None:
        break;
    case ReadProblem::NotAFile:
        problem = "illisible (ce n'est pas un fichier)";
        break;
    case ReadProblem::TooLarge:
        problem = "trop grand pour être un fichier de réglages";
        break;
    case ReadProblem::Missing:  // a dangling link, or a file gone since
    case ReadProblem::Failed:
        problem = "illisible";
        break;
    }
    if (problem.empty() && file.bytes.find('\0') != std::string::npos) {
        problem = "ce n'est pas un fichier texte";
    }
    if (!problem.empty()) {
        std::fprintf(stderr, "Réglages ignorés, options remises à leurs valeurs de départ : « %s », %s\n",
                     path.c_str(), problem.c_str());
        return Settings{};
    }
    // Starts from the defaults, and the file overrides only the keys it holds.
    Settings settings;
    const std::string passedOver = readSettingsFile(parseSettingsFile(file.bytes), settings);
    if (!passedOver.empty()) {
        std::fprintf(stderr, "Réglages : « %s », passé outre : %s\n", path.c_str(), passedOver.c_str());
    }
    return settings;
}

bool saveSettings(const std::string& path, const Settings& settings) {
    // Starting from the file on disk keeps unknown keys, comments and line order.
    SettingsFile file = currentSettingsFile(path);
    for (const SettingKey& known : kSettingKeys) {
        setSettingValue(file, known.key, settings.*known.member ? "1" : "0");
    }
    // Zero or a negative value removes the key rather than writing it.
    if (settings.searchEnd > 0) {
        setSettingValue(file, kSearchEndKey, std::to_string(settings.searchEnd));
    } else {
        eraseSetting(file, kSearchEndKey);
    }
    const std::string text = settingsFileText(file);
    // Unique beside the file, so that the rename stays in one file system and two clocks saving at
    // once do not write into the same temporary file.
    std::vector<char> temporary(path.begin(), path.end());
    const std::string suffix = ".XXXXXX";
    temporary.insert(temporary.end(), suffix.begin(), suffix.end());
    temporary.push_back('\0');
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    // The contents reach the disk before the rename, so the name never points at a partly written
    // file; an error on close counts as a failure too.
    const bool written = writeAll(fd, text) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (!written || !closed || std::rename(temporary.data(), path.c_str()) != 0) {
        // On any failure the temporary file is removed and the old settings file is left as it
        // was.
        unlink(temporary.data());
        return false;
    }
    // The rename itself reaches the disk with its folder.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // A path with no folder part means the current directory. If the folder cannot be opened, the
    // save still counts as done.
    const int folderFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
    return true;
}
