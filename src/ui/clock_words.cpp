/*
 * Turns the clock's state into the French words of its rows and caption, one call per Tick.
 * clockWords picks each row's label and value from the attack and day phases, and keeps the
 * blink's place in blinkStep, which the caller holds between Ticks. The other functions give fixed
 * words and the date line.
 */
#include "ui/clock_words.h"

#include "clock/wall_clock.h"

#include <array>
#include <cstdio>

namespace {

constexpr int kStepsPerWord = 4;
constexpr int kBlinkTurn = 2 * kStepsPerWord;

// The word of the last of the steps since the previous Tick; with no step, the word shown then.
std::string attackWord(int& blinkStep, int64_t steps) {
    const int turn = static_cast<int>(steps % kBlinkTurn);
    // shown is the place of the last step taken. With blinkStep 3 and steps 2, shown is 4, which
    // is "en cours", and blinkStep becomes 5. With steps 0, shown is blinkStep minus one, the step
    // shown last.
    const int shown = (blinkStep + turn + kBlinkTurn - 1) % kBlinkTurn;
    blinkStep = (blinkStep + turn) % kBlinkTurn;
    return shown < kStepsPerWord ? "Attaque" : "en cours";
}

}  // namespace

ClockWords clockWords(const ClockState& clock, int& blinkStep, int64_t steps, bool editing,
                      const std::string& typedText) {
    ClockWords words;
    const bool attackUnderWay = clock.attackPhase == AttackPhase::UnderWay;

    // The blink moves on even while an entry is typed, so it is in step when editing ends. While
    // editing, the caption shows the typed text.
    words.searchValue = attackUnderWay ? attackWord(blinkStep, steps) : formatTimeOfDay(clock.searchCountdown);
    if (editing) {
        words.searchValue = typedText;
    }

    words.attackLabel = attackUnderWay ? "Fin de l'attaque zombie :" : "Prochaine attaque zombie :";
    words.attackValue = formatTimeOfDay(clock.attackCountdown);

    switch (clock.dayPhase) {
    case DayPhase::BeforeDawn:
        words.dayNightLabel = "Le jour se lève dans :";
        words.dayNightValue = formatTimeOfDay(clock.dayNightCountdown);
        break;
    case DayPhase::Day:
        words.dayNightLabel = "La nuit tombe dans :";
        words.dayNightValue = formatTimeOfDay(clock.dayNightCountdown);
        break;
    case DayPhase::Night:
        words.dayNightLabel = "Il fait nuit, la horde approche...";
        words.dayNightValue = "--:--:--";
        break;
    }

    // During the attack the end of the attack matters more than the blinking word.
    words.caption = "GW - " + (attackUnderWay ? words.attackValue : words.searchValue);
    return words;
}

std::string searchRowLabel() {
    return "Prochaine fouille automatique : ";
}

std::string refusedEntryText() {
    return "6\u00a0chiffres\u00a0!";
}

std::string formatDateLine(time_t now) {
    // Named here, not by the C library: French whatever the machine's locale.
    static constexpr const char* kDays[] = {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};
    static constexpr const char* kMonths[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                              "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
    const std::tm local = localTime(now);
    std::array<char, 96> buffer{};
    // The % 7 and % 12 keep the names' indexes in range, and a failed snprintf gives an empty
    // line.
    const int length = std::snprintf(buffer.data(), buffer.size(), "%s %02d %s %d - %02d:%02d:%02d",
                                     kDays[local.tm_wday % 7], local.tm_mday, kMonths[local.tm_mon % 12],
                                     local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    return std::string(buffer.data(), length > 0 ? static_cast<size_t>(length) : 0);
}
