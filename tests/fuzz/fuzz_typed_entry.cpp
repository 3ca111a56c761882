// Any sequence of keys typed into the search value box of a clock started headless. Each input
// is two bytes per key symbol; keys that end the entry are followed by a new press in the box, as
// a player would start again. Runs from the repository root.
#include "app/main_loop.h"
#include "clock/countdowns.h"
#include "clock/time_of_day.h"
#include "test_support.h"
#include "ui/input.h"
#include "ui/main_window.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// A press well inside the value box (320 < x < 420, 146 < y < 168).
constexpr int kBoxX = 370;
constexpr int kBoxY = 157;

// The caret stands right after the value text, at x 330 for an empty entry, and never leaves the
// value box (320 to 419).
constexpr int kLeftmostCaret = 330;
constexpr int kBoxRightEdge = 420;

// An applied entry is now plus fields of at most two characters each: -9 to 99.
constexpr int64_t kShortestApplied = -(9 * 3600 + 9 * 60 + 9);
constexpr int64_t kLongestApplied = 99 * 3600 + 99 * 60 + 99;

struct Fixture {
    std::unique_ptr<AppState> state = startHeadless(onAPlainDay(14, 10, 5));
};

Fixture* fixture = nullptr;

[[noreturn]] void broken(const AppState& state, const std::string& what) {
    std::fprintf(stderr, "typed entry: %s (text \"%s\", caret x %d, target now%+lld)\n", what.c_str(),
                 state.input.typedText.c_str(), state.window.caretPos.x,
                 static_cast<long long>(state.clockState.searchTarget - state.now));
    std::abort();
}

void checkEntry(const AppState& state) {
    const std::string& text = state.input.typedText;
    if (text.size() > 9) {
        broken(state, "more than nine characters");
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] < 0x20 || text[i] > 0x7E) {
            broken(state, "a character that is not printable ASCII at " + std::to_string(i));
        }
    }
    for (std::size_t colon : {std::size_t{2}, std::size_t{5}}) {
        if (text.size() > colon && text[colon] != ':') {
            broken(state, "no colon at " + std::to_string(colon));
        }
    }
}

// Once the value and the caret are rendered.
void checkCaret(const AppState& state) {
    const SDL_Surface* caret = state.window.caretImage.get();
    if (caret == nullptr) {
        broken(state, "no caret image");
    }
    if (state.window.caretPos.x < kLeftmostCaret || state.window.caretPos.x + caret->w > kBoxRightEdge) {
        broken(state, "caret out of the box");
    }
}

// HH:MM:SS, the hours with a third digit from 100 h on: 99:99:99 typed is 100:40:39.
void checkCountdown(const AppState& state) {
    const int64_t remaining = state.clockState.searchTarget - state.now;
    if (remaining <= 0 || remaining > kLongestApplied) {
        broken(state, "a countdown of " + std::to_string(remaining) + " s");
    }
    const std::string& text = state.window.words.searchValue;
    const std::size_t hourDigits = text.size() - 6;
    bool shaped = (text.size() == 8 || text.size() == 9) && text[hourDigits] == ':' &&
                  text[hourDigits + 3] == ':';
    for (std::size_t i = 0; shaped && i < text.size(); ++i) {
        shaped = i == hourDigits || i == hourDigits + 3 || (text[i] >= '0' && text[i] <= '9');
    }
    if (!shaped) {
        broken(state, "the countdown shows \"" + text + "\"");
    }
}

void typeKey(AppState& state, SDLKey sym) {
    state.event = SDL_Event{};
    state.event.type = SDL_KEYDOWN;
    state.event.key.keysym.sym = sym;
    dispatchEvent(state);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!std::filesystem::exists("polices/digital_7.ttf")) {
        std::fprintf(stderr, "fuzz_typed_entry runs from the repository root\n");
        std::exit(1);
    }
    fixture = new Fixture;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AppState& state = *fixture->state;
    for (size_t i = 0; i + 1 < size; i += 2) {
        if (!state.input.editMode) {
            clickAt(state, kBoxX, kBoxY);
            if (!state.input.editMode) {
                broken(state, "a press in the box does not start an entry");
            }
        }
        // SDL hands over key symbols below SDLK_LAST; nine bits hold every value the type has.
        const auto sym = static_cast<SDLKey>((data[i] | data[i + 1] << 8) & 0x1FF);
        const time_t targetBefore = state.clockState.searchTarget;
        const TimeOfDay typed = parseTimeOfDay(state.input.typedText, ":");
        // Only an entry the box can arm exactly as it shows is applied; any other is refused.
        const bool longEnough = typedTimeUsable(state.input.typedText);
        typeKey(state, sym);

        if (state.input.editMode) {
            if (state.clockState.searchTarget != targetBefore) {
                broken(state, "the target moved while typing");
            }
        } else {
            const int64_t applied = state.clockState.searchTarget - state.now;
            const bool returned = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
            if (!state.input.typedText.empty() || state.input.caretText != " ") {
                broken(state, "an ended entry left text or caret behind");
            }
            if (returned && longEnough) {
                const int64_t expected = int64_t{3600} * typed.hours + int64_t{60} * typed.minutes +
                                         static_cast<int64_t>(typed.seconds);
                if (applied != expected || applied < kShortestApplied || applied > kLongestApplied) {
                    broken(state, "the typed time applied as now" + std::to_string(applied));
                }
                // The next Tick counts down to it, or starts over from a time already past.
                updateClock(state.clockState, state.now, state.input.options[Option::Fouineur],
                            state.input.options[Option::Piston]);
                renderClockRows(state.window, state.fonts, state.clockState, state.input, 1);
                checkCountdown(state);
            } else if (state.clockState.searchTarget != targetBefore) {
                broken(state, "an entry that was not applied moved the target");
            }
        }
        checkEntry(state);
        // The Tick's share: the caret blinks (a step per key) and the typed text is rendered.
        if (state.input.editMode) {
            blinkCaret(state.input, ++state.lastPhase);
        }
        renderClockRows(state.window, state.fonts, state.clockState, state.input, 1);
        if (state.input.editMode) {
            checkCaret(state);
        }
    }
    if (state.input.editMode) {
        const time_t targetBefore = state.clockState.searchTarget;
        typeKey(state, SDLK_ESCAPE);
        if (state.input.editMode || state.clockState.searchTarget != targetBefore || !state.input.typedText.empty()) {
            broken(state, "Escape did not drop the entry");
        }
    }
    return 0;
}
