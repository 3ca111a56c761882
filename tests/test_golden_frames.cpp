// Whole frames of the window, compared byte for byte with the reference images in tests/golden/.
// A change that must alter pixels regenerates only the frames it alters:
//   GLOAMWATCH_WRITE_GOLDEN=1 build/gloamwatch_tests --gtest_filter='GoldenFrames*NAME*'
// and says so in its commit.
#include "app/frame.h"
#include "app/main_loop.h"
#include "test_support.h"

#include "ui/layout.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A refresh whose answer was a feed carrying the server's error code.
RefreshOutcome serverSaid(const char* code) {
    RefreshOutcome outcome;
    // Only result and serverCode are set; every other field keeps its default.
    outcome.result = RefreshResult::ServerError;
    outcome.serverCode = code;
    return outcome;
}

// Pixels packed three bytes each, row after row with no padding: the layout PNG_FORMAT_RGB uses
// with a row stride of 0.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

// Rows are located through pitch, which skips any padding; each pixel is read as a Uint32 and
// turned into r, g, b through the screen's format, alpha dropped. A 2x1 screen gives 6 bytes.
Image captureScreen(SDL_Surface* screen) {
    Image image;
    image.width = screen->w;
    image.height = screen->h;
    image.rgb.reserve(static_cast<std::size_t>(screen->w) * screen->h * 3);
    // The surface is locked around the pixel reads and unlocked before returning.
    SDL_LockSurface(screen);
    for (int y = 0; y < screen->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(screen->pixels) +
                                                          y * screen->pitch);
        for (int x = 0; x < screen->w; ++x) {
            Uint8 r, g, b;
            SDL_GetRGB(row[x], screen->format, &r, &g, &b);
            image.rgb.insert(image.rgb.end(), {r, g, b});
        }
    }
    SDL_UnlockSurface(screen);
    return image;
}

// libpng's simplified API: begin reads the header, then setting format to RGB makes finish convert
// to 3 bytes per pixel, and PNG_IMAGE_SIZE gives width × height × 3 for that format. width and
// height are set even if finish then fails.
bool readPng(const fs::path& path, Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        return false;
    }
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.assign(PNG_IMAGE_SIZE(png), 0);
    const bool read = png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return read;
}

// Writes the rgb bytes as an 8-bit RGB PNG with packed rows; returns libpng's success.
bool writePng(const fs::path& path, const Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr) != 0;
}

// Taken once at static initialisation, so the reference, sample, fixture and build paths stay put
// whatever the working directory is later.
const fs::path kRepository = fs::current_path();

// Byte for byte; otherwise the frame is kept as build/NAME.png and the test fails with where.
void expectSameFrame(const Image& frame, const Image& expected, const std::string& what, const std::string& name) {
    // Steps through the pixels three bytes at a time, counting those that differ and keeping the
    // lowest differing offset. The first is turned into x and y: at width 400, offset 3615 is
    // pixel 1205, reported as (5, 3). expected is indexed by frame's offsets, so callers check the
    // sizes first.
    std::size_t differing = 0;
    std::size_t first = frame.rgb.size();
    for (std::size_t i = 0; i < frame.rgb.size(); i += 3) {
        if (!std::equal(&frame.rgb[i], &frame.rgb[i] + 3, &expected.rgb[i])) {
            first = std::min(first, i);
            ++differing;
        }
    }
    if (differing > 0) {
        // The differing frame goes under build/ so it can be set beside the reference.
        const fs::path actual = kRepository / "build" / (name + ".png");
        writePng(actual, frame);
        const std::size_t pixel = first / 3;
        ADD_FAILURE() << differing << " pixels differ from " << what << ", the first at (" << pixel % frame.width
                      << ", " << pixel / frame.width << "); this frame: " << actual;
    }
}

// name is both the test's name and its reference file's stem; at is the instant the headless start
// begins from.
struct Situation {
    const char* name;
    time_t at;
    std::function<void(AppState&)> prepare;  // after start-up, before the Tick that is captured
};

// Lets gtest print a Situation by its name in test names and failures rather than as bytes.
void PrintTo(const Situation& situation, std::ostream* out) {
    *out << situation.name;
}

void openPanel(AppState& state, PanelMode mode) {
    showPanel(state, mode);
}

void useSampleTown(const fs::path& repository) {
    // The target is relative to the working directory at the call; copy_file with default options
    // throws if a feed is already there.
    fs::copy_file(repository / "tools/sample/city_fr.xml", "data/city_fr.xml");
}

// As with a key in the player's folder: a refresh that failed had one to send. (No file is written:
// one would start a real refresh at the next Tick.)
void withKey(AppState& state) {
    state.city.keySet = true;
}

