// The city panel as it lands on a headless window, compared with the same Tick drawn without it.
#include "city/city_panel.h"

#include "app/main_loop.h"
#include "city/panel_words.h"
#include "test_support.h"
#include "ui/widgets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};

// The window's colours after one Tick, kept apart from the surface that the next Tick repaints.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;

    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

Frame capture(SDL_Surface* screen) {
    Frame frame;
    frame.width = screen->w;
    frame.height = screen->h;
    SDL_LockSurface(screen);
    for (int y = 0; y < screen->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(screen->pixels) +
                                                          y * screen->pitch);
        for (int x = 0; x < screen->w; ++x) {
            Uint8 r, g, b;
            SDL_GetRGB(row[x], screen->format, &r, &g, &b);
            frame.pixels.push_back({r, g, b});
        }
    }
    SDL_UnlockSurface(screen);
    return frame;
}

// A box colour of (0, 215, 210) laid at alpha 50/255 over what was there.
Rgb tinted(Rgb ground) {
    auto blend = [](int under, int over) { return under + (over - under) * 50 / 255; };
    return {blend(ground.r, 0), blend(ground.g, 215), blend(ground.b, 210)};
}

bool near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

struct Area {
    int x, y, width, height;
};

// Pixels of the area that are neither the ground of the plain frame nor that ground under a box:
// what text put there. A small tolerance counts the faintest edge of a letter too.
int inkIn(const Frame& drawn, const Frame& plain, Area area, int tolerance = 40) {
    int ink = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            const Rgb ground = plain.at(x, y);
            if (!near(drawn.at(x, y), ground, tolerance) && !near(drawn.at(x, y), tinted(ground), tolerance)) {
                ++ink;
            }
        }
    }
    return ink;
}

std::string townWithCitizens(int count) {
    std::string feed =
        "<hordes><headers><game days=\"7\" datetime=\"2026-12-16 14:00:00\"/></headers><data>"
        "<city city=\"Forêt des Âmes\" door=\"1\" water=\"12\"><defense total=\"50\" base=\"10\"/></city>"
        "<bank><item img=\"water\" cat=\"Food\" count=\"4\"/></bank><citizens>";
    for (int i = 0; i < count; ++i) {
        feed += "<citizen name=\"Zoé" + std::to_string(i) + "\"/>";
    }
    return feed + "</citizens></data></hordes>";
}

class CityPanelTest : public ::testing::Test {
protected:
    ScopedWorkDir workDir;
    std::unique_ptr<AppState> state;

    void SetUp() override {
        state = startHeadless(onAPlainDay(14, 0, 0));
        showPanel(*state, PanelMode::Settings);
    }
    void TearDown() override { shutDown(*state); }

    // One Tick of the program with this feed file (none for an empty text) in this panel mode.
    Frame tick(PanelMode mode, const std::string& feed) {
        if (feed.empty()) {
            fs::remove(kCityFeedFile);
        } else {
            std::ofstream(kCityFeedFile, std::ios::trunc) << feed;
        }
        state->input.panelMode = mode;
        EXPECT_TRUE(awaitFeedReading(*state));
        return capture(state->window.screen);
    }

    // The same window with the background alone right of the clock: the ground text is told from.
    Frame bareFrame(const std::string& feed) {
        tick(PanelMode::City, feed);
        drawBareWideWindow(*state);
        return capture(state->window.screen);
    }
};

const Area kBoxes[] = {
    {495, 130, 200, 25}, {495, 165, 200, 65}, {495, 240, 200, 85}, {495, 335, 200, 125}, {715, 35, 210, 425},
};

// A MyHordes town with tonight's estimate and tomorrow's: the defence box holds three lines more,
// the left boxes their lines 17 px apart, and the bank's box still ends inside the window.
const Area kWatchedBoxes[] = {
    {495, 130, 200, 25}, {495, 165, 200, 56}, {495, 231, 200, 124}, {495, 365, 200, 107}, {715, 35, 210, 425},
};

std::string withEstimates(std::string feed, const std::string& estimates) {
    feed.insert(feed.find("</data>"), "<estimations>" + estimates + "</estimations>");
    return feed;
}

