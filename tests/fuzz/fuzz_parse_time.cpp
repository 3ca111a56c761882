// Any text as a typed search time. The parse is checked against the plainest reading of an H:M:S
// entry: strtok over a copy, each field cut to a slot of two characters, then atoi.
#include "clock/time_of_day.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void broken(const std::string& text, const char* what, const TimeOfDay& got) {
    std::fprintf(stderr, "parseTimeOfDay(\"%s\"): %s (got %d, %d, %f)\n", text.c_str(), what,
                 got.hours, got.minutes, got.seconds);
    std::abort();
}

TimeOfDay slotReading(const std::string& text) {
    std::vector<char> copy(text.c_str(), text.c_str() + std::strlen(text.c_str()) + 1);
    int fields[3] = {0, 0, 0};
    char* rest = nullptr;
    char* token = strtok_r(copy.data(), ":", &rest);
    for (int& field : fields) {
        if (token == nullptr) {
            break;
        }
        char slot[3] = {};
        std::strncpy(slot, token, 2);
        field = std::atoi(slot);
        token = strtok_r(nullptr, ":", &rest);
    }
    return TimeOfDay{fields[0], fields[1], static_cast<double>(fields[2])};
}

bool withinTwoCharacters(int32_t field) {
    return field >= -9 && field <= 99;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const TimeOfDay parsed = parseTimeOfDay(text, ":");

    if (!withinTwoCharacters(parsed.hours) || !withinTwoCharacters(parsed.minutes) ||
        !(parsed.seconds >= -9.0 && parsed.seconds <= 99.0)) {
        broken(text, "a field beyond two characters", parsed);
    }
    if (parsed.seconds != static_cast<double>(static_cast<int32_t>(parsed.seconds))) {
        broken(text, "seconds that are not whole", parsed);
    }
    const TimeOfDay expected = slotReading(text);
    if (parsed.hours != expected.hours || parsed.minutes != expected.minutes ||
        parsed.seconds != expected.seconds) {
        broken(text, "not what strtok and atoi read", parsed);
    }

    // Three fields of at most three characters ("0-9") and their two colons.
    const std::string shown = formatTimeOfDay(parsed);
    if (shown.size() < 8 || shown.size() > 11) {
        broken(text, ("shown as \"" + shown + "\"").c_str(), parsed);
    }
    return 0;
}
