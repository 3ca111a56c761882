// The player's choices kept between two runs of the clock.
#include "player/settings.h"
#include "base/log_words.h"
#include "temp_folder.h"
#include "test_support.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Loads with standard error captured; returns the settings and what was written there.
Settings loadCapturing(const std::string& path, std::string& errors) {
    testing::internal::CaptureStderr();
    const Settings settings = loadSettings(path);
    errors = testing::internal::GetCapturedStderr();
    return settings;
}

Settings allOn() {
    Settings settings;
    for (const SettingSlot& slot : settingSlots(settings)) {
        *slot.flag = true;
    }
    return settings;
}

TEST(Settings, WithoutAFileTheClockStartsAsItAlwaysHas) {
    TempFolder temp;
    std::string errors;
    const Settings settings = loadCapturing(temp / "settings.txt", errors);
    EXPECT_FALSE(settings.options[Option::Fouineur]);
    EXPECT_FALSE(settings.options[Option::Piston]);
    EXPECT_FALSE(settings.cityPanelOpen);
    EXPECT_EQ(errors, "");
    EXPECT_FALSE(fs::exists(temp / "settings.txt"));
}

// Every choice alone changed from its start-up value comes back as it was saved, and only it.
TEST(Settings, EachChoiceComesBackAsItWasSaved) {
    std::vector<Settings> cases{Settings{}, allOn()};
    for (std::size_t slot = 0; slot < settingSlots(cases.front()).size(); ++slot) {
        cases.emplace_back();
        bool* flag = settingSlots(cases.back())[slot].flag;
        *flag = !*flag;
    }
    TempFolder temp;
    const std::string path = temp / "settings.txt";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        ASSERT_TRUE(saveSettings(path, cases[i]));
        std::string errors;
        EXPECT_TRUE(loadCapturing(path, errors) == cases[i]) << readFile(path);
        EXPECT_EQ(errors, "");
        for (std::size_t j = 0; j < cases.size(); ++j) {
            EXPECT_EQ(cases[i] == cases[j], i == j) << i << " against " << j;
        }
    }
}

// The search's end comes back with the options; none saved writes no line for it; a value that is
// not a number of seconds is passed over with its line on standard error, the options kept.
TEST(Settings, TheSearchEndComesBackWithTheOptions) {
    TempFolder temp;
    const std::string path = temp / "settings.txt";
    Settings settings;
    settings.searchEnd = 1797532200;
    ASSERT_TRUE(saveSettings(path, settings));
    EXPECT_NE(readFile(path).find("\nfin_fouille=1797532200\n"), std::string::npos) << readFile(path);
    std::string errors;
    EXPECT_EQ(loadCapturing(path, errors).searchEnd, 1797532200);
    EXPECT_EQ(errors, "");
    settings.searchEnd = 0;
    ASSERT_TRUE(saveSettings(path, settings));
    EXPECT_EQ(readFile(path).find("fin_fouille"), std::string::npos);
    for (const char* bad : {"fin_fouille=demain\n", "fin_fouille=-5\n", "fin_fouille=99999999999999999999\n"}) {
        writeFile(path, std::string("fouineur=1\n") + bad);
        const Settings loaded = loadCapturing(path, errors);
        EXPECT_EQ(loaded.searchEnd, 0) << bad;
        EXPECT_TRUE(loaded.options[Option::Fouineur]) << bad;
        EXPECT_NE(errors.find("fin_fouille"), std::string::npos) << bad;
    }
}

TEST(Settings, TheFileIsSmallPlainTextOneKeyALine) {
    TempFolder temp;
    Settings settings;
    settings.options[Option::Piston] = true;
    settings.cityPanelOpen = true;
    ASSERT_TRUE(saveSettings(temp / "settings.txt", settings));
    const std::string text = readFile(temp / "settings.txt");
    EXPECT_EQ(text.substr(text.find('\n') + 1),
              "fouineur=0\npiston_verrou=1\npanneau_ville=1\npanneau_vide=0\nnotifications=1\n");
    EXPECT_EQ(text.front(), '#');
}

