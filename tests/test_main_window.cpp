// The painted window, read back pixel by pixel from the headless screen.
#include "app/main_loop.h"
#include "test_support.h"
#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

constexpr Rgb kGround{70, 5, 5};
constexpr Rgb kPureWhite{255, 255, 255};
constexpr Rgb kFrameRed{205, 5, 5};
constexpr Rgb kDateColour{0, 215, 210};
constexpr int kBackgroundAlpha = 130;

// Window and picture alike are 32-bit surfaces.
Rgb rgbAt(SDL_Surface* surface, int x, int y) {
    EXPECT_TRUE(x >= 0 && x < surface->w && y >= 0 && y < surface->h) << x << "," << y;
    EXPECT_EQ(surface->format->BytesPerPixel, 4);
    const SDL_Color c = pixelAt(surface, x, y);
    return {c.r, c.g, c.b};
}

// The background picture laid over the ground at its alpha.
Rgb blendedBackground(const Rgb& picture) {
    auto mix = [](int ground, int over) { return ground + (over - ground) * kBackgroundAlpha / 255; };
    return {mix(kGround.r, picture.r), mix(kGround.g, picture.g), mix(kGround.b, picture.b)};
}

bool near(const Rgb& a, const Rgb& b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        state = startHeadless(onAPlainDay(14, 10, 5));
        picture.reset(SDL_DisplayFormat(loadPicture("img/fond_ecran.jpg").get()));
    }
    void TearDown() override {
        picture.reset();
        shutDown(*state);
    }

    Rgb screenAt(int x, int y) { return rgbAt(state->window.screen, x, y); }
    Rgb pictureAt(int x, int y) { return rgbAt(picture.get(), x, y); }

    std::unique_ptr<AppState> state;
    SurfacePtr picture;  // the background as the window holds it, before its blend
};

TEST_F(MainWindowTest, GroundShowsThroughTheBackgroundAroundTheTitle) {
    runTick(*state);
    // Left of and above the title, where nothing but the ground and the picture lie.
    for (auto [x, y] : {std::pair{5, 5}, std::pair{115, 20}, std::pair{300, 3}}) {
        const Rgb picture = pictureAt(x, y);
        ASSERT_FALSE(near(picture, blendedBackground(picture), 6))
            << "the picture must differ from its blend here for the check to mean anything";
        EXPECT_TRUE(near(screenAt(x, y), blendedBackground(picture)))
            << "at " << x << "," << y << ": " << screenAt(x, y) << " expected "
            << blendedBackground(picture);
    }
}

TEST_F(MainWindowTest, TheBackgroundIsTiledEvery640Pixels) {
    // Narrow: the one tile reaches the window's right edge.
    runTick(*state);
    EXPECT_TRUE(near(screenAt(470, 470), blendedBackground(pictureAt(470, 470))));

    // Wide: the second tile starts at 640 with the picture's first column.
    showPanel(*state, PanelMode::Settings);
    runTick(*state);
    ASSERT_EQ(state->window.screen->w, 968);
    for (int y : {5, 240, 470}) {
        for (int dx : {0, 1, 200, 327}) {
            const Rgb expected = blendedBackground(pictureAt(dx, y));
            ASSERT_FALSE(near(expected, kGround, 6)) << "a ground-coloured spot proves nothing";
            EXPECT_TRUE(near(screenAt(640 + dx, y), expected))
                << "at " << 640 + dx << "," << y << ": " << screenAt(640 + dx, y);
        }
        EXPECT_TRUE(near(screenAt(639, y), blendedBackground(pictureAt(639, y))));
    }
}