TEST_F(CityPanelTest, TheFiveBoxesTintTheirRectanglesOnly) {
    for (const bool original : {true, false}) {
        SCOPED_TRACE(original ? "original format" : "MyHordes");
        // An original-format server's town has no watchtower; one of MyHordes has.
        serveFeedFrom(*state, original ? "http://127.0.0.1/xml" : "https://myhordes.eu");
        const std::string feed = withEstimates(townWithCitizens(3), "<e day=\"7\" min=\"40\" max=\"60\" maxed=\"1\"/>"
                                                                    "<e day=\"8\" min=\"60\" max=\"90\" maxed=\"0\"/>");
        const Frame plain = bareFrame(feed);
        const Frame city = tick(PanelMode::City, feed);
        ASSERT_EQ(city.width, 968);
        for (std::size_t i = 0; i < std::size(kBoxes); ++i) {
            const Area& box = original ? kBoxes[i] : kWatchedBoxes[i];
            SCOPED_TRACE(testing::Message() << "box at " << box.x << "," << box.y);
            // Corners inside, away from the text, then just outside each corner.
            const int left = box.x + 1, right = box.x + box.width - 2;
            const int top = box.y + 1, bottom = box.y + box.height - 2;
            for (auto [x, y] : {std::pair{left, top}, {right, top}, {left, bottom}, {right, bottom}}) {
                EXPECT_TRUE(near(city.at(x, y), tinted(plain.at(x, y)), 2)) << x << "," << y;
                EXPECT_FALSE(near(city.at(x, y), plain.at(x, y), 2)) << x << "," << y;
            }
            for (auto [x, y] : {std::pair{box.x - 2, box.y - 2}, {box.x + box.width + 1, box.y - 2},
                                {box.x - 2, box.y + box.height + 1},
                                {box.x + box.width + 1, box.y + box.height + 1}}) {
                EXPECT_TRUE(near(city.at(x, y), plain.at(x, y), 0)) << x << "," << y;
            }
        }
    }
}

TEST_F(CityPanelTest, TheSettingsPageShowsNothingOfTheTown) {
    const Frame withoutFeed = tick(PanelMode::Settings, "");
    const Frame withFeed = tick(PanelMode::Settings, townWithCitizens(3));
    EXPECT_EQ(inkIn(withFeed, withoutFeed, {476, 0, 492, 480}), 0);
    for (const Area& box : kBoxes) {
        EXPECT_TRUE(near(withFeed.at(box.x + 1, box.y + 1), withoutFeed.at(box.x + 1, box.y + 1), 0));
    }
}

TEST_F(CityPanelTest, CitizensFillTheFirstColumnWithTheSmallerHalf) {
    struct Case {
        int citizens;
        bool firstColumn, secondColumn, secondColumnSecondLine;
    };
    const Case cases[] = {
        {0, false, false, false},
        {1, true, false, false},
        {2, true, true, false},
        {3, true, true, true},
    };
    const Frame plain = bareFrame(townWithCitizens(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.citizens);
        const Frame city = tick(PanelMode::City, townWithCitizens(c.citizens));
        EXPECT_GT(inkIn(city, plain, {720, 40, 90, 16}), 20) << "the citizens line";
        EXPECT_EQ(inkIn(city, plain, {720, 60, 90, 16}) > 20, c.firstColumn);
        EXPECT_EQ(inkIn(city, plain, {820, 60, 90, 16}) > 20, c.secondColumn);
        EXPECT_EQ(inkIn(city, plain, {820, 80, 90, 16}) > 20, c.secondColumnSecondLine);
        EXPECT_EQ(inkIn(city, plain, {720, 80, 90, 16}), 0);
    }
}

TEST_F(CityPanelTest, ALongListRunsToTheBottomAndStaysCheap) {
    const Frame plain = bareFrame(townWithCitizens(0));
    for (int count : {40, 43, 1500}) {
        SCOPED_TRACE(count);
        const Frame city = tick(PanelMode::City, townWithCitizens(count));
        // The worker reads the town; the loop's costliest frame of it, the whole window painted,
        // must fit in a blink step however large the town.
        state->frame.whole = true;
        const auto started = std::chrono::steady_clock::now();
        runTick(*state);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250));
        EXPECT_GT(inkIn(city, plain, {720, 440, 90, 15}), 20);
        EXPECT_GT(inkIn(city, plain, {820, 60, 90, 16}), 20);
        EXPECT_GT(inkIn(city, plain, {820, 440, 90, 15}), 20);
        EXPECT_EQ(inkIn(city, plain, {820, 460, 90, 15}) > 20, count != 40);
    }
}

// The panel's lines are rendered once and drawn from kept images while they stay; those a frame no
// longer draws are let go, so a town that shrinks leaves nothing behind.
TEST_F(CityPanelTest, TheKeptLinesAreThoseOfTheLastFrame) {
    const Frame first = tick(PanelMode::City, townWithCitizens(40));
    const std::size_t many = state->cityPanel.texts.entries.size();
    EXPECT_GT(many, 40u);
    const Frame again = tick(PanelMode::City, townWithCitizens(40));
    EXPECT_EQ(state->cityPanel.texts.entries.size(), many);
    EXPECT_EQ(inkIn(again, first, {476, 0, 492, 480}), 0);
    tick(PanelMode::City, townWithCitizens(2));
    EXPECT_LT(state->cityPanel.texts.entries.size(), many - 35);
}