// Whichever panel is open comes back; the files of the versions that kept only the city panel's
// flag read as they always have, and a file with both flags (edited by hand) opens the city panel.
TEST(Settings, TheOpenPanelComesBackWhicheverItIs) {
    TempFolder temp;
    const std::string path = temp / "settings.txt";
    for (const PanelMode mode : {PanelMode::Collapsed, PanelMode::Settings, PanelMode::City}) {
        SCOPED_TRACE(static_cast<int>(mode));
        Settings settings;
        settings.options[Option::Piston] = true;
        keepPanelMode(settings, mode);
        ASSERT_TRUE(saveSettings(path, settings));
        std::string errors;
        const Settings loaded = loadCapturing(path, errors);
        EXPECT_EQ(savedPanelMode(loaded), mode);
        EXPECT_TRUE(loaded.options[Option::Piston]);
        EXPECT_EQ(errors, "");
    }
    struct Case {
        const char* text;
        PanelMode mode;
    };
    const Case cases[] = {
        {"fouineur=1\npiston_verrou=0\npanneau_ville=1\n", PanelMode::City},
        {"fouineur=1\npiston_verrou=0\npanneau_ville=0\n", PanelMode::Collapsed},
        {"fouineur=1\n", PanelMode::Collapsed},
        {"panneau_vide=1\n", PanelMode::Settings},
        {"panneau_ville=0\npanneau_vide=1\n", PanelMode::Settings},
        {"panneau_ville=1\npanneau_vide=1\n", PanelMode::City},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writeFile(path, c.text);
        std::string errors;
        EXPECT_EQ(savedPanelMode(loadCapturing(path, errors)), c.mode);
        EXPECT_EQ(errors, "");
    }
}

TEST(Settings, SavingLeavesNothingBesideTheFile) {
    TempFolder temp;
    const std::string path = temp / "settings.txt";
    writeFile(path, std::string(3000, '#') + "\nfouineur=1\n");
    ASSERT_TRUE(saveSettings(path, Settings{}));
    std::string errors;
    EXPECT_TRUE(loadCapturing(path, errors) == Settings{});
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(temp.path)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"settings.txt"});
}

TEST(Settings, SavingIntoAFolderThatIsNotThereFailsAndMakesNothing) {
    TempFolder temp;
    EXPECT_FALSE(saveSettings(temp / "missing/settings.txt", allOn()));
    EXPECT_FALSE(fs::exists(temp / "missing"));
}

// The player's hand edits, as a text editor leaves them: what each choice reads as, what standard
// error says (nothing, or the one line that names the first line passed over), and the file after
// the clock saved the piston-lock switched on: every line it does not own where it stood.
struct HandEditCase {
    const char* name;
    std::string text;
    bool fouineur, piston, cityPanel;
    const char* said;       // part of the one line on standard error; "" when nothing is said
    std::string afterSave;  // the file once the piston-lock was switched on and saved
};

const HandEditCase kHandEdits[] = {
    {"as written", "# Réglages\nfouineur=1\npiston_verrou=0\npanneau_ville=1\n", true, false, true, "",
     "# Réglages\nfouineur=1\npiston_verrou=1\npanneau_ville=1\npanneau_vide=0\n"
     "notifications=1\n"},
    {"blanks, CRLF and no last line feed", "\n  fouineur = 1  \r\n\n# le piston plus tard\npanneau_ville=1", true,
     false, true, "",
     "\n  fouineur = 1  \r\n\n# le piston plus tard\npanneau_ville=1\npiston_verrou=1\npanneau_vide=0\n"
     "notifications=1\n"},
    {"unknown keys stay where they are", "son=0\nvolume=80\npiston_verrou=0\nvolume=81\n", false, false, false,
     "",
     "son=0\nvolume=80\npiston_verrou=1\nvolume=81\nfouineur=0\npanneau_ville=0\npanneau_vide=0\n"
     "notifications=1\n"},
    {"a repeated key takes its last value", "fouineur=0\nfouineur=1\n", true, false, false, "",
     "fouineur=0\nfouineur=1\npiston_verrou=1\npanneau_ville=0\npanneau_vide=0\n"
     "notifications=1\n"},
    {"a comment after a value", "fouineur=1 # fouineur\npiston_verrou=0# plus tard\n", true, false, false, "",
     "fouineur=1 # fouineur\npiston_verrou=1 # plus tard\npanneau_ville=0\npanneau_vide=0\n"
     "notifications=1\n"},
    {"a byte-order mark", "\xEF\xBB\xBF" "fouineur=1\n", true, false, false, "",
     "\xEF\xBB\xBF" "fouineur=1\npiston_verrou=1\npanneau_ville=0\npanneau_vide=0\n"
     "notifications=1\n"},
    {"a comment larger than 4 KiB", "# " + std::string(20000, 'x') + "\nfouineur=1\n", true, false, false, "",
     "# " + std::string(20000, 'x') +
         "\nfouineur=1\npiston_verrou=1\npanneau_ville=0\npanneau_vide=0\nnotifications=1\n"},
    {"a line without =", "fouineur=1\nfouineur\npanneau_ville=1\n", true, false, true, "ligne 2 sans «\u00a0=\u00a0»",
     "fouineur=1\nfouineur\npanneau_ville=1\npiston_verrou=1\npanneau_vide=0\n"
     "notifications=1\n"},
    {"no key", "=1\nfouineur=1\n", true, false, false, "ligne 1 sans nom de réglage",
     "=1\nfouineur=1\npiston_verrou=1\npanneau_ville=0\npanneau_vide=0\n"
     "notifications=1\n"},
    {"oui for 1, others kept", "fouineur=oui\npanneau_ville=1\n", false, false, true,
     "«\u00a0fouineur\u00a0» vaut «\u00a0oui\u00a0», ni 0 ni 1",
     "fouineur=0\npanneau_ville=1\npiston_verrou=1\npanneau_vide=0\nnotifications=1\n"},
    {"no value and a line without =", "piston_verrou=\nfouineur=1\nbonjour\n", true, false, false,
     "ligne 3 sans «\u00a0=\u00a0» (et 1 autre)",
     "piston_verrou=1\nfouineur=1\nbonjour\npanneau_ville=0\npanneau_vide=0\n"
     "notifications=1\n"},
    // The key of the town once fetched on its own: passed over without a word, and kept as written.
    {"a key of an older clock", "fouineur=1\nactualisation_auto = 0 # plus jamais\npanneau_ville=1\n", true, false,
     true, "", "fouineur=1\nactualisation_auto = 0 # plus jamais\npanneau_ville=1\npiston_verrou=1\npanneau_vide=0\n"
     "notifications=1\n"},
    {"empty", "", false, false, false, "",
     "fouineur=0\npiston_verrou=1\npanneau_ville=0\npanneau_vide=0\nnotifications=1\n"},
};