// In the wide window the second copy of the background meets the first at x = 640 without a seam:
// the columns either side differ no more than neighbouring columns across the picture's other
// 8-px block edges, in the empty spare area where only the background shows.
TEST_F(MainWindowTest, TheTwoBackgroundCopiesMeetWithoutASeam) {
    showPanel(*state, PanelMode::Settings);
    runTick(*state);
    drawBareWideWindow(*state);
    auto columnDifference = [this](int xa, int xb) {
        double sum = 0;
        for (int y = 0; y < 480; ++y) {
            const Rgb a = screenAt(xa, y), b = screenAt(xb, y);
            sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        }
        return sum / (3.0 * 480);
    };
    std::vector<double> neighbours;
    for (int x = 488; x < 960; x += 8) {
        if (x != 640) {
            neighbours.push_back(columnDifference(x - 1, x));
        }
    }
    std::nth_element(neighbours.begin(), neighbours.begin() + neighbours.size() / 2, neighbours.end());
    const double typical = neighbours[neighbours.size() / 2];
    EXPECT_LE(columnDifference(639, 640), typical) << "neighbouring columns differ by " << typical;
}

struct EdgeCase {
    PanelMode mode;
    int width;
    int upperLineX;
    int lowerLineX;
};

// A failing case names its panel, not a dump of the case's bytes.
void PrintTo(const EdgeCase& edge, std::ostream* out) {
    *out << panelName(edge.mode) << ", " << edge.width << " px";
}

class Separators : public MainWindowTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(Separators, StandWhereTheOpenAreaSays) {
    const EdgeCase edge = GetParam();
    showPanel(*state, edge.mode);
    runTick(*state);
    ASSERT_EQ(state->window.screen->w, edge.width);

    auto checkLine = [&](int x, int top, int otherX) {
        for (int y = top; y < top + 220; ++y) {
            ASSERT_EQ(screenAt(x, y), kPureWhite) << "line at " << x << "," << y;
        }
        EXPECT_NE(screenAt(x, top - 1), kPureWhite);
        EXPECT_NE(screenAt(x, top + 220), kPureWhite);
        if (otherX < edge.width) {
            EXPECT_NE(screenAt(otherX, top + 100), kPureWhite) << "no line at " << otherX;
        }
    };
    checkLine(edge.upperLineX, 10, edge.upperLineX == 455 ? 475 : 455);
    checkLine(edge.lowerLineX, 250, edge.lowerLineX == 455 ? 475 : 455);
}

INSTANTIATE_TEST_SUITE_P(EveryPanel, Separators,
                         ::testing::Values(EdgeCase{PanelMode::Collapsed, 475, 455, 455},
                                           EdgeCase{PanelMode::Settings, 968, 455, 475},
                                           EdgeCase{PanelMode::City, 968, 475, 455}),
                         [](const auto& info) { return panelName(info.param.mode); });

// True when every opaque pixel of the picture shows on the screen with the picture at (x, y).
bool showsPicture(SDL_Surface* screen, const char* path, int x0, int y0) {
    SurfacePtr picture = loadImage(path);
    EXPECT_TRUE(picture) << path;
    if (!picture) {
        return false;
    }
    // Laid on an unlikely colour, the picture's see-through pixels keep that colour.
    SurfacePtr flat(SDL_CreateRGBSurface(SDL_SWSURFACE, picture->w, picture->h, 32,
                                         screen->format->Rmask, screen->format->Gmask,
                                         screen->format->Bmask, 0));
    const Rgb unlikely{1, 2, 3};
    SDL_FillRect(flat.get(), nullptr, SDL_MapRGB(flat->format, 1, 2, 3));
    SDL_BlitSurface(picture.get(), nullptr, flat.get(), nullptr);
    int opaque = 0;
    for (int y = 0; y < flat->h; ++y) {
        for (int x = 0; x < flat->w; ++x) {
            const Rgb colour = rgbAt(flat.get(), x, y);
            if (colour == unlikely) {
                continue;
            }
            ++opaque;
            if (rgbAt(screen, x0 + x, y0 + y) != colour) {
                return false;
            }
        }
    }
    EXPECT_GT(opaque, 0) << path;
    return opaque > 0;
}

struct ArrowCase {
    PanelMode mode;
    const char* upperArrow;
    const char* lowerArrow;
};

