// Whether the window SDL is about to open can be seen. With no display to open, SDL falls back
// to drawing off-screen, and the clock would ring on with no window anyone can see.
#pragma once

#include <string>

// Why the video driver SDL chose shows nothing, in French, or an empty text when it shows a
// window. The off-screen and dummy drivers are accepted only when requestedDrivers (the value of
// SDL_VIDEODRIVER, a comma-separated list, or null) names them, as the tests do.
std::string unseenDisplayReason(const std::string& chosenDriver, const char* requestedDrivers,
                                const char* display);