// The settings page as a player left it: a key and a pseudo saved, the server left to its default.
// (The values are given to the page, not written: a key file would start a real refresh.)
void openSettingsPage(AppState& state) {
    // saved is indexed by the PlayerField enumerator converted to a position.
    usePlayerFolder(state, "data", "");
    state.settingsPage.saved[static_cast<std::size_t>(PlayerField::ExternalId)] = "a1b2c3d4e5f6a7b8";
    state.settingsPage.saved[static_cast<std::size_t>(PlayerField::Pseudo)] = "Zoé";
    openPanel(state, PanelMode::Settings);
}

void press(AppState& state, int x, int y) {
    clickAt(state, x, y);
}

void typeKey(AppState& state, SDLKey sym) {
    // A zeroed event, so nothing of an earlier event is left in it; only type and sym are set
    // before dispatch.
    state.event = SDL_Event{};
    state.event.type = SDL_KEYDOWN;
    state.event.key.keysym.sym = sym;
    dispatchEvent(state);
}


std::vector<Situation> situations() {
    const fs::path repo = kRepository;
    // repo is a copy so the lambdas that capture it hold their own path.
    return {
        {"collapsed", onAPlainDay(14, 10, 5), [](AppState&) {}},
        {"settings_page", onAPlainDay(14, 10, 5), [](AppState& s) { openSettingsPage(s); }},
        // A value with a blank inside, refused with its reason while the field stays open.
        {"settings_page_refused", onAPlainDay(14, 10, 5),
         [](AppState& s) {
             openSettingsPage(s);
             // The press lands 10 pixels inside the AppKey field's box; the field's text is then
             // set directly and Return submits it.
             const SDL_Rect box = fieldBoxOfRow(static_cast<std::size_t>(PlayerField::AppKey));
             press(s, box.x + 10, box.y + 10);
             s.input.fieldText = "abcd efgh";
             typeKey(s, SDLK_RETURN);
         }},
        {"city_sample_town", onAPlainDay(14, 10, 5),
         [repo](AppState& s) {
             useSampleTown(repo);
             openPanel(s, PanelMode::City);
         }},
        {"city_no_feed", onAPlainDay(14, 10, 5), [](AppState& s) { openPanel(s, PanelMode::City); }},
        {"editing", onAPlainDay(14, 10, 5),
         [](AppState& s) {
             // Three digits into the entry begun by the press at (350, 150).
             press(s, 350, 150);
             typeKey(s, SDLK_0);
             typeKey(s, SDLK_1);
             typeKey(s, SDLK_3);
         }},
        {"night", onAPlainDay(21, 5, 30), [](AppState&) {}},
        {"attack_first_word", onAPlainDay(0, 10, 0), [](AppState&) {}},
        {"attack_second_word", onAPlainDay(0, 10, 0),
         [](AppState& s) {
             // Four quarter-second steps, each with a Tick, put the clock one second on before the
             // captured Tick adds another 250 ms.
             for (int i = 0; i < 4; ++i) {
                 stepTestClock(s.clock, 250);
                 runTick(s);
             }
         }},
        {"daybreak", onAPlainDay(5, 30, 0), [](AppState&) {}},
        {"both_lamps_lit", onAPlainDay(14, 10, 5),
         [](AppState& s) {
             press(s, 20, 310);
             press(s, 20, 330);
         }},
        {"failed_refresh_over_town", onAPlainDay(14, 10, 5),
         [repo](AppState& s) {
             useSampleTown(repo);
             openPanel(s, PanelMode::City);
             // The failure is set after the panel opens with the sample town, so the frame shows
             // both.
             s.city.lastRefresh.outcome.result = RefreshResult::Unreachable;
         }},
        {"failed_refresh_no_feed", onAPlainDay(14, 10, 5),
         [](AppState& s) {
             // A key is marked as set first, so the failed refresh shown is one that had a key to
             // send.
             withKey(s);
             openPanel(s, PanelMode::City);
             s.city.lastRefresh.outcome.result = RefreshResult::TimedOut;
         }},
        // Reasons too long for one line go on below it.
        {"failed_refresh_attack_over_town", onAPlainDay(0, 12, 0),
         [repo](AppState& s) {
             useSampleTown(repo);
             openPanel(s, PanelMode::City);
             s.city.lastRefresh.outcome = serverSaid("horde_attacking");
         }},
        {"failed_refresh_refused_key_no_feed", onAPlainDay(14, 10, 5),
         [](AppState& s) {
             withKey(s);
             openPanel(s, PanelMode::City);
             s.city.lastRefresh.outcome = serverSaid("invalid_keys");
         }},
        {"city_feed_error_attack", onAPlainDay(0, 12, 0),
         [repo](AppState& s) {
             // A fixture feed takes the town's place at the feed path.
             fs::copy_file(repo / "tests/fixtures/city/horde_attacking.xml", "data/city_fr.xml");
             openPanel(s, PanelMode::City);
         }},
    };
}