void PrintTo(const ArrowCase& arrows, std::ostream* out) {
    *out << panelName(arrows.mode) << ": " << arrows.upperArrow << " above, " << arrows.lowerArrow << " below";
}

class Arrows : public MainWindowTest, public ::testing::WithParamInterface<ArrowCase> {};

// The open area's arrow points back, towards the clock.
TEST_P(Arrows, ShowWhichAreaIsOpen) {
    const ArrowCase arrows = GetParam();
    showPanel(*state, arrows.mode);
    runTick(*state);
    auto other = [](const char* path) {
        return std::string(path) == "img/h_arrow.gif" ? "img/h_arrow_left.gif" : "img/h_arrow.gif";
    };
    EXPECT_TRUE(showsPicture(state->window.screen, arrows.upperArrow, 458, 120));
    EXPECT_FALSE(showsPicture(state->window.screen, other(arrows.upperArrow), 458, 120));
    EXPECT_TRUE(showsPicture(state->window.screen, arrows.lowerArrow, 458, 360));
    EXPECT_FALSE(showsPicture(state->window.screen, other(arrows.lowerArrow), 458, 360));
    // Both pictures stay loaded, whichever the arrows show.
    EXPECT_TRUE(state->window.arrowClosedImage && state->window.arrowOpenImage);
}

INSTANTIATE_TEST_SUITE_P(
    EveryPanel, Arrows,
    ::testing::Values(ArrowCase{PanelMode::Collapsed, "img/h_arrow.gif", "img/h_arrow.gif"},
                      ArrowCase{PanelMode::Settings, "img/h_arrow.gif", "img/h_arrow_left.gif"},
                      ArrowCase{PanelMode::City, "img/h_arrow_left.gif", "img/h_arrow.gif"}),
    [](const auto& info) { return panelName(info.param.mode); });

// Every picture of the window is loaded before its first frame: one missing then stops the clock
// naming it; one taken away while the clock runs changes nothing, since none is read again.
TEST(MissingPicture, StopsTheClockBeforeItsFirstFrameAndNeverAfter) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    namespace fs = std::filesystem;
    ScopedWorkDir work;
    // A copy of the pictures of the test's own, so that one can be taken away.
    fs::remove(work.dir / "img");
    fs::copy(work.previous / "img", work.dir / "img", fs::copy_options::recursive);
    fs::copy_file("img/h_arrow_left.gif", "kept_arrow.gif");

    auto state = startHeadless(onAPlainDay(14, 10, 5));
    runTick(*state);
    fs::remove("img/h_arrow_left.gif");
    showPanel(*state, PanelMode::Settings);
    runTick(*state);
    EXPECT_TRUE(showsPicture(state->window.screen, "kept_arrow.gif", 458, 360));
    shutDown(*state);

    EXPECT_EXIT(startHeadless(onAPlainDay(14, 10, 5)), ::testing::ExitedWithCode(1),
                "^Impossible de charger l'image \"img/h_arrow_left\\.gif\" : .+\n$");
}

TEST_F(MainWindowTest, EditFrameSurroundsTheValueBoxOnlyWhileEditing) {
    auto framePixels = [&] {
        std::set<std::pair<int, int>> found;
        for (int y = 130; y < 185; ++y) {
            for (int x = 300; x < 445; ++x) {
                if (screenAt(x, y) == kFrameRed) {
                    found.insert({x, y});
                }
            }
        }
        return found;
    };
    std::set<std::pair<int, int>> bars;
    auto bar = [&](int x0, int x1, int y0, int y1) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                bars.insert({x, y});
            }
        }
    };
    bar(320, 322, 143, 170);
    bar(420, 422, 143, 170);
    bar(320, 419, 143, 145);
    bar(320, 419, 168, 170);

    runTick(*state);
    EXPECT_TRUE(framePixels().empty());

    clickAt(*state, 350, 150);
    runTick(*state);
    EXPECT_EQ(framePixels(), bars);
    EXPECT_EQ(screenAt(400, 160), kPureWhite) << "the box is white while editing";

    clickAt(*state, 200, 400);
    runTick(*state);
    EXPECT_TRUE(framePixels().empty());
}

