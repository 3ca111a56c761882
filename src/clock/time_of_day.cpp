// PLACEHOLDER: replaced by the clock work.
#include "clock/time_of_day.h"
int32_t readClockField(time_t, ClockField) { return 0; }
void timeFromNow(TimeOfDay&, ArithMode, int32_t, int32_t, int32_t, time_t) {}
bool isAttackWindow(time_t) { return false; }
std::string formatTwoDigits(int32_t) { return {}; }
std::string formatTimeOfDay(const TimeOfDay&) { return {}; }
TimeOfDay parseTimeOfDay(const std::string&, const char*) { return {}; }
