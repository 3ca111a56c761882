// Test knobs: environment settings that only the end-to-end tests set, so that they need not sit
// through the waits a player never notices. Documented in docs/ARCHITECTURE.md; a player sets none.
//
//   GLOAMWATCH_TEST_WAIT_DIVISOR=N (2 to 100): the 10 s between requests and the 10 s and 20 s
//   download limits, each divided by N.
#pragma once

#include "city/request_limits.h"
#include "city/feed_download.h"

constexpr const char* kWaitDivisorKnob = "GLOAMWATCH_TEST_WAIT_DIVISOR";

// The waits divided as the knob's value asks; a value that is not a whole number from 2 to 100
// leaves them as they are and returns false.
bool divideWaits(const char* value, RefreshWaits& waits, DownloadLimits& limits);

// Reads the knobs from the environment into the city's record; a value it cannot use is said once
// on standard error.
void applyTestKnobs(RefreshWaits& waits, DownloadLimits& limits);