TEST_F(MainWindowTest, DateLineIsFrenchInTheDateColour) {
    runTick(*state);
    EXPECT_EQ(state->window.dateText, "mercredi 16 décembre 2026 - 14:10:05");
    ASSERT_TRUE(state->window.dateImage);
    int coloured = 0;
    for (int y = 90; y < 90 + state->window.dateImage->h; ++y) {
        for (int x = 40; x < 40 + state->window.dateImage->w; ++x) {
            coloured += screenAt(x, y) == kDateColour;
        }
    }
    EXPECT_GT(coloured, 50);

    stepTestClock(state->clock, 1000);
    runTick(*state);
    EXPECT_EQ(state->window.dateText, "mercredi 16 décembre 2026 - 14:10:06");

    // Whatever the machine's locale; the day keeps its two digits.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    std::setlocale(LC_ALL, "C");
    setTestClock(state->clock, localInstant(2026, 8, 2, 9, 5, 0));
    runTick(*state);
    EXPECT_EQ(state->window.dateText, "dimanche 02 août 2026 - 09:05:00");
    std::setlocale(LC_ALL, saved.c_str());
}

// Dark pixels in the value box right of the caret's place: the value text.
int darkPixelsInValueArea(AppState& state) {
    int dark = 0;
    SDL_Surface* screen = state.window.screen;
    for (int y = 147; y < 168; ++y) {
        for (int x = 345; x < 420; ++x) {
            const Rgb c = rgbAt(screen, x, y);
            dark += c.r < 100 && c.g < 100 && c.b < 100;
        }
    }
    return dark;
}

TEST_F(MainWindowTest, AnEntryJustBegunShowsTheCaretAlone) {
    runTick(*state);
    ASSERT_FALSE(state->window.words.searchValue.empty());
    EXPECT_GT(darkPixelsInValueArea(*state), 20) << "the countdown is shown while idle";

    clickAt(*state, 350, 150);
    stepTestClock(state->clock, kBlinkPhaseMs);
    runTick(*state);
    EXPECT_TRUE(state->window.words.searchValue.empty());
    EXPECT_FALSE(state->window.searchRow.valueText);
    ASSERT_TRUE(state->window.caretImage);
    EXPECT_EQ(state->input.caretText, "|");
    EXPECT_EQ(darkPixelsInValueArea(*state), 0);
    int caret = 0;
    for (int y = 147; y < 168; ++y) {
        for (int x = 326; x < 340; ++x) {
            caret += screenAt(x, y) == Rgb{0, 0, 0};
        }
    }
    EXPECT_GT(caret, 5) << "the caret bar is drawn at 330";
}

// The window's pixels inside and around the search box, read once.
struct BoxPixels {
    static constexpr int kLeft = 300, kTop = 130, kRight = 445, kBottom = 185;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>((y - kTop) * (kRight - kLeft) + x - kLeft)]; }
};

BoxPixels readBox(SDL_Surface* screen) {
    BoxPixels box;
    for (int y = BoxPixels::kTop; y < BoxPixels::kBottom; ++y) {
        for (int x = BoxPixels::kLeft; x < BoxPixels::kRight; ++x) {
            box.pixels.push_back(rgbAt(screen, x, y));
        }
    }
    return box;
}