TEST_F(CityPanelTest, WithoutDataOnlyTheMessageLinesAreDrawn) {
    const Frame plain = bareFrame("");
    const Frame noFeed = tick(PanelMode::City, "");
    EXPECT_GT(inkIn(noFeed, plain, {560, 200, 150, 16}), 50);
    EXPECT_GT(inkIn(noFeed, plain, {600, 250, 150, 16}), 50);
    EXPECT_GT(inkIn(noFeed, plain, {600, 265, 150, 16}), 50);
    EXPECT_EQ(inkIn(noFeed, plain, {476, 0, 492, 195}), 0) << "no heading, no box";
    EXPECT_EQ(inkIn(noFeed, plain, {476, 282, 492, 198}), 0);
    for (const Area& box : kBoxes) {
        EXPECT_TRUE(near(noFeed.at(box.x + 1, box.y + 1), plain.at(box.x + 1, box.y + 1), 0));
    }

    const Frame notInTown = tick(PanelMode::City, "<hordes><error code=\"not_in_game\"/></hordes>");
    EXPECT_GT(inkIn(notInTown, plain, {560, 200, 150, 16}), 50);
    EXPECT_GT(inkIn(notInTown, plain, {600, 250, 150, 16}), 50);
    EXPECT_EQ(inkIn(notInTown, plain, {600, 265, 150, 16}), 0);
}

TEST_F(CityPanelTest, AFailedRefreshIsShownInEitherLayout) {
    const Frame plain = bareFrame("");
    const Frame hint = tick(PanelMode::City, "");
    EXPECT_EQ(inkIn(hint, plain, {600, 285, 200, 16}), 0);
    state->city.lastRefresh.outcome.result = RefreshResult::TimedOut;
    const Frame hintAndFailure = tick(PanelMode::City, "");
    EXPECT_GT(inkIn(hintAndFailure, plain, {600, 285, 200, 16}), 50);

    state->city.lastRefresh = {};
    const Frame data = tick(PanelMode::City, townWithCitizens(3));
    state->city.lastRefresh.outcome.result = RefreshResult::HttpError;
    state->city.lastRefresh.outcome.httpStatus = 500;
    const Frame dataAndFailure = tick(PanelMode::City, townWithCitizens(3));
    // The label is longer and reads otherwise; the lines above it do not move.
    int changed = 0;
    for (int y = 70; y < 90; ++y) {
        for (int x = 500; x < 900; ++x) {
            changed += near(data.at(x, y), dataAndFailure.at(x, y), 10) ? 0 : 1;
        }
    }
    EXPECT_GT(changed, 100);
    // Too long for the left area, it goes on below instead of into the citizens' box.
    EXPECT_GT(inkIn(dataAndFailure, plain, {500, 92, 206, 20}), 50);
    EXPECT_EQ(inkIn(data, plain, {500, 92, 206, 20}), 0);
    EXPECT_EQ(inkIn(dataAndFailure, data, {706, 0, 262, 480}), 0);
    EXPECT_EQ(inkIn(dataAndFailure, data, {476, 0, 492, 65}), 0);
}

// The longest texts a real feed brings: a long town name, four-digit figures everywhere, and names
// that are long, wide, accented or all three.
const char* const kLongNames[] = {
    "andrewfletcher53", "Wwwwwwwwwwwwwwwwwwwwwwwwww", "Maëlys-Éléonore de Saint-Exupéry",
    "MMMMMMMMMMMMMMMMMMMM", "xXx_DarkZombieSlayer_xXx", "karming", "Zoé", "ŒŒŒŒŒŒŒŒŒŒŒŒŒŒŒŒ",
    "Bartholomew_the_Unburied", "Ÿvonne-Àngélique", "1234567890123456789",
};

std::string longestTown(int citizenCount) {
    std::string feed =
        "<hordes><headers><game days=\"1234\" datetime=\"2026-12-16 21:42:07\"/></headers><data>"
        "<city city=\"Les Contrées Oubliées du Grand Désert des Âmes Errantes\" door=\"1\" water=\"9990\">"
        "<defense total=\"9999\" base=\"9000\" buildings=\"900\" upgrades=\"99\" items=\"9999\" "
        "itemsMul=\"1\" citizen_homes=\"9000\" citizen_guardians=\"999\"/></city><bank>"
        "<item img=\"water\" cat=\"Food\" count=\"9\"/><item cat=\"Food\" count=\"9999\"/>"
        "<item id=\"58\" count=\"9999\"/><item cat=\"Armor\" count=\"9999\"/>"
        "<item cat=\"Weapon\" count=\"9999\"/><item cat=\"Rsc\" img=\"metal\" count=\"9999\"/>"
        "<item cat=\"Rsc\" count=\"9999\"/></bank><citizens>";
    for (int i = 0; i < citizenCount; ++i) {
        feed += std::string("<citizen name=\"") + kLongNames[i % std::size(kLongNames)] + "\"/>";
    }
    return feed + "</citizens><estimations><e day=\"1234\" min=\"9998\" max=\"9999\" maxed=\"1\"/>"
                  "<e day=\"1235\" min=\"9999\" max=\"9999\" maxed=\"1\"/></estimations></data></hordes>";
}

