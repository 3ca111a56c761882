// The three countdowns, the search target and the sounds of fixed moments.
#pragma once

#include "clock/clock_state.h"
#include "clock/time_of_day.h"
#include "clock/day_moments.h"
#include "sound/sound_id.h"

#include <ctime>
#include <vector>

struct DueAlert {
    AlertMoment moment;
    SoundId sample;
    bool operator==(const DueAlert& other) const {
        return moment == other.moment && sample == other.sample;
    }
};

// The first step of every Tick, at the instant now: the countdowns and the phases of the day and of
// the attack. Returns the moments that came since the previous Tick, for the caller to ring.
std::vector<DueAlert> updateClock(ClockState& clock, time_t now, bool optionFouineur,
                                  bool optionPiston);

// Now plus 2 h, or plus 1 h 30 while the fouineur option is on.
void rearmSearchTarget(ClockState& clock, time_t now, bool optionFouineur);

// The search countdown a previous run left, at start-up: a saved end still ahead is kept; one that
// has passed goes on as the running clock would have started it over, period after period. None
// saved (0), or one further ahead than any entry reaches (a clock set back): rearmed from now.
void resumeSearchTarget(ClockState& clock, time_t now, time_t savedEnd, bool optionFouineur);

// Now plus a typed duration, which may be negative or put the target in the past.
void armSearchTarget(ClockState& clock, time_t now, const TimeOfDay& duration);
