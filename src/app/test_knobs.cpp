/*
 * Reads one environment knob and, when its value is a whole number from 2 to 100, divides the
 * request spacing and both download timeouts by it; any other value that is set leaves them
 * unchanged and is reported on standard error.
 */
#include "app/test_knobs.h"

#include "base/log.h"
#include "base/log_words.h"

#include <algorithm>
#include <cstdlib>
#include <string>

bool divideWaits(const char* value, RefreshWaits& waits, DownloadLimits& limits) {
    if (value == nullptr || *value == '\0') {
        return false;
    }
    const std::string text(value);
    // At most three digits and nothing else, with no sign, space or point, so stol can neither
    // throw nor overflow here.
    if (text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const long divisor = std::stol(text);
    if (divisor < 2 || divisor > 100) {
        return false;
    }
    auto divided = [divisor](long wait) { return std::max(1L, wait / divisor); };
    waits.pressSpacing = divided(waits.pressSpacing);
    limits.connectTimeoutMs = divided(limits.connectTimeoutMs);
    limits.totalTimeoutMs = divided(limits.totalTimeoutMs);
    return true;
}

void applyTestKnobs(RefreshWaits& waits, DownloadLimits& limits) {
    const char* value = std::getenv(kWaitDivisorKnob);
    if (value != nullptr && !divideWaits(value, waits, limits)) {
        logLine(LogLevel::Warning, logWords(LogEvent::WaitDivisorIgnored, {"", kWaitDivisorKnob, value}));
    }
}