// Typed one key at a time, the entry holds 1, 3, 4, 6, 7, 8 and 9 characters (the colons come by
// themselves). The caret, told from the text by the Tick that hides it, stands right after the
// typed digits and inside the white box, clear of the red frame: x 323 to 419, y 146 to 167.
TEST_F(MainWindowTest, TheCaretFollowsTheTypedTextInsideTheBox) {
    clickAt(*state, 350, 150);
    const std::string keys = "0123456";
    for (std::size_t typed = 0; typed < keys.size(); ++typed) {
        SDL_keysym key{};
        key.sym = static_cast<SDLKey>(keys[typed]);
        state->event = SDL_Event{};
        state->event.type = SDL_KEYDOWN;
        state->event.key.keysym = key;
        dispatchEvent(*state);
        const std::string text = state->input.typedText;
        SCOPED_TRACE(text);

        // Two steps within one second, so that only the caret differs between their frames.
        stepTestClock(state->clock, 1000 - clockNowMs(state->clock) % 1000);
        runTick(*state);
        const bool firstShows = state->input.caretText == "|";
        const BoxPixels first = readBox(state->window.screen);
        stepTestClock(state->clock, kBlinkPhaseMs);
        runTick(*state);
        ASSERT_NE(state->input.caretText == "|", firstShows) << "the caret blinks";
        const BoxPixels second = readBox(state->window.screen);
        const BoxPixels& shown = firstShows ? first : second;
        const BoxPixels& hidden = firstShows ? second : first;

        int caretLeft = 1000, caretRight = -1, caretPixels = 0, textRight = -1, outside = 0;
        for (int y = BoxPixels::kTop; y < BoxPixels::kBottom; ++y) {
            for (int x = BoxPixels::kLeft; x < BoxPixels::kRight; ++x) {
                const Rgb withCaret = shown.at(x, y);
                const Rgb without = hidden.at(x, y);
                if (withCaret != without) {
                    ++caretPixels;
                    caretLeft = std::min(caretLeft, x);
                    caretRight = std::max(caretRight, x);
                    outside += x < 323 || x > 419 || y < 146 || y > 167;
                }
                if (without.r < 128 && without.g < 128 && without.b < 128 && x >= 323 && x <= 419 &&
                    y >= 146 && y <= 167) {
                    textRight = std::max(textRight, x);
                }
            }
        }
        EXPECT_GT(caretPixels, 10) << "the caret shows";
        EXPECT_EQ(outside, 0) << "caret pixels outside the box, x " << caretLeft << " to " << caretRight;
        ASSERT_GT(textRight, 330) << "the typed text shows";
        if (text.size() < 9) {
            EXPECT_GT(caretLeft, textRight) << "the caret stands after the text";
            EXPECT_LE(caretLeft - textRight, 10) << "and right after it, within a character's width";
        } else {
            // Nine characters fill the box: the caret keeps inside, over the last one.
            EXPECT_GE(caretRight, textRight - 8);
        }
    }
    EXPECT_EQ(state->input.typedText, "01:23:456");
}

TEST(CreditLines, EachFitsLeftOfTheSeparators) {
    ASSERT_EQ(TTF_Init(), 0);
    {
        FontSet fonts;
        openFontSet(fonts);
        for (const CreditLine& line : kCreditLines) {
            int w = 0, h = 0;
            ASSERT_EQ(TTF_SizeUTF8(fonts.creditFont.get(), line.text, &w, &h), 0);
            EXPECT_LE(line.pos.x + w, kCreditRightEdge) << line.text;
        }
        closeFontSet(fonts);
    }
    TTF_Quit();
}

TEST_F(MainWindowTest, CreditLinesAreDrawnInWhite) {
    runTick(*state);
    for (const CreditLine& line : kCreditLines) {
        int white = 0;
        for (int y = line.pos.y; y < line.pos.y + 15; ++y) {
            for (int x = line.pos.x; x < kCreditRightEdge; ++x) {
                white += screenAt(x, y) == kPureWhite;
            }
        }
        EXPECT_GT(white, 30) << line.text;
    }
}

// A picture missing in the middle of the run costs the frame that picture: the clock goes on and
// says it once, not four times a second.
TEST_F(MainWindowTest, APictureMissingMidRunIsSaidOnceAndTheClockGoesOn) {
    runTick(*state);
    state->window.resetButton.reset();
    testing::internal::CaptureStderr();
    for (int tick = 0; tick < 8; ++tick) {
        stepTestClock(state->clock, 250);
        runTick(*state);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("Erreur de blit : ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(state->running);
    EXPECT_EQ(state->window.words.searchValue, "01:59:58") << "the countdown went on";
}

}  // namespace