// No text pixel beyond its box or column, and 2 px to spare: the left boxes end at x 694, the
// citizens' box at 924, a first-column name by x 817; the heading lines keep within x 500 to 705.
TEST_F(CityPanelTest, TheLongestTextsStayInsideTheirBoxesAndColumns) {
    const Frame plain = bareFrame("");
    // Forty citizens, a town's most: both columns run down to y 440, inside the box.
    const Frame city = tick(PanelMode::City, longestTown(40));
    const TownLines report = shownLines(state->city);
    ASSERT_EQ(state->city.town.status, TownStatus::Ready);
    constexpr int kFaint = 4;
    EXPECT_EQ(inkIn(city, plain, {693, 130, 22, 350}, kFaint), 0) << "past the left boxes";
    EXPECT_EQ(inkIn(city, plain, {706, 0, 9, 480}, kFaint), 0) << "into the citizens' box";
    EXPECT_EQ(inkIn(city, plain, {923, 0, 45, 480}, kFaint), 0) << "past the citizens' box";
    EXPECT_EQ(inkIn(city, plain, {818, 60, 2, 420}, kFaint), 0) << "first column into the second";
    EXPECT_EQ(inkIn(city, plain, {476, 0, 19, 480}, kFaint), 0) << "left of the panel";
    // The watchtower's three lines bring the bank's box down to y 472, the citizens' ends at 460.
    EXPECT_EQ(inkIn(city, plain, {495, 473, 200, 7}, kFaint), 0) << "below the left boxes";
    EXPECT_EQ(inkIn(city, plain, {715, 461, 210, 19}, kFaint), 0) << "below the citizens' box";

    // The lines are there up to their limits, cut only where the feed made them long.
    EXPECT_GT(inkIn(city, plain, {680, 10, 26, 21}), 10) << "the title runs to its limit";
    EXPECT_GT(inkIn(city, plain, {660, 253, 33, 15}), 10) << "the first defence line is whole";
    EXPECT_GT(inkIn(city, plain, {500, 304, 193, 15}), 10) << "tonight's estimate";
    EXPECT_GT(inkIn(city, plain, {500, 338, 193, 15}), 10) << "tomorrow's";
    EXPECT_GT(inkIn(city, plain, {800, 60, 18, 400}), 50) << "first-column names run to x 817";
    TTF_Font* panelFont = state->fonts.panelFont.get();
    std::vector<std::string> leftLines = {report.waterLine, report.jerrycanLine, report.defenceTotalLine};
    leftLines.insert(leftLines.end(), report.defenceLines.begin(), report.defenceLines.end());
    leftLines.insert(leftLines.end(), report.bankLines.begin(), report.bankLines.end());
    for (const std::string& line : leftLines) {
        EXPECT_NE(line.find("9999"), std::string::npos) << line;
        EXPECT_EQ(fitText(panelFont, line, 692 - 500 + 1), line) << "cut although realistic";
    }
    EXPECT_EQ(fitText(panelFont, "- andrewfletcher53", 817 - 720 + 1), "- andrewfletcher53");
    EXPECT_EQ(fitText(state->fonts.panelHeadingFont.get(), report.dateLine, 705 - 500 + 1), report.dateLine);
}

// A name alone in the first column has nothing to its right: whatever it draws past x 817 shows.
TEST_F(CityPanelTest, AFirstColumnNameEndsByX817) {
    const Frame plain = bareFrame("");
    for (const char* name : kLongNames) {
        SCOPED_TRACE(name);
        const std::string feed = "<hordes><data><city/><citizens><citizen name=\"" + std::string(name) +
                                 "\"/></citizens></data></hordes>";
        const Frame city = tick(PanelMode::City, feed);
        EXPECT_GT(inkIn(city, plain, {720, 60, 98, 16}), 20);
        EXPECT_EQ(inkIn(city, plain, {818, 55, 150, 30}, 4), 0);
    }
}

// Without town data the lines stand in the right-hand area and stay inside the window, also with
// an error code or a failure reason far longer than any we know.
TEST_F(CityPanelTest, MessageLinesStayInsideTheWindow) {
    const Frame plain = bareFrame("");
    state->city.lastRefresh.outcome.result = RefreshResult::ServerError;
    state->city.lastRefresh.outcome.serverCode = "momentanement_indisponible_reessayez_plus_tard_s_il_vous_plait";
    const Frame city = tick(PanelMode::City, "<hordes><error code=\"" + std::string(200, 'x') + "\"/></hordes>");
    ASSERT_EQ(state->city.town.status, TownStatus::FeedError);
    // The code, too long for the first line's end, goes on below it and is cut at the window's edge.
    EXPECT_GT(inkIn(city, plain, {900, 215, 66, 16}), 10) << "the error line runs to the edge";
    EXPECT_EQ(inkIn(city, plain, {966, 0, 2, 480}, 4), 0);
    EXPECT_GT(inkIn(city, plain, {600, 285, 360, 14}), 50) << "the failure's first line";
    EXPECT_GT(inkIn(city, plain, {600, 300, 360, 14}), 50) << "and its second";
}

}  // namespace

namespace {

// How many pixels of the area are this colour or close to it: the core of a text drawn in it. The
// ground under the panel (dark red, or that under the cyan tint) is never that close.
int pixelsOf(const Frame& frame, Area area, Rgb colour) {
    int count = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            count += near(frame.at(x, y), colour, 40);
        }
    }
    return count;
}

