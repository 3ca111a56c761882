// The city panel as it lands on a headless window, compared with the same Tick drawn without it.
#include "city/city_panel.h"

#include "app/main_loop.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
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
// what text put there.
int inkIn(const Frame& drawn, const Frame& plain, Area area) {
    int ink = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            const Rgb ground = plain.at(x, y);
            if (!near(drawn.at(x, y), ground, 40) && !near(drawn.at(x, y), tinted(ground), 40)) {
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
        showPanel(*state, PanelMode::Spare);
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
        runTick(*state);
        return capture(state->window.screen);
    }
};

const Area kBoxes[] = {
    {495, 130, 200, 25}, {495, 165, 200, 65}, {495, 240, 200, 85}, {495, 335, 200, 125}, {715, 35, 210, 425},
};

TEST_F(CityPanelTest, TheFiveBoxesTintTheirRectanglesOnly) {
    const Frame plain = tick(PanelMode::Spare, townWithCitizens(3));
    const Frame city = tick(PanelMode::City, townWithCitizens(3));
    ASSERT_EQ(city.width, 968);
    for (const Area& box : kBoxes) {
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

TEST_F(CityPanelTest, TheSpareAreaShowsNothingOfTheTown) {
    const Frame withoutFeed = tick(PanelMode::Spare, "");
    const Frame withFeed = tick(PanelMode::Spare, townWithCitizens(3));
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
    const Frame plain = tick(PanelMode::Spare, townWithCitizens(0));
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
    const Frame plain = tick(PanelMode::Spare, townWithCitizens(0));
    for (int count : {40, 43, 1500}) {
        SCOPED_TRACE(count);
        const auto started = std::chrono::steady_clock::now();
        const Frame city = tick(PanelMode::City, townWithCitizens(count));
        // A Tick must fit in its period, however large the town.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250));
        EXPECT_GT(inkIn(city, plain, {720, 440, 90, 15}), 20);
        EXPECT_GT(inkIn(city, plain, {820, 60, 90, 16}), 20);
        EXPECT_GT(inkIn(city, plain, {820, 440, 90, 15}), 20);
        EXPECT_EQ(inkIn(city, plain, {820, 460, 90, 15}) > 20, count != 40);
    }
}

TEST_F(CityPanelTest, WithoutDataOnlyTheMessageLinesAreDrawn) {
    const Frame plain = tick(PanelMode::Spare, "");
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
    const Frame plain = tick(PanelMode::Spare, "");
    const Frame hint = tick(PanelMode::City, "");
    EXPECT_EQ(inkIn(hint, plain, {600, 285, 200, 16}), 0);
    state->city.refreshFailure = "délai dépassé";
    const Frame hintAndFailure = tick(PanelMode::City, "");
    EXPECT_GT(inkIn(hintAndFailure, plain, {600, 285, 200, 16}), 50);

    state->city.refreshFailure.clear();
    const Frame data = tick(PanelMode::City, townWithCitizens(3));
    state->city.refreshFailure = "erreur HTTP 500";
    const Frame dataAndFailure = tick(PanelMode::City, townWithCitizens(3));
    // The label is longer and reads otherwise; the lines above it do not move.
    int changed = 0;
    for (int y = 70; y < 90; ++y) {
        for (int x = 500; x < 900; ++x) {
            changed += near(data.at(x, y), dataAndFailure.at(x, y), 10) ? 0 : 1;
        }
    }
    EXPECT_GT(changed, 100);
    EXPECT_GT(inkIn(dataAndFailure, plain, {700, 70, 150, 20}), inkIn(data, plain, {700, 70, 150, 20}));
    EXPECT_EQ(inkIn(dataAndFailure, data, {476, 0, 492, 65}), 0);
}

}  // namespace

namespace {

// How many pixels of the area are exactly this colour: the opaque core of a text drawn in it.
int pixelsOf(const Frame& frame, Area area, Rgb colour) {
    int count = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            const Rgb p = frame.at(x, y);
            count += p.r == colour.r && p.g == colour.g && p.b == colour.b;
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
    EXPECT_GT(pixelsOf(outside, basile, kOrange), 10);
    EXPECT_GT(pixelsOf(outside, david, kOrange), 10);
    EXPECT_EQ(pixelsOf(outside, anne, kOrange), 0);
    EXPECT_EQ(pixelsOf(outside, chloe, kOrange), 0);
    EXPECT_GT(pixelsOf(outside, anne, kPlainWhite), 3);
    EXPECT_GT(pixelsOf(outside, chloe, kPlainWhite), 3);

    const Frame inTown = tick(PanelMode::City, townWithOwner("0"));
    EXPECT_EQ(pixelsOf(inTown, ownerLine, kOrange), 0);
    EXPECT_GT(pixelsOf(inTown, ownerLine, kPlainWhite), 20) << "Vous êtes en ville";

    const Frame noOwner = tick(PanelMode::City, townWithOwner(""));
    const Frame plain = tick(PanelMode::Spare, townWithOwner(""));
    EXPECT_EQ(inkIn(noOwner, plain, ownerLine), 0) << "nothing when the feed has no owner";
}
