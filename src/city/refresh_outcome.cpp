/*
 * Turns how far the machine's clock runs ahead of the game's into the rounded difference a player
 * would say. It also keeps a note so that each new difference is shown once, after the answer that
 * revealed it.
 */
#include "city/refresh_outcome.h"

ClockDifference clockDifferenceOf(long machineAheadSeconds) {
    // The magnitude, in the unit a player would say it in.
    const long seconds = machineAheadSeconds < 0 ? -machineAheadSeconds : machineAheadSeconds;
    ClockDifference difference;
    difference.behind = machineAheadSeconds < 0;
    // Rounds to the nearest minute: 89 s gives (89+30)/60 = 1. From 1440 minutes on, whole days
    // are rounded instead: 86370 s gives 1 day.
    difference.minutes = (seconds + 30) / 60;
    if (difference.minutes >= 24 * 60) {
        difference.minutes = 0;
        difference.days = (seconds + 12 * 3600) / (24 * 3600);
    }
    return difference;
}

void noteClockDifference(GameClockNote& note, const std::optional<long>& machineClockAhead) {
    // Cleared on every outcome, so a difference stays shown only until the next refresh ends.
    note.shown.reset();
    if (!machineClockAhead) {
        return;
    }
    // Within ±90 s counts as no difference, and forgetting it lets a later one be shown again.
    if (*machineClockAhead <= kClockDifferenceSaid && *machineClockAhead >= -kClockDifferenceSaid) {
        note.said.reset();
        return;
    }
    const ClockDifference difference = clockDifferenceOf(*machineClockAhead);
    if (note.said != difference) {
        note.said = difference;
        note.shown = difference;
    }
}
