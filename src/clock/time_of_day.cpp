#include "clock/time_of_day.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// A field of a typed entry holds two characters; the rest of a longer field is dropped.
constexpr std::size_t kFieldWidth = 2;

bool isSeparator(char c, const char* separators) {
    return separators != nullptr && c != '\0' && std::strchr(separators, c) != nullptr;
}

// As atoi reads it: blanks, a sign, then digits up to the first other character.
int32_t readNumber(const std::string& field) {
    std::size_t i = 0;
    while (i < field.size() && std::isspace(static_cast<unsigned char>(field[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        negative = field[i] == '-';
        ++i;
    }
    int32_t value = 0;
    for (; i < field.size() && std::isdigit(static_cast<unsigned char>(field[i])); ++i) {
        value = value * 10 + (field[i] - '0');  // two characters at most: no overflow
    }
    return negative ? -value : value;
}

}  // namespace

int32_t readClockField(time_t instant, ClockField field) {
    const std::tm local = localTime(instant);
    switch (field) {
    case ClockField::hour:
        return local.tm_hour;
    case ClockField::minute:
        return local.tm_min;
    case ClockField::second:
        return local.tm_sec;
    }
    return 0;
}

bool isAttackWindow(time_t now) {
    const std::tm local = localTime(now);
    return local.tm_hour == 0 && local.tm_min <= 39;
}

int32_t wholeSeconds(double seconds) {
    if (std::isnan(seconds)) {
        return 0;
    }
    return static_cast<int32_t>(
        std::clamp(std::trunc(seconds), static_cast<double>(kInt32Min), static_cast<double>(kInt32Max)));
}

std::string formatTwoDigits(int32_t value) {
    return value <= 9 ? "0" + std::to_string(value) : std::to_string(value);
}

std::string formatTimeOfDay(const TimeOfDay& t) {
    return formatTwoDigits(t.hours) + ":" + formatTwoDigits(t.minutes) + ":" +
           formatTwoDigits(wholeSeconds(t.seconds));
}

TimeOfDay parseTimeOfDay(const std::string& text, const char* separators) {
    // The entry ends at its first NUL, as it would for strtok.
    const std::size_t end = std::min(text.size(), std::strlen(text.c_str()));
    int32_t fields[3] = {0, 0, 0};
    std::size_t i = 0;
    for (int32_t& field : fields) {
        while (i < end && isSeparator(text[i], separators)) {
            ++i;
        }
        const std::size_t start = i;
        while (i < end && !isSeparator(text[i], separators)) {
            ++i;
        }
        if (start == i) {
            break;  // no more fields: the rest stay 0
        }
        field = readNumber(text.substr(start, std::min(i - start, kFieldWidth)));
    }
    return TimeOfDay{fields[0], fields[1], static_cast<double>(fields[2])};
}