std::string townWithOwner(const std::string& ownerOut) {
    std::string feed = "<hordes><headers><game days=\"7\"/>";
    if (!ownerOut.empty()) {
        feed += "<owner><citizen name=\"Moi\" out=\"" + ownerOut + "\"/></owner>";
    }
    return feed +
           "</headers><data><city city=\"Ici\" door=\"1\"/><citizens>"
           "<citizen name=\"Anne\" out=\"0\"/><citizen name=\"Basile\" out=\"1\"/>"
           "<citizen name=\"Chloé\" out=\"0\"/><citizen name=\"David\" out=\"1\"/>"
           "</citizens></data></hordes>";
}

}  // namespace

// Who is outside shows in orange: the player's own line under the refresh label, and each citizen
// outside in the columns (Anne and Basile in the first, Chloé and David in the second).
TEST_F(CityPanelTest, WhoIsOutsideIsDrawnInOrange) {
    constexpr Rgb kOrange{255, 165, 0};
    constexpr Rgb kPlainWhite{255, 255, 255};
    const Area ownerLine{500, 100, 200, 22};
    const Area anne{720, 60, 95, 18}, basile{720, 80, 95, 18};
    const Area chloe{820, 60, 100, 18}, david{820, 80, 100, 18};

    const Frame outside = tick(PanelMode::City, townWithOwner("1"));
    EXPECT_GT(pixelsOf(outside, ownerLine, kOrange), 20) << "Vous êtes dehors !";
    EXPECT_GT(pixelsOf(outside, basile, kOrange), 8);
    EXPECT_GT(pixelsOf(outside, david, kOrange), 8);
    EXPECT_EQ(pixelsOf(outside, anne, kOrange), 0);
    EXPECT_EQ(pixelsOf(outside, chloe, kOrange), 0);
    EXPECT_GT(pixelsOf(outside, anne, kPlainWhite), 3);
    EXPECT_GT(pixelsOf(outside, chloe, kPlainWhite), 3);

    const Frame inTown = tick(PanelMode::City, townWithOwner("0"));
    EXPECT_EQ(pixelsOf(inTown, ownerLine, kOrange), 0);
    EXPECT_GT(pixelsOf(inTown, ownerLine, kPlainWhite), 20) << "Vous êtes en ville";

    const Frame noOwner = tick(PanelMode::City, townWithOwner(""));
    const Frame plain = bareFrame(townWithOwner(""));
    EXPECT_EQ(inkIn(noOwner, plain, ownerLine), 0) << "nothing when the feed has no owner";
}

namespace {

// Every way a refresh can fail, as the city keeps it, the key named as the clock run from its
// folder names it and as an installed clock does; a wait named at its longest; and its reason's words.
struct FailureCase {
    std::string key;
    RefreshEnd end;
    std::string reason;
};
std::vector<FailureCase> everyFailureReason() {
    std::vector<FailureCase> cases;
    const time_t now = onAPlainDay(14, 0, 0);
    const time_t tomorrowLate = onAPlainDay(23, 59, 0) + 24 * 3600 - 59;
    for (const std::string key : {"data/apikey_fr.txt", "~/.local/share/gloamwatch/apikey_fr.txt"}) {
        for (const RefreshOutcome& outcome : everyFailedRefresh()) {
            RefreshEnd end{outcome, now, std::nullopt};
            if (waitedOn(outcome)) {
                end.pausedUntil = tomorrowLate;
            }
            cases.push_back({key, end, refreshEndText(end, key)});
        }
    }
    return cases;
}

// The city as it keeps a failed refresh, the key named as the case names it; and back.
void keepFailure(CityState& city, const FailureCase& c) {
    city.paths.keyShown = c.key;
    city.lastRefresh = c.end;
}
void forgetFailure(CityState& city) {
    city.paths.keyShown = kApiKeyFile;
    city.lastRefresh = {};
}

// The lines read as one: a line that ends after a path's '/' goes on without a space.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += (text.empty() || text.back() == '/' ? "" : " ") + line;
    }
    return text;
}

struct Rows {
    int first = -1;
    int last = -1;
};

// The first and last rows of the area where the drawn frame has ink over the ground frame.
Rows inkRows(const Frame& drawn, const Frame& ground, Area area) {
    Rows rows;
    for (int y = area.y; y < area.y + area.height; ++y) {
        if (inkIn(drawn, ground, {area.x, y, area.width, 1}, 4) > 0) {
            rows.first = rows.first < 0 ? y : rows.first;
            rows.last = y;
        }
    }
    return rows;
}

// How many pixels of a line, alone in this face, are more than half opaque.
int opaquePixels(TTF_Font* font, const std::string& text) {
    const SurfacePtr image = renderText(font, text, kWhite);
    int count = 0;
    for (int y = 0; y < image->h; ++y) {
        for (int x = 0; x < image->w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(static_cast<const Uint32*>(image->pixels)[y * image->pitch / 4 + x], image->format, &r,
                        &g, &b, &a);
            count += a > 127 ? 1 : 0;
        }
    }
    return count;
}

