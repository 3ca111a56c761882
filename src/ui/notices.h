// What a desktop notification says beside each sound of the clock.
#pragma once

#include "clock/countdowns.h"

#include <cstdint>
#include <ctime>
#include <string>

// Tonight's estimate against the town's defence, as the panel weighs them: the defence at or above
// the estimate's max holds, from its min it may not, under its min it will not.
enum class NightOutlook { Holds, MayFail, Fails };
struct NightNews {
    bool known = false;  // the town fetched this same day has tonight's estimate
    time_t fetchedAt = 0;
    int32_t defence = 0;
    int32_t min = 0;
    int32_t max = 0;
    NightOutlook outlook = NightOutlook::Holds;
};

// What the town the player last fetched tells of them at the moment of an alert. Left unknown when
// it is older than the evening or says nothing of the player.
struct PlayerNews {
    bool placeKnown = false;
    bool outside = false;
    bool gateKnown = false;
    bool gateOpen = false;
    long ageMinutes = 0;  // how long ago that town was fetched: said from a quarter of an hour on
    NightNews night;  // said by the evening alerts
};

struct Notice {
    std::string title;
    std::string body;
    bool critical = false;  // the player is outside at an evening alert: shown as critical
};

// The label of the evening alerts' action: the town asked for once, when the player clicks it.
std::string refreshActionLabel();

// The notice of a moment of the day's table (clock/day_moments.h), its words found by the row's key;
// the evening's moments add where the player stands. The gate closes at 23:45, or at 23:30 once the
// piston-lock is built.
Notice alertNotice(AlertMoment moment, bool optionPiston, const PlayerNews& news);

// What the window writes after "HH:MM — " when an alert was neither heard nor notified.
std::string alertSeenWords(AlertMoment moment);

// Whether the moment's key has its words: every key does (the notices' table test).
bool alertHasWords(AlertMoment moment);
