// A clock nobody can see stops: SDL's off-screen and dummy drivers only when they were asked for.
#include "app/display_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DisplayCase {
    const char* chosen;
    const char* requested;  // SDL_VIDEODRIVER, or null when unset
    const char* display;    // DISPLAY, or null when unset
    const char* reason;     // empty when the window may open; else a part of the reason
};

const DisplayCase kDisplays[] = {
    {"x11", nullptr, ":0", ""},
    {"x11", "x11", ":0", ""},
    {"wayland", nullptr, nullptr, ""},
    {"offscreen", nullptr, nullptr, "DISPLAY n'est pas défini"},
    {"offscreen", nullptr, "", "DISPLAY n'est pas défini"},
    {"offscreen", nullptr, ":77", "impossible d'ouvrir l'écran « :77 »"},
    {"dummy", nullptr, ":77", "« :77 »"},
    {"offscreen", "x11", ":5", "« :5 »"},
    {"offscreen", "", ":5", "« :5 »"},
    {"offscreen", "off", ":5", "« :5 »"},
    {"offscreen", "offscreenx", ":5", "« :5 »"},
    {"offscreen", "offscreen", nullptr, ""},
    {"dummy", "dummy", nullptr, ""},
    {"dummy", "Dummy", nullptr, ""},
    {"offscreen", "x11,offscreen", ":5", ""},
    {"offscreen", "wayland,x11,offscreen,dummy", nullptr, ""},
};

TEST(DisplayCheck, OnlyADriverThatShowsNothingAndWasNotAskedForIsRefused) {
    for (const DisplayCase& c : kDisplays) {
        SCOPED_TRACE(std::string(c.chosen) + " requested=" + (c.requested ? c.requested : "(unset)") +
                     " DISPLAY=" + (c.display ? c.display : "(unset)"));
        const std::string reason = unseenDisplayReason(c.chosen, c.requested, c.display);
        if (*c.reason == '\0') {
            EXPECT_EQ(reason, "");
        } else {
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
            EXPECT_EQ(reason.find('\n'), std::string::npos);
        }
    }
}

}  // namespace