// How far below its y a line's first ink lies in this face.
int inkOffset(TTF_Font* font, const std::string& text) {
    const SurfacePtr image = renderText(font, text, kWhite);
    for (int y = 0; y < image->h; ++y) {
        for (int x = 0; x < image->w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(static_cast<const Uint32*>(image->pixels)[y * image->pitch / 4 + x], image->format, &r,
                        &g, &b, &a);
            if (a > 0) {
                return y;
            }
        }
    }
    return image->h;
}

}  // namespace

// Over a town the failure takes the left area from y 70, in the heading face or over up to three
// lines of the panel's face, and the player's own line moves down below it: every reason whole,
// nothing past x 705, nothing on the player's line or the gate's box.
TEST_F(CityPanelTest, EveryFailureReasonShowsWholeOverATown) {
    constexpr Rgb kOrange{255, 165, 0};
    const std::string noOwner = townWithOwner(""), outside = townWithOwner("1");
    const Frame plain = bareFrame(noOwner);
    const Frame town = tick(PanelMode::City, noOwner);
    const Frame ownerTown = tick(PanelMode::City, outside);
    const int ownerOffset = inkOffset(state->fonts.panelHeadingFont.get(), "Vous êtes dehors !");
    const Area leftOfBox{476, 60, 239, 70};
    bool sawThreeLines = false;
    for (const FailureCase& c : everyFailureReason()) {
        SCOPED_TRACE(c.reason);
        const std::string line = refreshFailureLine(c.reason);
        const FailureLines failure = townFailureLines(state->fonts, c.reason);
        EXPECT_EQ(joined(failure.lines), line);
        ASSERT_LE(failure.lines.size(), 3u);
        sawThreeLines = sawThreeLines || failure.lines.size() == 3;

        keepFailure(state->city, c);
        const Frame alone = tick(PanelMode::City, noOwner);
        const Frame withOwner = tick(PanelMode::City, outside);
        forgetFailure(state->city);
        for (const Frame* drawn : {&alone, &withOwner}) {
            const Frame& before = drawn == &alone ? town : ownerTown;
            EXPECT_EQ(inkIn(*drawn, before, {706, 0, 262, 480}), 0) << "past x 705";
            EXPECT_EQ(inkIn(*drawn, before, {476, 0, 492, 60}), 0) << "above the failure";
            EXPECT_EQ(inkIn(*drawn, before, {476, 130, 492, 350}), 0) << "from the gate's box down";
        }
        // Each line drawn where it belongs, the failure's ink above where the owner's line may stand.
        const Rows failureRows = inkRows(alone, plain, leftOfBox);
        EXPECT_GE(failureRows.first, 70);
        EXPECT_LT(failureRows.last, 114);
        if (failure.font == state->fonts.panelFont.get()) {
            for (std::size_t i = 0; i < failure.lines.size(); ++i) {
                EXPECT_GT(inkIn(alone, plain, {500, 70 + 15 * static_cast<int>(i), 206, 14}), 20) << i;
            }
        }
        // The owner's line, whole, starts below the failure's last ink and ends above the gate's box.
        const Rows ownerRows = inkRows(withOwner, alone, leftOfBox);
        ASSERT_GE(ownerRows.first, 0);
        EXPECT_GT(ownerRows.first - ownerOffset, failureRows.last) << "the owner's line's top";
        EXPECT_LT(ownerRows.last, 130);
        // As tall and as orange as where it stands without a failure, give or take the ground under
        // its letters' edges.
        const Rows ownerAlone = inkRows(ownerTown, town, leftOfBox);
        EXPECT_EQ(ownerRows.last - ownerRows.first, ownerAlone.last - ownerAlone.first);
        EXPECT_NEAR(pixelsOf(withOwner, leftOfBox, kOrange), pixelsOf(ownerTown, leftOfBox, kOrange), 4);
    }
    EXPECT_TRUE(sawThreeLines) << "the longest reasons take the third line";
}

// A town's name too long for the heading face is drawn whole in the panel face; only a name too long
// for that too is cut, its day kept.
TEST_F(CityPanelTest, ATownsNameShrinksBeforeItIsCut) {
    const auto town = [](const std::string& name) {
        return "<hordes><headers><game days=\"12\"/></headers><data><city city=\"" + name +
               "\" door=\"1\"/></data></hordes>";
    };
    const Area title{476, 8, 239, 26};
    const Frame plain = bareFrame("");
    const Rows shortRows = inkRows(tick(PanelMode::City, town("Ici")), plain, title);
    const std::string longName = "Le Bastion des Âmes Perdues";
    TTF_Font* heading = state->fonts.panelHeadingFont.get();
    TTF_Font* panel = state->fonts.panelFont.get();
    const std::string longTitle = longName + " (Jour 12)";
    ASSERT_NE(fitText(heading, longTitle, 705 - 500 + 1), longTitle) << "a name that fits the heading face";
    ASSERT_EQ(fitText(panel, longTitle, 705 - 500 + 1), longTitle);
    const Frame shrunk = tick(PanelMode::City, town(longName));
    EXPECT_EQ(shownLines(state->city).titleLine, longTitle);
    const Rows longRows = inkRows(shrunk, plain, title);
    EXPECT_LT(longRows.last - longRows.first, shortRows.last - shortRows.first) << "drawn in the smaller face";
    EXPECT_EQ(inkIn(shrunk, plain, {706, 0, 262, 40}), 0) << "past x 705";
}

