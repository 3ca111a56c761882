#include "app/settings.h"

#include "base/careful_read.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

namespace {

struct SettingKey {
    const char* key;
    bool Settings::*member;
};

const SettingKey kSettingKeys[] = {
#define GLOAMWATCH_SETTING_KEY(member, key, initial) {key, &Settings::member},
    GLOAMWATCH_SETTINGS(GLOAMWATCH_SETTING_KEY)
#undef GLOAMWATCH_SETTING_KEY
};

// Far more than the few short lines it holds: anything larger is not this file.
constexpr std::size_t kMaxFileSize = 4096;

std::string trimmed(const std::string& text) {
    const char* const blanks = " \t\r";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Why the text is not a settings file, or an empty text when it is one; fills settings as it goes.
std::string readSettingsText(const std::string& text, Settings& settings) {
    if (text.find('\0') != std::string::npos) {
        return "ce n'est pas un fichier texte";
    }
    std::set<std::string> seen;
    std::size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = trimmed(text.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::string where = "ligne " + std::to_string(lineNumber);
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            return where + " sans « = »";
        }
        const std::string key = trimmed(line.substr(0, equals));
        const std::string value = trimmed(line.substr(equals + 1));
        if (key.empty()) {
            return where + " sans nom de réglage";
        }
        if (key == kSearchEndKey) {
            if (value.empty() || value.size() > 18 || value.find_first_not_of("0123456789") != std::string::npos) {
                return where + " : « " + key + " » vaut « " + value + " », pas un nombre de secondes";
            }
            settings.searchEnd = std::stoll(value);
            continue;
        }
        const SettingKey* known = nullptr;
        for (const SettingKey& candidate : kSettingKeys) {
            known = key == candidate.key ? &candidate : known;
        }
        if (known == nullptr) {
            continue;  // a later version's choice: kept by that version, not understood by this one
        }
        if (!seen.insert(key).second) {
            return where + " : « " + key + " » en double";
        }
        if (value.empty()) {
            return where + " : « " + key + " » sans valeur";
        }
        if (value != "0" && value != "1") {
            return where + " : « " + key + " » vaut « " + value + " », ni 0 ni 1";
        }
        settings.*known->member = value == "1";
    }
    return "";
}

std::string settingsText(const Settings& settings) {
    std::string text = "# Réglages de Gloamwatch, réécrits par l'horloge à chaque changement (1 : oui, 0 : non)\n";
    for (const SettingKey& known : kSettingKeys) {
        text += std::string(known.key) + "=" + (settings.*known.member ? "1" : "0") + "\n";
    }
    if (settings.searchEnd > 0) {
        text += std::string(kSearchEndKey) + "=" + std::to_string(settings.searchEnd) + "\n";
    }
    return text;
}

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

bool operator==(const Settings& a, const Settings& b) {
    for (const SettingKey& known : kSettingKeys) {
        if (a.*known.member != b.*known.member) {
            return false;
        }
    }
    return a.searchEnd == b.searchEnd;
}

PanelMode savedPanelMode(const Settings& settings) {
    if (settings.cityPanelOpen) {
        return PanelMode::City;
    }
    return settings.sparePanelOpen ? PanelMode::Spare : PanelMode::Collapsed;
}

void keepPanelMode(Settings& settings, PanelMode mode) {
    settings.cityPanelOpen = mode == PanelMode::City;
    settings.sparePanelOpen = mode == PanelMode::Spare;
}

Settings loadSettings(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        return Settings{};
    }
    // Read as the feed and the key are: a FIFO in its place would hold the start-up for good.
    const CarefulRead file = readFileCarefully(path, kMaxFileSize);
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
    Settings settings;
    if (problem.empty()) {
        problem = readSettingsText(file.bytes, settings);
    }
    if (problem.empty()) {
        return settings;
    }
    std::fprintf(stderr, "Réglages ignorés, options remises à leurs valeurs de départ : « %s », %s\n",
                 path.c_str(), problem.c_str());
    return Settings{};
}

bool saveSettings(const std::string& path, const Settings& settings) {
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
    const bool written = writeAll(fd, settingsText(settings)) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (!written || !closed || std::rename(temporary.data(), path.c_str()) != 0) {
        unlink(temporary.data());
        return false;
    }
    // The rename itself reaches the disk with its folder.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int folderFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
    return true;
}
