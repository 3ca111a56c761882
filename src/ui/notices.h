// What a desktop notification says beside each sound of the clock.
#pragma once

#include "clock/countdowns.h"

#include <string>

// What a recent feed tells of the player at the moment of an alert. Left unknown when the feed is
// older than a quarter of an hour or says nothing of the player.
struct PlayerNews {
    bool placeKnown = false;
    bool outside = false;
    bool gateKnown = false;
    bool gateOpen = false;
};

struct Notice {
    std::string title;
    std::string body;
    bool critical = false;  // the player is outside at an evening alert: shown as critical
};

// The label of the evening alerts' action: the town asked for once, when the player clicks it.
std::string refreshActionLabel();

// The gate closes at 23:45, or at 23:30 once the piston-lock is built.
Notice alertNotice(AlertMoment moment, bool optionPiston, const PlayerNews& news);