// Without a town the failure stands from (600, 285) within the window, every reason whole.
TEST_F(CityPanelTest, EveryFailureReasonShowsWholeWithoutATown) {
    const Frame noFeed = tick(PanelMode::City, "");
    for (const FailureCase& c : everyFailureReason()) {
        SCOPED_TRACE(c.reason);
        const FailureLines failure = messageFailureLines(state->fonts, c.reason);
        EXPECT_EQ(joined(failure.lines), refreshFailureLine(c.reason));
        keepFailure(state->city, c);
        const Frame drawn = tick(PanelMode::City, "");
        forgetFailure(state->city);
        const int lines = static_cast<int>(failure.lines.size());
        for (int i = 0; i < lines; ++i) {
            EXPECT_GT(inkIn(drawn, noFeed, {600, 285 + 15 * i, 366, 14}), 20) << i;
        }
        EXPECT_EQ(inkIn(drawn, noFeed, {476, 0, 492, 285}), 0) << "above the failure";
        EXPECT_EQ(inkIn(drawn, noFeed, {476, 285 + 15 * lines, 492, 195 - 15 * lines}), 0) << "below it";
        EXPECT_EQ(inkIn(drawn, noFeed, {966, 0, 2, 480}, 4), 0) << "past the window's text edge";
    }
}

// A refused key named by a long path (a player's folder outside their home) goes on below the first
// message line, above the second.
TEST_F(CityPanelTest, TheFirstMessageLineGoesOnBelowWhereItIsLong) {
    const Frame plain = bareFrame("");
    state->city.paths.keyShown = "/home/joueur/.local/share/gloamwatch/apikey_fr.txt";
    const Frame refused = tick(PanelMode::City, "<hordes><error code=\"invalid_keys\"/></hordes>");
    ASSERT_EQ(state->city.town.errorCode, "invalid_keys");
    ASSERT_EQ(shownLines(state->city).messageLines[0], feedErrorMessage("invalid_keys", state->city.paths.keyShown));
    EXPECT_GT(inkIn(refused, plain, {560, 200, 406, 14}), 50);
    EXPECT_GT(inkIn(refused, plain, {560, 215, 406, 14}), 50) << "the path's end, below";
    EXPECT_EQ(inkIn(refused, plain, {476, 0, 492, 200}), 0);
    EXPECT_EQ(inkIn(refused, plain, {476, 230, 492, 20}), 0) << "nothing between it and the second line";
    EXPECT_EQ(inkIn(refused, plain, {966, 0, 2, 480}, 4), 0);
}

namespace {

constexpr Rgb kSafe{110, 235, 110};
constexpr Rgb kAtRisk{255, 230, 60};
constexpr Rgb kOverrun{255, 95, 95};

}  // namespace

// Tonight's figures and what they mean are drawn in the danger's colour, tomorrow's in white, which
// no danger is yet; a town without an estimate says so in white.
TEST_F(CityPanelTest, TonightsEstimateIsColouredByTheDanger) {
    // Under the total (236) and its three parts, 17 px apart: tonight's, what it means, tomorrow's.
    const Area figures{593, 304, 100, 15};  // after "Attaque estimée : "
    const Area meaning{500, 321, 193, 15};
    const Area tomorrow{500, 338, 193, 15};
    const std::string estimates = "<e day=\"7\" min=\"40\" max=\"60\" maxed=\"0\"/>"
                                  "<e day=\"8\" min=\"61\" max=\"99\" maxed=\"0\"/>";
    const auto town = [&estimates](const std::string& total) {
        std::string feed = withEstimates(townWithCitizens(3), estimates);
        const std::string written = "total=\"50\"";
        return feed.replace(feed.find(written), written.size(), "total=\"" + total + "\"");
    };
    const Frame plain = bareFrame(town("50"));
    const std::pair<const char*, Rgb> cases[] = {{"60", kSafe}, {"50", kAtRisk}, {"39", kOverrun}};
    for (const auto& [total, colour] : cases) {
        SCOPED_TRACE(total);
        const Frame city = tick(PanelMode::City, town(total));
        for (const Rgb danger : {kSafe, kAtRisk, kOverrun}) {
            const bool expected = danger.r == colour.r && danger.g == colour.g;
            EXPECT_EQ(pixelsOf(city, figures, danger) > 10, expected);
            EXPECT_EQ(pixelsOf(city, meaning, danger) > 10, expected);
            EXPECT_EQ(pixelsOf(city, tomorrow, danger), 0);
            EXPECT_EQ(pixelsOf(city, {500, 304, 90, 15}, danger), 0) << "the label stays white";
        }
        EXPECT_GT(inkIn(city, plain, tomorrow), 20);
    }
    const Frame none = tick(PanelMode::City, townWithCitizens(3));
    EXPECT_GT(inkIn(none, plain, {500, 304, 193, 15}), 20) << "no estimate yet";
    for (const Rgb danger : {kSafe, kAtRisk, kOverrun}) {
        EXPECT_EQ(pixelsOf(none, {500, 300, 193, 40}, danger), 0);
    }
}

