// Any bytes as the feed file, read as the clock reads a changed file, worded and drawn in the open city panel of a
// clock started headless. Runs from the repository root; the feed is written into a folder of its
// own under TMPDIR, never into the repository's data/.
#include "app/startup.h"
#include "base/text.h"
#include "city/city_panel.h"
#include "city/town_reading.h"
#include "city/feed_child.h"
#include "city/feed_reading.h"
#include "city/panel_words.h"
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

// Built once in LLVMFuzzerInitialize and never freed, so every input reuses the same AppState and
// feed path.
struct Fixture {
    std::unique_ptr<AppState> state;
    std::string feedPath;
};

// The town as read and as the panel words it.
struct Shown {
    // A reference to state.city.town, so a Shown must not outlive the state. The lines are held by
    // value, made once per input.
    const TownFacts& town;
    TownLines lines;
};

// Prints the broken rule with the town's status and counts and the worded title, then aborts so
// libFuzzer keeps the input.
[[noreturn]] void broken(const Shown& shown, const std::string& what) {
    std::fprintf(stderr, "reading the feed: %s (status %d, title \"%s\", %d citizens, %zu names)\n",
                 what.c_str(), static_cast<int>(shown.town.status), shown.lines.titleLine.c_str(),
                 shown.town.citizenCount, shown.town.citizens.size());
    std::abort();
}


