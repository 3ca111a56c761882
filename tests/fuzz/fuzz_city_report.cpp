// Any bytes as the feed file, read as every Tick reads it and drawn in the open city panel of a
// clock started headless. Runs from the repository root; the feed is written into a folder of its
// own under TMPDIR, never into the repository's data/.
#include "app/startup.h"
#include "city/city_panel.h"
#include "city/city_report.h"
#include "test_support.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Built once in LLVMFuzzerInitialize and never freed, so every input runs against the same
// AppState and rewrites the same feed file.
struct Fixture {
    std::unique_ptr<AppState> state;
    std::string feedPath;
};

// Prints the broken rule with the report's status, title and counts, then aborts, so libFuzzer
// keeps the input that led there as a crash.
[[noreturn]] void broken(const CityReport& report, const std::string& what) {
    std::fprintf(stderr, "readCityReport: %s (status %d, title \"%s\", %d citizens, %zu names)\n",
                 what.c_str(), static_cast<int>(report.status), report.titleLine.c_str(),
                 report.citizenCount, report.citizenNames.size());
    std::abort();
}

// Checks only the byte pattern. Each lead byte sets a sequence length, and every following byte
// must match 10xxxxxx. For example, "é" is C3 A9: C3 >> 5 is 6, giving length 2, and A9 & 0xC0 is
// 0x80, so it passes.
bool validUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // For example, 0x41 gives 1, 0xE2 >> 4 is 0xE and gives 3, and 0xF0 >> 3 is 0x1E and gives
        // 4. A lone continuation byte such as 0x80 matches none of these and gives 0.
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                                                     : (lead >> 3) == 0x1E ? 4 : 0;
        // A length of 0 rejects a stray continuation byte or a lead of 0xF8 and above. The size
        // test rejects a sequence cut off by the end of the text.
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