// The watchtower's words at their widest stay inside the left column: four-digit figures keep
// every word but their unit, which three-digit ones keep too; the gate's reminder, the sure
// estimate's meaning and tomorrow's sure figures fit whole.
TEST_F(CityPanelTest, TheWatchtowersWordsFitTheColumn) {
    TTF_Font* font = state->fonts.panelFont.get();
    const int column = 692 - 500 + 1;
    const auto fits = [font, column](const std::string& text) { return fitText(font, text, column) == text; };
    TownFacts town;
    town.status = TownStatus::Ready;
    town.estimatesRead = true;
    town.gateOpen = true;
    const TownLines none = townLines(town, "data/apikey_fr.txt");
    ASSERT_EQ(none.watchtowerLines.size(), 1u);
    EXPECT_TRUE(fits(none.watchtowerLines[0].label)) << none.watchtowerLines[0].label;
    for (const int32_t figure : {999, 9999}) {
        for (const int32_t defence : {0, figure, figure + 1}) {
            town.defencePoints = defence;
            town.tonight = AttackEstimate{figure, figure, true};
            town.tomorrow = AttackEstimate{figure, figure, true};
            const TownLines lines = townLines(town, "data/apikey_fr.txt");
            ASSERT_EQ(lines.watchtowerLines.size(), 3u);
            EXPECT_TRUE(fits(lines.gateLine)) << lines.gateLine;
            for (const WatchtowerLine& line : lines.watchtowerLines) {
                const std::string whole = line.label + line.figures + line.unit;
                EXPECT_TRUE(fits(line.label + line.figures)) << whole;
                // Tonight's unit is left out at four digits only; tomorrow's line is shorter.
                EXPECT_EQ(fits(whole), figure < 1000 || line.label != "Attaque estimée : ") << whole;
            }
        }
    }
    // The clock's difference at its longest, in two lines over a town and in the message place.
    for (const long ahead : {-(23L * 3600 + 59 * 60), 23L * 3600 + 59 * 60, -125L * 24 * 3600}) {
        const std::string line = clockDifferenceLine(ahead);
        EXPECT_LE(wrapText(font, line, 705 - 500 + 1, 3).size(), 2u) << line;
        EXPECT_EQ(wrapText(font, line, 965 - 600 + 1, 3).size(), 1u) << line;
    }
}

// The clock's difference stands in the refresh label's place, above the player's own line, or
// where a failure stands without a town; nothing else moves.
TEST_F(CityPanelTest, TheClocksDifferenceTakesTheRefreshLabelsPlace) {
    const std::string town = townWithOwner("1");
    const Frame plain = bareFrame(town);
    const Frame before = tick(PanelMode::City, town);
    state->city.gameClock.shown = clockDifferenceOf(-(23L * 3600 + 59 * 60));
    const Frame told = tick(PanelMode::City, town);
    EXPECT_GT(inkIn(told, plain, {500, 70, 206, 14}), 20);
    EXPECT_GT(inkIn(told, plain, {500, 85, 206, 14}), 20);
    // Its two lines alone: as much ink as they hold, not a label or a failure under them.
    TTF_Font* font = state->fonts.panelFont.get();
    int lineInk = 0;
    for (const std::string& line : wrapText(font, clockDifferenceLine(*state->city.gameClock.shown), 705 - 500 + 1, 3)) {
        lineInk += opaquePixels(font, line);
    }
    const int ink = inkIn(told, plain, {496, 66, 212, 34});
    EXPECT_GT(ink, lineInk / 2);
    EXPECT_LT(ink, lineInk * 3 / 2);
    EXPECT_EQ(inkIn(told, before, {706, 0, 262, 480}), 0) << "past x 705";
    EXPECT_EQ(inkIn(told, before, {476, 100, 492, 380}), 0) << "the player's line and below";
    EXPECT_EQ(inkIn(told, before, {476, 0, 492, 68}), 0) << "above";

    state->city.gameClock.shown.reset();
    const Frame noFeed = tick(PanelMode::City, "");
    state->city.gameClock.shown = clockDifferenceOf(180);
    const Frame toldNoFeed = tick(PanelMode::City, "");
    EXPECT_GT(inkIn(toldNoFeed, noFeed, {600, 285, 366, 14}), 20);
    EXPECT_EQ(inkIn(toldNoFeed, noFeed, {476, 0, 492, 285}), 0);
    EXPECT_EQ(inkIn(toldNoFeed, noFeed, {476, 300, 492, 180}), 0);
}
