// Ringing the moments the clock says are due: the sound, and a desktop notification beside it.
#pragma once

#include "city/city_state.h"
#include "clock/countdowns.h"
#include "ui/notices.h"

#include <ctime>
#include <vector>

struct AppState;

// What the feed tells of the player, when the feed file changed less than six hours before now and
// holds a town, with how long ago.
PlayerNews playerNews(const CityState& city, time_t now);

// Tonight's estimate against the defence, when the town on disk is of this same day: the feed's own
// time says when, or the file's when the feed has none.
NightNews nightNews(const CityState& city, time_t now);

void ringAlerts(AppState& state, const std::vector<DueAlert>& alerts);