bool endsWith(const std::string& text, const std::string& end) {
    // The size test must come first: with a shorter text, text.size() - end.size() would wrap
    // around as an unsigned value.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool startsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// The same report object is filled again for every input. So a Ready input followed by a failing
// one would leave its lines, gate image or names behind unless the reader clears them. Of the two
// arrays, only element 0 is looked at.
void checkNoData(const CityReport& report) {
    const std::string* lines[] = {&report.titleLine,    &report.dateLine,       &report.gateLine,
                                  &report.waterLine,    &report.jerrycanLine,   &report.defenceTotalLine,
                                  &report.citizensLine, &report.defenceLines[0], &report.bankLines[0]};
    for (const std::string* line : lines) {
        if (!line->empty()) {
            broken(report, "a data line without town data: \"" + *line + "\"");
        }
    }
    if (report.gateImage || report.citizenCount != 0 || !report.citizenNames.empty()) {
        broken(report, "a gate image, a count or names without town data");
    }
}

// Ready means no message line at all, and every data line must keep the shape the panel writes,
// whatever the feed put inside it.
void checkReady(const CityReport& report) {
    for (const std::string& line : report.messageLines) {
        if (!line.empty()) {
            broken(report, "a message line beside town data: \"" + line + "\"");
        }
    }
    if (report.gateLine != "La porte est ouverte" && report.gateLine != "La porte est fermée") {
        broken(report, "gate line \"" + report.gateLine + "\"");
    }
    if (!report.gateImage) {
        broken(report, "no gate image");
    }
    // Names are the count capped at kMaxCitizenNames, and the noun is singular below 2. For
    // example, a count of 0 gives "0 citoyen en vie :" and a count of 3 gives "3 citoyens en vie
    // :".
    if (report.citizenCount < 0 ||
        report.citizenNames.size() != std::min<std::size_t>(report.citizenCount, kMaxCitizenNames) ||
        report.citizensLine != std::to_string(report.citizenCount) +
                                   (report.citizenCount < 2 ? " citoyen en vie :" : " citoyens en vie :")) {
        broken(report, "names, count and citizens line disagree");
    }
    // Only the fixed prefixes and suffixes are tested, since the text between them comes from the
    // feed.
    if (!endsWith(report.titleLine, ")") || !startsWith(report.dateLine, "Date : ") ||
        !startsWith(report.waterLine, "- ") || !endsWith(report.waterLine, " d'eau") ||
        !endsWith(report.defenceTotalLine, " de défense :") ||
        (!endsWith(report.bankLines[4], " objets") && !endsWith(report.bankLines[4], " objet"))) {
        broken(report, "a line out of its format");
    }
}

// The first line is either one of four fixed sentences or the generic error sentence ending in a
// period. The refresh prompt follows, and the third line stays empty.
void checkFeedError(const CityReport& report) {
    const std::string& first = report.messageLines[0];
    const bool known = first == "Impossible d'afficher les données car vous n'êtes pas en ville." ||
                       first == "La horde attaque : les données reviendront après 00:40." ||
                       first == "Clé refusée par le serveur : vérifiez data/apikey_fr.txt." ||
                       first == "Le serveur ne fournit pas les données pour l'instant.";
    if (!known && !(startsWith(first, "Erreur dans la récupération des données : ") && endsWith(first, "."))) {
        broken(report, "first error line \"" + first + "\"");
    }
    if (report.messageLines[1] != "Cliquez ici pour actualiser les données..." ||
        !report.messageLines[2].empty()) {
        broken(report, "error lines out of place");
    }
    checkNoData(report);
}

// With no feed, all three lines are the fixed firewall hint and no town data may appear.
void checkNoFeed(const CityReport& report) {
    if (report.messageLines[0] != "Cliquez ici pour afficher les informations relatives à votre ville." ||
        report.messageLines[1] != "Pensez à paramétrer votre pare-feu de façon" ||
        report.messageLines[2] != "à autoriser le programme à accéder à internet.") {
        broken(report, "not the firewall hint");
    }
    checkNoData(report);
}

// Collects every line that carries feed text, plus the refresh label and first message, because
// each one is handed to the font renderer.
void checkEveryLineRenders(const CityReport& report) {
    std::vector<const std::string*> lines = {&report.titleLine,  &report.dateLine,
                                             &report.refreshLabel, &report.defenceTotalLine,
                                             &report.messageLines[0]};
    for (const std::string& name : report.citizenNames) {
        lines.push_back(&name);
    }
    for (const std::string* line : lines) {
        if (!validUtf8(*line)) {
            broken(report, "a line that is not UTF-8");
        }
    }
}

// Global because the libFuzzer entry points take no context argument.
Fixture* fixture = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The dummy drivers must be set before startUp, so SDL opens no real window or audio device.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The font's relative path stands in for the working directory: startUp loads its assets
    // relative to the repository root.
    if (!std::filesystem::exists("polices/harabara.ttf")) {
        std::fprintf(stderr, "fuzz_city_report runs from the repository root\n");
        std::exit(1);
    }
    fixture = new Fixture;
    useParisTime();
    fixture->state = std::make_unique<AppState>();
    AppState& state = *fixture->state;
    // A fixed zone and a fixed time of 20:00:00 keep every input reading against the same clock.
    setTestClock(state.clock, onAPlainDay(20, 0, 0));
    // Wide from the start: the window is made once, as the city panel needs it.
    state.window.windowWidth = kWideWidth;
    startUp(state);
    // The panel is marked open as a player would have it while the city panel is drawn.
    state.input.panelMode = PanelMode::City;

    // mkdtemp overwrites the trailing XXXXXX in place, so the template is held in a mutable string
    // and passed through data().
    std::string folder = (std::filesystem::temp_directory_path() / "gloamwatch-fuzz-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    fixture->feedPath = folder + "/city_fr.xml";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AppState& state = *fixture->state;
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before readCityReport opens it.
    std::ofstream(fixture->feedPath, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    readCityReport(state.city.cityReport, state.fonts.panelFont.get(), fixture->feedPath.c_str());

    const CityReport& report = state.city.cityReport;
    if (report.citizenNames.size() > 1000) {
        broken(report, "more than a thousand names");
    }
    // The refresh label is fixed whatever the status.
    if (report.refreshLabel != "[Actualiser les données]") {
        broken(report, "refresh label \"" + report.refreshLabel + "\"");
    }
    switch (report.status) {
    case ReportStatus::Ready:
        checkReady(report);
        break;
    case ReportStatus::FeedError:
        checkFeedError(report);
        break;
    case ReportStatus::NoFeed:
        checkNoFeed(report);
        break;
    }
    // An empty file must never read as a feed that answered or failed; it counts as no feed.
    if (size == 0 && report.status != ReportStatus::NoFeed) {
        broken(report, "an empty file that reads as a feed");
    }
    checkEveryLineRenders(report);

    // Drawing comes last, so it only sees reports that passed every check above.
    drawCityPanel(state.window.screen, state.cityPanel, state.fonts, state.city);
    return 0;
}