bool endsWith(const std::string& text, const std::string& end) {
    // The size test must come first: with a shorter text, text.size() - end.size() would wrap
    // around as an unsigned value.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool startsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// The town is adopted into the same state.city for every input. A Ready input followed by a
// failing one must leave no count, names, citizen lines or data lines behind. Of the two arrays,
// only element 0 is looked at.
void checkNoData(const Shown& shown) {
    const TownLines& report = shown.lines;
    const std::string* lines[] = {&report.titleLine,    &report.dateLine,       &report.gateLine,
                                  &report.waterLine,    &report.jerrycanLine,   &report.defenceTotalLine,
                                  &report.citizensLine, &report.defenceLines[0], &report.bankLines[0]};
    for (const std::string* line : lines) {
        if (!line->empty()) {
            broken(shown, "a data line without town data: \"" + *line + "\"");
        }
    }
    if (shown.town.citizenCount != 0 || !shown.town.citizens.empty() || !report.citizenLines.empty()) {
        broken(shown, "a count or names without town data");
    }
}

// Ready means no message line. The gate line has three allowed forms, and every data line keeps
// the shape townLines gives it, whatever text the feed put inside.
void checkReady(const Shown& shown) {
    const TownLines& report = shown.lines;
    const TownFacts& town = shown.town;
    for (const std::string& line : report.messageLines) {
        if (!line.empty()) {
            broken(shown, "a message line beside town data: \"" + line + "\"");
        }
    }
    // With tonight's estimate shown, an open gate is said as one to close before midnight.
    if (report.gateLine != "La porte est ouverte" && report.gateLine != "La porte est fermée" &&
        report.gateLine != "Porte ouverte, à fermer avant minuit") {
        broken(shown, "gate line \"" + report.gateLine + "\"");
    }
    // There is one worded line per kept name, and the names are the count capped at
    // kMaxCitizenNames. For example, a count of 1 gives "1 citoyen en vie :" and a count of 2
    // gives "2 citoyens en vie :".
    if (town.citizenCount < 0 ||
        town.citizens.size() != std::min<std::size_t>(town.citizenCount, kMaxCitizenNames) ||
        report.citizenLines.size() != town.citizens.size() ||
        report.citizensLine != std::to_string(town.citizenCount) +
                                   (town.citizenCount < 2 ? " citoyen en vie :" : " citoyens en vie :")) {
        broken(shown, "names, count and citizens line disagree");
    }
    if (!endsWith(report.titleLine, ")") || !startsWith(report.dateLine, "Date : ") ||
        !startsWith(report.waterLine, "- ") || !endsWith(report.waterLine, " d'eau") ||
        !endsWith(report.defenceTotalLine, " de défense :") ||
        (!endsWith(report.bankLines[4], " objets") && !endsWith(report.bankLines[4], " objet"))) {
        broken(shown, "a line out of its format");
    }
}

// Compares the first line with feedErrorMessage for the same code and key file, so the panel must
// show exactly those words. The generic error sentence must also contain the code it reports.
void checkFeedError(const Shown& shown) {
    const TownLines& report = shown.lines;
    const std::string& first = report.messageLines[0];
    // The code's words, whatever the code: an unknown one is quoted whole.
    if (first.empty() || first != feedErrorMessage(shown.town.errorCode, kApiKeyFile) ||
        (first.find(shown.town.errorCode) == std::string::npos &&
         startsWith(first, "Erreur dans la récupération des données"))) {
        broken(shown, "first error line \"" + first + "\"");
    }
    // The refresh prompt follows the error, and the third line stays empty.
    if (report.messageLines[1] != "Cliquez ici pour actualiser les données..." ||
        !report.messageLines[2].empty()) {
        broken(shown, "error lines out of place");
    }
    checkNoData(shown);
}

// With no feed, all three lines are the fixed firewall hint and no town data may appear.
void checkNoFeed(const Shown& shown) {
    const TownLines& report = shown.lines;
    if (report.messageLines[0] != "Cliquez ici pour afficher les informations relatives à votre ville." ||
        report.messageLines[1] != "Pensez à paramétrer votre pare-feu de façon" ||
        report.messageLines[2] != "à autoriser le programme à accéder à internet.") {
        broken(shown, "not the firewall hint");
    }
    checkNoData(shown);
}

// Collects every worded line that carries feed text, plus the label and first message, because
// each one goes to the font renderer.
void checkEveryLineRenders(const Shown& shown) {
    const TownLines& report = shown.lines;
    std::vector<const std::string*> lines = {&report.titleLine,  &report.dateLine,
                                             &report.refreshLabel, &report.defenceTotalLine,
                                             &report.messageLines[0]};
    for (const std::string& line : report.citizenLines) {
        lines.push_back(&line);
    }
    for (const std::string* line : lines) {
        if (!validUtf8(*line)) {
            broken(shown, "a line that is not UTF-8");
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
        std::fprintf(stderr, "fuzz_town_reading runs from the repository root\n");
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
    state.input.panelMode = PanelMode::City;

    // mkdtemp overwrites the trailing XXXXXX in place, so the template is held in a mutable string
    // and passed through data().
    std::string folder = (std::filesystem::temp_directory_path() / "gloamwatch-fuzz-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    fixture->feedPath = folder + "/city_fr.xml";
    // Both paths point into the temporary folder, so readFeedFile reads the fuzzed bytes and
    // nothing is written beside the repository's data.
    state.city.paths.feed = fixture->feedPath;
    state.city.paths.pseudo = folder + "/pseudo.txt";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AppState& state = *fixture->state;
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before readFeedFile opens it.
    std::ofstream(fixture->feedPath, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Reading the file and adopting the result are separate steps; the checks look only at what
    // adoption left in state.city.
    adoptFeedReading(state.city, readFeedFile(state.city.paths));

    const Shown shown{state.city.town, townLines(state.city.town, kApiKeyFile)};
    const TownLines& report = shown.lines;
    if (shown.town.citizens.size() > 1000) {
        broken(shown, "more than a thousand names");
    }
    // Nothing kept from a feed is longer than the panel can show.
    const auto longer = [](const std::optional<std::string>& text, std::size_t bound) {
        return text && firstCharacters(*text, bound).size() != text->size();
    };
    if (longer(shown.town.town, kMaxTownNameCharacters) || longer(shown.town.errorCode, kMaxErrorCodeCharacters) ||
        longer(shown.town.day, kMaxDayCharacters) || longer(shown.town.dateTime, kMaxDateTimeCharacters) ||
        longer(shown.town.defenceTotal, kMaxDefenceTotalCharacters)) {
        broken(shown, "a text past its bound");
    }
    // Names are bounded one by one, apart from the town's own texts.
    for (const Citizen& citizen : shown.town.citizens) {
        if (longer(citizen.name, kMaxCitizenNameCharacters)) {
            broken(shown, "a citizen's name past its bound");
        }
    }
    // The refresh label is fixed whatever the status.
    if (report.refreshLabel != "[Actualiser les données]") {
        broken(shown, "refresh label \"" + report.refreshLabel + "\"");
    }
    switch (shown.town.status) {
    case TownStatus::Ready:
        checkReady(shown);
        break;
    case TownStatus::FeedError:
        checkFeedError(shown);
        break;
    case TownStatus::NoFeed:
        checkNoFeed(shown);
        break;
    }
    // An empty file must never read as a feed that answered or failed; it counts as no feed.
    if (size == 0 && shown.town.status != TownStatus::NoFeed) {
        broken(shown, "an empty file that reads as a feed");
    }
    checkEveryLineRenders(shown);

    // drawCityPanel only records into the list, and playDrawList then replays it onto the screen.
    // Both run only on towns that passed every check above.
    DrawList list;
    drawCityPanel(list, state.window.screen, state.cityPanel, state.fonts, state.city);
    playDrawList(list, state.window.screen, nullptr);
    return 0;
}
