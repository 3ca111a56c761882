/*
 * Decides whether the video driver SDL chose can show a window, and returns a French reason when
 * it cannot.
 */
#include "app/display_check.h"

#include <strings.h>

namespace {

bool isUnseenDriver(const std::string& driver) {
    // The match ignores case, so "Dummy" and "OFFSCREEN" count too.
    return strcasecmp(driver.c_str(), "offscreen") == 0 || strcasecmp(driver.c_str(), "dummy") == 0;
}

bool namesDriver(const std::string& requested, const std::string& driver) {
    std::size_t start = 0;
    // Using <= lets the last item be compared even after a trailing comma: "x11,dummy" is checked
    // as "x11" and then "dummy".
    while (start <= requested.size()) {
        std::size_t end = requested.find(',', start);
        if (end == std::string::npos) {
            end = requested.size();
        }
        if (strcasecmp(requested.substr(start, end - start).c_str(), driver.c_str()) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace

std::string unseenDisplayReason(const std::string& chosenDriver, const char* requestedDrivers,
                                const char* display) {
    // A visible driver, or an unseen one the player named in the list, gives an empty text.
    if (!isUnseenDriver(chosenDriver) ||
        (requestedDrivers != nullptr && namesDriver(requestedDrivers, chosenDriver))) {
        return "";
    }
    // An unset DISPLAY and an empty one get the same reason.
    if (display == nullptr || *display == '\0') {
        return "aucun écran (DISPLAY n'est pas défini)";
    }
    return std::string("impossible d'ouvrir l'écran « ") + display + " »";
}