TEST(Settings, HandEditsAreReadAndKeptInPlace) {
    TempFolder temp;
    const std::string path = temp / "settings.txt";
    for (const HandEditCase& c : kHandEdits) {
        SCOPED_TRACE(c.name);
        writeFile(path, c.text);
        std::string errors;
        Settings settings = loadCapturing(path, errors);
        EXPECT_EQ(settings.options[Option::Fouineur], c.fouineur);
        EXPECT_EQ(settings.options[Option::Piston], c.piston);
        EXPECT_EQ(settings.cityPanelOpen, c.cityPanel);
        if (std::string(c.said).empty()) {
            EXPECT_EQ(errors, "");
        } else {
            EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
            EXPECT_EQ(errors.rfind(logWords(LogEvent::SettingsPassedOver, {path}), 0), 0u) << errors;
            EXPECT_NE(errors.find(c.said), std::string::npos) << errors;
        }
        settings.options[Option::Piston] = true;
        ASSERT_TRUE(saveSettings(path, settings));
        EXPECT_EQ(readFile(path), c.afterSave);
        // What was saved reads back as it was saved.
        EXPECT_TRUE(loadCapturing(path, errors) == settings);
    }
}

struct DamagedCase {
    const char* name;
    std::string text;
    const char* said;  // part of the line on standard error
};

// Every case sets all three choices before it goes wrong: none of them may survive the damage.
const std::string kAllSet = "fouineur=1\npiston_verrou=1\npanneau_ville=1\n";

const DamagedCase kDamaged[] = {
    {"binary", kAllSet + std::string("\0\x01\x02", 3), "pas un fichier texte"},
    {"larger than 64 KiB", kAllSet + "# " + std::string(64 * 1024, 'x') + "\n", "trop grand"},
};

TEST(Settings, AFileThatIsNotSettingsGivesTheStartUpValuesAndOneLineOnStderr) {
    TempFolder temp;
    const std::string path = temp / "settings.txt";
    for (const DamagedCase& c : kDamaged) {
        SCOPED_TRACE(c.name);
        writeFile(path, c.text);
        std::string errors;
        const Settings settings = loadCapturing(path, errors);
        EXPECT_TRUE(settings == Settings{});
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_EQ(errors.rfind(logWords(LogEvent::SettingsIgnored, {path}), 0), 0u)
            << errors;
        EXPECT_NE(errors.find(c.said), std::string::npos) << errors;
    }
}

TEST(Settings, AFolderInPlaceOfTheFileIsDamageToo) {
    TempFolder temp;
    fs::create_directory(temp.path / "settings.txt");
    std::string errors;
    EXPECT_TRUE(loadCapturing(temp / "settings.txt", errors) == Settings{});
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("illisible"), std::string::npos) << errors;
    EXPECT_FALSE(saveSettings(temp / "settings.txt", allOn()));
    EXPECT_TRUE(fs::is_directory(temp.path / "settings.txt"));
}

// A FIFO would hold an ordinary open until some writer came, and the start-up with it.
TEST(Settings, AFifoInPlaceOfTheFileIsRefusedWithoutWaiting) {
    TempFolder temp;
    const std::string path = temp / "settings.txt";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    Settings settings = allOn();
    std::string errors;
    EXPECT_TRUE(endsWithoutAWriter(path, [&] { settings = loadCapturing(path, errors); }));
    EXPECT_TRUE(settings == Settings{});
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find(logWords(LogEvent::SettingsIgnored, {path, "", "illisible (ce n'est pas un fichier)"})), std::string::npos) << errors;
}

}  // namespace
