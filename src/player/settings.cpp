#include "player/settings.h"

#include "player/settings_file.h"
#include "base/careful_read.h"
#include "base/text.h"
#include "base/log.h"
#include "base/log_words.h"
#include "base/whole_file.h"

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

const char* const kHeader =
    "# Réglages de Gloamwatch (1 : oui, 0 : non). Vos lignes et commentaires sont gardés à chaque changement.";

// One line on standard error for every key whose value is not understood, and every line passed
// over: the others keep what they say.
std::string readSettingsFile(const SettingsFile& file, Settings& settings) {
    std::vector<std::string> problems;
    for (const SettingsLineProblem& line : linesNotUnderstood(file)) {
        problems.push_back("ligne " + std::to_string(line.lineNumber) + " " + line.reason);
    }
    for (const SettingSlot& slot : settingSlots(settings)) {
        const std::optional<std::string> value = settingValue(file, slot.key);
        if (!value) {
            continue;
        }
        if (*value == "0" || *value == "1") {
            *slot.flag = *value == "1";
        } else if (value->empty()) {
            problems.push_back(std::string("«\u00a0") + slot.key + "\u00a0» sans valeur");
        } else {
            problems.push_back(std::string("«\u00a0") + slot.key + "\u00a0» vaut «\u00a0" + *value + "\u00a0», ni 0 ni 1");
        }
    }
    if (const std::optional<std::string> value = settingValue(file, kSearchEndKey)) {
        if (value->empty() || value->size() > 18 || value->find_first_not_of("0123456789") != std::string::npos) {
            problems.push_back(std::string("«\u00a0") + kSearchEndKey + "\u00a0» vaut «\u00a0" + *value +
                               "\u00a0», pas un nombre de secondes");
        } else {
            settings.searchEnd = std::stoll(*value);
        }
    }
    if (problems.empty()) {
        return "";
    }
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
    if (file.problem != ReadProblem::None || file.bytes.find('\0') != std::string::npos) {
        SettingsFile fresh;
        fresh.lines.push_back(kHeader);
        return fresh;
    }
    return parseSettingsFile(file.bytes);
}

}  // namespace

std::vector<SettingSlot> settingSlots(Settings& settings) {
    std::vector<SettingSlot> slots;
    for (const OptionEntry& row : kOptionRows) {
        slots.push_back({row.key, &settings.options[row.option]});
        // The panel's keys came after the game's two options in the first files, and stay there.
        if (row.option == Option::Piston) {
            slots.push_back({"panneau_ville", &settings.cityPanelOpen});
            // The settings page keeps the key the first files gave the lower arrow's empty area.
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
    return settings.sparePanelOpen ? PanelMode::Settings : PanelMode::Collapsed;
}

void keepPanelMode(Settings& settings, PanelMode mode) {
    settings.cityPanelOpen = mode == PanelMode::City;
    settings.sparePanelOpen = mode == PanelMode::Settings;
}

Settings loadSettings(const std::string& path) {
    std::error_code error;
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
        logLine(LogLevel::Warning, logWords(LogEvent::SettingsIgnored, {path, "", problem}));
        return Settings{};
    }
    Settings settings;
    const std::string passedOver = readSettingsFile(parseSettingsFile(file.bytes), settings);
    if (!passedOver.empty()) {
        logLine(LogLevel::Warning, logWords(LogEvent::SettingsPassedOver, {path, "", passedOver}));
    }
    return settings;
}

bool saveSettings(const std::string& path, const Settings& settings) {
    SettingsFile file = currentSettingsFile(path);
    Settings values = settings;
    for (const SettingSlot& slot : settingSlots(values)) {
        setSettingValue(file, slot.key, *slot.flag ? "1" : "0");
    }
    if (settings.searchEnd > 0) {
        setSettingValue(file, kSearchEndKey, std::to_string(settings.searchEnd));
    } else {
        eraseSetting(file, kSearchEndKey);
    }
    return replaceFileWhole(path, settingsFileText(file));
}
