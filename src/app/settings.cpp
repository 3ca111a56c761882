#include "app/settings.h"

#include "base/careful_read.h"
#include "base/text.h"
#include "base/log.h"
#include "base/whole_file.h"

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

// Far more than the few short lines it holds: anything larger is not this file.
constexpr std::size_t kMaxFileSize = 4096;

// Why the text is not a settings file, or an empty text when it is one; fills settings as it goes.
std::string readSettingsText(const std::string& text, Settings& settings) {
    const std::vector<SettingSlot> slots = settingSlots(settings);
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
        const SettingSlot* known = nullptr;
        for (const SettingSlot& candidate : slots) {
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
        *known->flag = value == "1";
    }
    return "";
}

std::string settingsText(Settings settings) {
    std::string text = "# Réglages de Gloamwatch, réécrits par l'horloge à chaque changement (1 : oui, 0 : non)\n";
    for (const SettingSlot& slot : settingSlots(settings)) {
        text += std::string(slot.key) + "=" + (*slot.flag ? "1" : "0") + "\n";
    }
    if (settings.searchEnd > 0) {
        text += std::string(kSearchEndKey) + "=" + std::to_string(settings.searchEnd) + "\n";
    }
    return text;
}

}  // namespace

std::vector<SettingSlot> settingSlots(Settings& settings) {
    std::vector<SettingSlot> slots;
    for (const OptionRowSpec& row : kOptionRows) {
        slots.push_back({row.key, &settings.options[row.option]});
        // The panel's keys came after the game's two options in the first files, and stay there.
        if (row.option == Option::Piston) {
            slots.push_back({"panneau_ville", &settings.cityPanelOpen});
            slots.push_back({"panneau_vide", &settings.sparePanelOpen});
        }
    }
    return slots;
}

bool operator==(const Settings& a, const Settings& b) {
    return a.options == b.options && a.cityPanelOpen == b.cityPanelOpen && a.sparePanelOpen == b.sparePanelOpen &&
           a.searchEnd == b.searchEnd;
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
    logLine(LogLevel::Warning,
            "Réglages ignorés, options remises à leurs valeurs de départ : « " + path + " », " + problem);
    return Settings{};
}

bool saveSettings(const std::string& path, const Settings& settings) {
    return replaceFileWhole(path, settingsText(settings));
}
