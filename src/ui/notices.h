// What a desktop notification says beside each sound of the clock.
#pragma once

#include "clock/countdowns.h"

#include <cstdint>
#include <ctime>
#include <string>

// What a recent feed tells of the player at the moment of an alert. Left unknown when the feed is
// older than a quarter of an hour or says nothing of the player.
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

struct PlayerNews {
    bool placeKnown = false;
    bool outside = false;
    bool gateKnown = false;
    bool gateOpen = false;
    NightNews night;  // said by the evening alerts
};

struct Notice {
    std::string title;
    std::string body;
    bool critical = false;  // the player is outside at an evening alert: shown as critical
};

// The gate closes at 23:45, or at 23:30 once the piston-lock is built.
Notice alertNotice(AlertMoment moment, bool optionPiston, const PlayerNews& news);
