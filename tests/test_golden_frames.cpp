// Whole frames of the window, compared byte for byte with the reference images in tests/golden/.
// A change that must alter pixels regenerates only the frames it alters:
//   GLOAMWATCH_WRITE_GOLDEN=1 build/gloamwatch_tests --gtest_filter='GoldenFrames*NAME*'
// and says so in its commit.
#include "app/main_loop.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

Image captureScreen(SDL_Surface* screen) {
    Image image;
    image.width = screen->w;
    image.height = screen->h;
    image.rgb.reserve(static_cast<std::size_t>(screen->w) * screen->h * 3);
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

bool writePng(const fs::path& path, const Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr) != 0;
}

struct Situation {
    const char* name;
    time_t at;
    std::function<void(AppState&)> prepare;  // after start-up, before the Tick that is captured
};

void PrintTo(const Situation& situation, std::ostream* out) {
    *out << situation.name;
}

void openPanel(AppState& state, PanelMode mode) {
    showPanel(state, mode);
}

void useSampleTown(const fs::path& repository) {
    fs::copy_file(repository / "tools/sample/city_fr.xml", "data/city_fr.xml");
}

void press(AppState& state, int x, int y) {
    clickAt(state, x, y);
}

void typeKey(AppState& state, SDLKey sym) {
    state.event = SDL_Event{};
    state.event.type = SDL_KEYDOWN;
    state.event.key.keysym.sym = sym;
    dispatchEvent(state);
}

const fs::path kRepository = fs::current_path();

std::vector<Situation> situations() {
    const fs::path repo = kRepository;
    return {
        {"collapsed", onAPlainDay(14, 10, 5), [](AppState&) {}},
        {"spare", onAPlainDay(14, 10, 5), [](AppState& s) { openPanel(s, PanelMode::Spare); }},
        {"city_sample_town", onAPlainDay(14, 10, 5),
         [repo](AppState& s) {
             useSampleTown(repo);
             openPanel(s, PanelMode::City);
         }},
        {"city_no_feed", onAPlainDay(14, 10, 5), [](AppState& s) { openPanel(s, PanelMode::City); }},
        {"editing", onAPlainDay(14, 10, 5),
         [](AppState& s) {
             press(s, 350, 150);
             typeKey(s, SDLK_0);
             typeKey(s, SDLK_1);
             typeKey(s, SDLK_3);
         }},
        {"night", onAPlainDay(21, 5, 30), [](AppState&) {}},
        {"attack_first_word", onAPlainDay(0, 10, 0), [](AppState&) {}},
        {"attack_second_word", onAPlainDay(0, 10, 0),
         [](AppState& s) {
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
             s.city.refreshFailure = "serveur injoignable, vérifiez votre connexion puis réessayez";
         }},
        {"failed_refresh_no_feed", onAPlainDay(14, 10, 5),
         [](AppState& s) {
             openPanel(s, PanelMode::City);
             s.city.refreshFailure = "le serveur ne répond pas, réessayez plus tard";
         }},
        // Reasons too long for one line go on below it.
        {"failed_refresh_attack_over_town", onAPlainDay(0, 12, 0),
         [repo](AppState& s) {
             useSampleTown(repo);
             openPanel(s, PanelMode::City);
             s.city.refreshFailure = "La horde attaque : les données reviendront après 00:40.";
         }},
        {"failed_refresh_refused_key_no_feed", onAPlainDay(14, 10, 5),
         [](AppState& s) {
             openPanel(s, PanelMode::City);
             s.city.refreshFailure = "Clé refusée par le serveur : vérifiez data/apikey_fr.txt.";
         }},
        {"city_feed_error_attack", onAPlainDay(0, 12, 0),
         [repo](AppState& s) {
             fs::copy_file(repo / "tests/fixtures/city/horde_attacking.xml", "data/city_fr.xml");
             openPanel(s, PanelMode::City);
         }},
    };
}

class GoldenFrames : public ::testing::TestWithParam<Situation> {};

TEST_P(GoldenFrames, FrameIsByteIdenticalToItsReference) {
    const Situation& situation = GetParam();
    const fs::path reference = kRepository / "tests/golden" / (std::string(situation.name) + ".png");
    ScopedWorkDir work;
    auto state = startHeadless(situation.at);
    situation.prepare(*state);
    stepTestClock(state->clock, 250);
    runTick(*state);
    const Image frame = captureScreen(state->window.screen);
    shutDown(*state);

    if (std::getenv("GLOAMWATCH_WRITE_GOLDEN") != nullptr) {
        ASSERT_TRUE(writePng(reference, frame)) << reference;
        GTEST_SKIP() << "wrote " << reference;
    }
    Image expected;
    ASSERT_TRUE(readPng(reference, expected)) << "no reference image at " << reference;
    ASSERT_EQ(frame.width, expected.width);
    ASSERT_EQ(frame.height, expected.height);
    std::size_t differing = 0;
    std::size_t first = frame.rgb.size();
    for (std::size_t i = 0; i < frame.rgb.size(); i += 3) {
        if (frame.rgb[i] != expected.rgb[i] || frame.rgb[i + 1] != expected.rgb[i + 1] ||
            frame.rgb[i + 2] != expected.rgb[i + 2]) {
            first = std::min(first, i);
            ++differing;
        }
    }
    if (differing > 0) {
        const fs::path actual = kRepository / "build" / (std::string("golden-actual-") + situation.name + ".png");
        writePng(actual, frame);
        const std::size_t pixel = first / 3;
        FAIL() << differing << " pixels differ from " << reference << ", the first at ("
               << pixel % frame.width << ", " << pixel / frame.width << "); this frame: " << actual;
    }
}

INSTANTIATE_TEST_SUITE_P(, GoldenFrames, ::testing::ValuesIn(situations()),
                         [](const ::testing::TestParamInfo<Situation>& info) { return info.param.name; });

}  // namespace
