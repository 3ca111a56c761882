#include "ui/clock_words.h"

namespace {

constexpr int kStepsPerWord = 4;
constexpr int kBlinkTurn = 2 * kStepsPerWord;

// The word of the last of the steps since the previous Tick; with no step, the word shown then.
std::string attackWord(int& blinkStep, int64_t steps) {
    const int turn = static_cast<int>(steps % kBlinkTurn);
    const int shown = (blinkStep + turn + kBlinkTurn - 1) % kBlinkTurn;
    blinkStep = (blinkStep + turn) % kBlinkTurn;
    return shown < kStepsPerWord ? "Attaque" : "en cours";
}

}  // namespace

ClockWords clockWords(const ClockState& clock, int& blinkStep, int64_t steps, bool editing,
                      const std::string& typedText) {
    ClockWords words;
    const bool attackUnderWay = clock.attackPhase == AttackPhase::UnderWay;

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
