// An alert on a machine with no sound device and no notification service: the window writes what
// rang, and its notes never say the alerts sound when nothing does.
#include "app/main_loop.h"
#include "app/player_notes.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The environment a test changes, given back as it was.
class EnvironmentKept {
public:
    void set(const char* name, const char* value) {
        keep(name);
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvironmentKept() {
        for (const auto& [name, value] : kept_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

private:
    void keep(const char* name) {
        const char* value = std::getenv(name);
        kept_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

// Seconds on the test clock, a Tick at each.
void runFor(AppState& state, int seconds) {
    for (int i = 0; i < seconds; ++i) {
        stepTestClock(state.clock, 1000);
        runTick(state);
    }
}

bool noteShown(const AppState& state) {
    return state.now < state.window.noteUntil && state.window.noteImages[0] != nullptr;
}

const std::string kUnheard =
    "Ni son ni notifications du bureau\u00a0: chaque alerte s'écrit ici, en bas de la fenêtre.";

TEST(AlertSeen, NeitherHeardNorNotifiedItIsWrittenInTheWindowForMoreThanAMinute) {
    ScopedWorkDir workDir;
    EnvironmentKept environment;
    environment.set("DBUS_SESSION_BUS_ADDRESS", nullptr);
    environment.set("XDG_RUNTIME_DIR", nullptr);
    environment.set("SDL_AUDIODRIVER", "no-such-driver");
    testing::internal::CaptureStderr();
    auto state = startHeadless(onAPlainDay(23, 29, 50));
    runTick(*state);
    EXPECT_TRUE(state->sounds.silent);
    EXPECT_EQ(state->window.noteText.rfind("Pas de son", 0), 0u) << state->window.noteText;

    runFor(*state, 10);  // 23:30:00 rings
    EXPECT_EQ(state->window.noteText, "23:30 — Rentrez en ville\u00a0! " + kUnheard)
        << "the alert, and why it is written here, said in the same pass";
    runFor(*state, 61);
    EXPECT_EQ(state->window.noteText.rfind("23:30 — Rentrez en ville\u00a0!", 0), 0u);
    EXPECT_TRUE(noteShown(*state)) << "a minute after, still shown";

    runFor(*state, 15 * 60 - 61);  // 23:45:00 rings, the missing bus already known
    EXPECT_EQ(state->window.noteText, "23:45 — Les portes se ferment\u00a0!");
    EXPECT_TRUE(noteShown(*state));
    shutDown(*state);
    testing::internal::GetCapturedStderr();
}

// Heard but not notified: the note says the alerts sound, and no alert is written. Not heard with
// the notifications switched off: written, the bus never asked.
TEST(AlertSeen, WrittenOnlyWhenNeitherHeardNorNotified) {
    ScopedWorkDir workDir;
    EnvironmentKept environment;
    environment.set("DBUS_SESSION_BUS_ADDRESS", nullptr);
    environment.set("XDG_RUNTIME_DIR", nullptr);
    testing::internal::CaptureStderr();
    {
        auto state = startHeadless(onAPlainDay(23, 29, 58));
        runFor(*state, 5);
        EXPECT_FALSE(state->sounds.silent);
        EXPECT_EQ(state->window.noteText, playerNoteText(PlayerNote::NoNotifications, state->settingsShown));
        EXPECT_NE(state->window.noteText.find("les alertes sonnent"), std::string::npos);
        runFor(*state, 60);
        EXPECT_EQ(state->window.noteText.find("Rentrez"), std::string::npos);
        shutDown(*state);
    }
    environment.set("SDL_AUDIODRIVER", "no-such-driver");
    {
        auto state = startHeadless(onAPlainDay(23, 44, 58));
        state->input.options[Option::Notifications] = false;
        runFor(*state, 5);
        EXPECT_EQ(state->window.noteText, "23:45 — Les portes se ferment\u00a0!");
        EXPECT_FALSE(noticesAbsent(state->notifier, state->now)) << "the bus was not asked";
        shutDown(*state);
    }
    testing::internal::GetCapturedStderr();
}

}  // namespace