class GoldenFrames : public ::testing::TestWithParam<Situation> {};

TEST_P(GoldenFrames, FrameIsByteIdenticalToItsReference) {
    // Order matters: the work folder first, then start-up at the situation's instant, prepare, a
    // completed feed reading, then one quarter-second step and the Tick captured. shutDown comes
    // before any comparison, so a failed assertion below cannot skip it.
    const Situation& situation = GetParam();
    const fs::path reference = kRepository / "tests/golden" / (std::string(situation.name) + ".png");
    ScopedWorkDir work;
    auto state = startHeadless(situation.at);
    situation.prepare(*state);
    ASSERT_TRUE(awaitFeedReading(*state));
    stepTestClock(state->clock, 250);
    runTick(*state);
    const Image frame = captureScreen(state->window.screen);
    shutDown(*state);

    // With the variable set, the frame becomes the reference and the test is skipped without
    // comparing.
    if (std::getenv("GLOAMWATCH_WRITE_GOLDEN") != nullptr) {
        ASSERT_TRUE(writePng(reference, frame)) << reference;
        GTEST_SKIP() << "wrote " << reference;
    }
    Image expected;
    ASSERT_TRUE(readPng(reference, expected)) << "no reference image at " << reference;
    // Sizes are asserted first because expectSameFrame indexes expected at frame's offsets.
    ASSERT_EQ(frame.width, expected.width);
    ASSERT_EQ(frame.height, expected.height);
    expectSameFrame(frame, expected, reference.string(), std::string("golden-actual-") + situation.name);
}

// Each test is named by its situation's name, which holds only letters and underscores.
INSTANTIATE_TEST_SUITE_P(, GoldenFrames, ::testing::ValuesIn(situations()),
                         [](const ::testing::TestParamInfo<Situation>& info) { return info.param.name; });

// Each kind of change the loop paints by boxes: the frame it leaves must be, byte for byte, the one
// the whole window painted from the ground up gives for the same state.
struct Change {
    const char* name;
    time_t at;
    // before shapes the first Tick's frame; change happens between it and the Tick that is
    // compared.
    std::function<void(AppState&)> before;  // the state the first, whole, frame shows
    std::function<void(AppState&)> change;  // what happens before the Tick that paints by boxes
};

// One second of test clock; quarter below advances 250 ms.
void second(AppState& s) {
    stepTestClock(s.clock, 1000);
}

void quarter(AppState& s) {
    stepTestClock(s.clock, 250);
}

void writeTown(const std::string& name, int water) {
    // The feed is written to a side file and renamed over data/city_fr.xml, so the feed path never
    // holds a half-written file. name and water go in as given, unescaped.
    std::ofstream("data/city_fr.xml.new", std::ios::binary)
        << "<hordes><headers><game days=\"3\" datetime=\"2026-12-16 14:00:00\"/></headers><data><city city=\""
        << name << "\" door=\"0\" water=\"" << water << "\"/><citizens><citizen name=\"Zoé\" out=\"1\"/>"
        << "</citizens></data></hordes>";
    fs::rename("data/city_fr.xml.new", "data/city_fr.xml");
}

