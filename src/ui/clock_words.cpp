#include "ui/clock_words.h"

namespace {

constexpr int kBlinkTicks = 4;

std::string attackWord(int& blinkStep) {
    const char* word = blinkStep < kBlinkTicks ? "Attaque" : "en cours";
    blinkStep = (blinkStep + 1) % (2 * kBlinkTicks);
    return word;
}

}  // namespace

ClockWords clockWords(const ClockState& clock, int& blinkStep, bool editing, const std::string& typedText) {
    ClockWords words;
    const bool attackUnderWay = clock.attackPhase == AttackPhase::UnderWay;

    words.searchValue = attackUnderWay ? attackWord(blinkStep) : formatTimeOfDay(clock.searchCountdown);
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
