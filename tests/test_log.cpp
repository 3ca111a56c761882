// A problem that lasts is said once on standard error, and again only when it says something new.
#include "base/log.h"
#include "ui/desktop_notifier.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

// A Unix socket bound at the path, as a bus's would be; -1 when it cannot be.
int boundSocket(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return -1;
    }
    return fd;
}

// The notifier's bus is the session's, found without running anything: never one that a client would
// start itself (autolaunch, which leaves a bus daemon behind the clock), the runtime folder's socket
// when the session names none.
TEST(Log, TheSessionBusIsFoundWithoutStartingOne) {
    char pattern[] = "/tmp/gloamwatch-runtime-XXXXXX";
    const std::string runtime = mkdtemp(pattern);
    const std::string empty = runtime + "/empty";
    mkdir(empty.c_str(), 0700);
    const int listening = boundSocket(runtime + "/bus");
    ASSERT_GE(listening, 0);
    // A folder whose name the address must escape (its own syntax: ',' '=' ';' and blanks).
    const std::string odd = runtime + "/r un,=;é";
    mkdir(odd.c_str(), 0700);
    const int oddListening = boundSocket(odd + "/bus");
    ASSERT_GE(oddListening, 0);
    struct Case {
        const char* set;
        std::string runtime;
        std::string bus;
    };
    const std::vector<Case> cases = {
        {"unix:path=/run/user/1000/bus", runtime, "unix:path=/run/user/1000/bus"},
        {"autolaunch:", runtime, ""},
        {"unix:path=/tmp/a;autolaunch:;unix:abstract=b", "", "unix:path=/tmp/a;unix:abstract=b"},
        {nullptr, runtime, "unix:path=" + runtime + "/bus"},
        {nullptr, odd, "unix:path=" + runtime + "/r%20un%2c%3d%3b%c3%a9/bus"},
        {"", runtime, "unix:path=" + runtime + "/bus"},
        {nullptr, empty, ""},
        {nullptr, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sessionBusAddress(c.set, c.runtime.empty() ? nullptr : c.runtime.c_str()), c.bus)
            << (c.set ? c.set : "(none)") << " " << c.runtime;
    }
    close(listening);
    unlink((runtime + "/bus").c_str());
    close(oddListening);
    unlink((odd + "/bus").c_str());
    rmdir(odd.c_str());
    rmdir(empty.c_str());
    rmdir(runtime.c_str());
}

// Without a session bus, or with a bus but no GIO to speak to it (the library is loaded only then),
// the notifier says so once in the clock's life, on standard error and to the player, however often
// an alert asks again, an hour apart.
TEST(Log, AMissingBusOrLibraryIsSaidOnceOnStandardErrorAndToThePlayer) {
    struct Case {
        std::string bus;
        std::string library;
        std::string said;
    };
    const std::vector<Case> cases = {
        // No address: the session has no bus (sessionBusAddress found none); GIO is not even looked for.
        {"", "libgio-absent-for-tests.so.0",
         "Notifications du bureau indisponibles : pas de bus de session\u00a0; lancez l'horloge depuis votre "
         "session de bureau\n"},
        {"unix:path=/nonexistent/bus", "libgio-absent-for-tests.so.0",
         "Notifications du bureau indisponibles : GIO ne se charge pas (libgio-absent-for-tests.so.0: cannot open "
         "shared object file: No such file or directory)\n"},
    };
    for (const Case& c : cases) {
        DesktopNotifier notifier;
        notifier.busAddress = c.bus;
        notifier.gioLibrary = c.library;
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
            EXPECT_TRUE(noticesAbsent(notifier, start + alert * 2 * 3600)) << c.bus;
            EXPECT_FALSE(noticesUnderWay(notifier)) << c.bus;
        }
        closeDesktopNotifier(notifier);
        EXPECT_EQ(err, c.said);
        EXPECT_EQ(told, (std::vector<bool>{true, false, false})) << c.bus;
    }
}

}  // namespace
