// A problem that lasts is said once on standard error, and again only when it says something new.
#include "base/log.h"
#include "ui/desktop_notifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(Log, ALastingProblemIsSaidOnceAndAgainOnlyAsItsRuleSays) {
    struct Step {
        const char* key;
        const char* line;  // "" : the problem is over
        SayAgain again;
        bool said;
    };
    const std::vector<Step> steps = {
        {"feed", "A", SayAgain::WhenWordsChange, true},
        {"feed", "A", SayAgain::WhenWordsChange, false},
        {"feed", "B", SayAgain::WhenWordsChange, true},   // new words, a new problem
        {"audio", "A", SayAgain::Never, true},            // keys stand apart
        {"audio", "A, once more", SayAgain::Never, false},  // the same problem, its details changed
        {"audio", "", SayAgain::Never, false},            // over: forgotten, nothing said
        {"audio", "A, once more", SayAgain::Never, true},  // back: said again
        {"feed", "B", SayAgain::WhenWordsChange, false},
        {"feed", "", SayAgain::WhenWordsChange, false},
        {"feed", "B", SayAgain::WhenWordsChange, true},
    };
    LogMemory memory;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        testing::internal::CaptureStderr();
        const bool said = logOnce(memory, step.key, LogLevel::Error, step.line, step.again);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, step.said) << "step " << i;
        EXPECT_EQ(err, step.said ? std::string(step.line) + "\n" : "") << "step " << i;
    }
}

// Without a session bus the notifier says so once in the clock's life, on standard error and to the
// player, however often an alert asks again, an hour apart.
TEST(Log, AMissingBusIsSaidOnceOnStandardErrorAndToThePlayer) {
    const auto kept = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    };
    const std::optional<std::string> bus = kept("DBUS_SESSION_BUS_ADDRESS");
    const std::optional<std::string> runtime = kept("XDG_RUNTIME_DIR");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("XDG_RUNTIME_DIR");

    DesktopNotifier notifier;
    openDesktopNotifier(notifier);
    const time_t start = 1'800'000'000;
    std::string err;
    std::vector<bool> told;
    for (int alert = 0; alert < 3; ++alert) {
        testing::internal::CaptureStderr();
        showNotice(notifier, Notice{"Titre", "Corps"}, start + alert * 2 * 3600);
        err += testing::internal::GetCapturedStderr();
        told.push_back(notifier.unavailableUntold);
        notifier.unavailableUntold = false;  // as the window does once it told
    }
    closeDesktopNotifier(notifier);

    for (const auto& [name, value] : {std::pair{"DBUS_SESSION_BUS_ADDRESS", bus}, std::pair{"XDG_RUNTIME_DIR", runtime}}) {
        if (value) {
            setenv(name, value->c_str(), 1);
        }
    }
    EXPECT_EQ(err, "Notifications du bureau indisponibles : pas de bus de session ; lancez l'horloge depuis votre "
                   "session de bureau\n");
    EXPECT_EQ(told, (std::vector<bool>{true, false, false}));
}

}  // namespace