std::vector<Change> changes() {
    const fs::path repo = kRepository;
    // Shared preparations: the sample town in the city panel, nothing at all, and an entry of two
    // digits only.
    auto city = [repo](AppState& s) {
        useSampleTown(repo);
        openPanel(s, PanelMode::City);
    };
    auto nothing = [](AppState&) {};
    auto typedTooShort = [](AppState& s) {
        press(s, 350, 150);
        typeKey(s, SDLK_0);
        typeKey(s, SDLK_1);
    };
    return {
        {"a_second", onAPlainDay(14, 10, 5), nothing, second},
        {"a_second_with_the_panel", onAPlainDay(14, 10, 5), city, second},
        {"entry_begun", onAPlainDay(14, 10, 5), nothing, [](AppState& s) { press(s, 350, 150); }},
        {"caret_blinks", onAPlainDay(14, 10, 5), [](AppState& s) { press(s, 350, 150); }, quarter},
        {"key_typed", onAPlainDay(14, 10, 5), [](AppState& s) { press(s, 350, 150); },
         [](AppState& s) {
             typeKey(s, SDLK_1);
             typeKey(s, SDLK_2);
             typeKey(s, SDLK_3);
         }},
        {"entry_applied", onAPlainDay(14, 10, 5),
         [](AppState& s) {
             press(s, 350, 150);
             // Six digits, the entry an Input test expects to show as 01:30:00.
             for (SDLKey key : {SDLK_0, SDLK_1, SDLK_3, SDLK_0, SDLK_0, SDLK_0}) {
                 typeKey(s, key);
             }
         },
         [](AppState& s) { typeKey(s, SDLK_RETURN); }},
        {"lamp_lit", onAPlainDay(14, 10, 5), nothing, [](AppState& s) { press(s, 20, 330); }},
        {"label_pressed", onAPlainDay(14, 10, 5), nothing,
         [](AppState& s) { press(s, optionLabelOfRow(1).x + 10, optionLabelOfRow(1).y + 8); }},
        {"entry_refused", onAPlainDay(14, 10, 5), typedTooShort, [](AppState& s) { typeKey(s, SDLK_RETURN); }},
        {"refusal_over", onAPlainDay(14, 10, 5),
         [typedTooShort](AppState& s) {
             // The refused entry is already shown; the change lets 2000 ms pass, the two seconds
             // the Input tests see the refusal last.
             typedTooShort(s);
             typeKey(s, SDLK_RETURN);
         },
         [](AppState& s) { stepTestClock(s.clock, 2000); }},
        {"note_shown", onAPlainDay(14, 10, 5), nothing, [](AppState& s) { s.sounds.silenceUntold = true; }},
        {"note_over", onAPlainDay(14, 10, 5), [](AppState& s) { s.notifier.unavailableUntold = true; },
         [](AppState& s) { stepTestClock(s.clock, 301 * 1000); }},
        {"attack_word_turns", onAPlainDay(0, 10, 0), nothing, second},
        {"attack_begins", onAPlainDay(23, 59, 59), nothing, second},
        {"nightfall", onAPlainDay(18, 59, 59), nothing, second},
        {"daybreak", onAPlainDay(6, 59, 59), nothing, second},
        {"new_town", onAPlainDay(14, 10, 5), city,
         [](AppState& s) {
             // The new town is written, then its reading is awaited so the next Tick paints it.
             writeTown("Ailleurs aux noms bien plus longs", 9);
             ASSERT_TRUE(awaitFeedReading(s));
         }},
        {"refresh_under_way", onAPlainDay(14, 10, 5), city, [](AppState& s) { s.city.refreshing = true; }},
        {"refresh_failed", onAPlainDay(14, 10, 5), city,
         [](AppState& s) { s.city.lastRefresh.outcome = serverSaid("invalid_keys"); }},
        {"feed_gone", onAPlainDay(14, 10, 5), city,
         [](AppState& s) {
             // The feed is removed, and the reading that finds it gone is awaited before the Tick.
             fs::remove("data/city_fr.xml");
             ASSERT_TRUE(awaitFeedReading(s));
         }},
    };
}

void PrintTo(const Change& change, std::ostream* out) {
    *out << change.name;
}

class PartialRepaint : public ::testing::TestWithParam<Change> {};

TEST_P(PartialRepaint, LeavesTheFrameAWholeRepaintGives) {
    // The first Tick paints the before state; its counters are kept and frame.whole must be false
    // after it. The change's Tick must paint more areas and present at least once more; its frame
    // is then compared with the one paintWhole gives from the same state.
    const Change& c = GetParam();
    ScopedWorkDir work;
    auto state = startHeadless(c.at);
    c.before(*state);
    ASSERT_TRUE(awaitFeedReading(*state));
    runTick(*state);
    const unsigned presents = state->frame.presents;
    const unsigned areas = state->frame.areasPainted;
    ASSERT_FALSE(state->frame.whole);

    c.change(*state);
    runTick(*state);
    EXPECT_GT(state->frame.areasPainted, areas) << "the change painted no area";
    EXPECT_GE(state->frame.presents, presents + 1);
    const Image partial = captureScreen(state->window.screen);
    // Both captures come before shutDown, the whole repaint after the partial one, so they see the
    // same state.
    paintWhole(*state);
    const Image whole = captureScreen(state->window.screen);
    shutDown(*state);

    ASSERT_EQ(partial.width, whole.width);
    expectSameFrame(partial, whole, "the whole repaint", std::string("partial-") + c.name);
}

// As for GoldenFrames, each test is named by its change.
INSTANTIATE_TEST_SUITE_P(, PartialRepaint, ::testing::ValuesIn(changes()),
                         [](const ::testing::TestParamInfo<Change>& info) { return info.param.name; });

}  // namespace
