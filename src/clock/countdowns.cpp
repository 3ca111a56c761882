// PLACEHOLDER: replaced by the clock work.
#include "clock/countdowns.h"
#include "app/app_state.h"
void updateClock(AppState&) {}
void updateCaption(AppState&) {}
void rearmSearchTarget(AppState&) {}
void armSearchTarget(AppState&, const TimeOfDay&) {}
