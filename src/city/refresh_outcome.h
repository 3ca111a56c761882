// How a refresh of the feed ended, as numbers and codes; the panel's words make its sentences
// (panel_words.h).
#pragma once

#include "city/request_limits.h"

#include <ctime>
#include <optional>
#include <string>

enum class RefreshResult {
    Done,  // the feed file holds the answer, or the player has left the town and it says so
    BadAddress,
    AddressNotAFile,   // something else than a file (a folder, a FIFO) stands as the address file
    NoKey,
    UnreadableKey,
    UnreadableAppKey,
    FolderMissing,     // the key's folder, where the feed is kept too
    FolderReadOnly,
    FolderUnwritable,
    Unreachable,
    TimedOut,
    TooLarge,
    NetworkError,
    Certificate,
    Interrupted,       // the program is closing
    TooManyRequests,   // an HTTP 429 or the feed's rate_limit_reached
    Unavailable,       // an HTTP 503
    HttpError,         // any other status outside 2xx: httpStatus
    EmptyAnswer,
    Unexpected,        // an answer that is no feed
    Entities,          // an answer whose DOCTYPE declares entities, which no server of the game sends
    ServerError,       // a feed carrying an error code instead of a town: serverCode
    HelperFailed,      // the process that downloads crashed, ran out of room or answered nonsense
};

struct RefreshOutcome {
    RefreshResult result = RefreshResult::Done;
    long httpStatus = 0;     // HttpError
    std::string serverCode;  // ServerError
    ServerLimits limits;     // what the server said of its limits
    // Done: how many seconds the machine's clock runs ahead of the game's (behind: below zero), as
    // the answer's time showed it; none when the answer did not say its time.
    std::optional<long> machineClockAhead;
};

// How the last refresh ended, kept for the panel until the next one ends: its outcome (Done: nothing
// to say), when it ended (the day a pause's end is told from) and, after a refusal of the server,
// the instant before which the clock asks no more. Words: refreshEndText (panel_words.h).
struct RefreshEnd {
    RefreshOutcome outcome;
    time_t at = 0;
    std::optional<time_t> pausedUntil;
};

// A request the player asked for that the server's limits held back: why and from when it may go
// (verdict Send: none held), when it was asked, and until when the panel says so in place of the
// last refresh's end. Words: heldRequestText (panel_words.h).
struct HeldRequest {
    RequestDecision decision;
    time_t at = 0;
    time_t until = 0;
};

// The machine's clock against the game's, as the panel tells it: a difference beyond what a request
// and a rounding can make is said once, after the answer that showed it, and not again while the
// answers show the same; said again once it changed, or went away and came back.
constexpr long kClockDifferenceSaid = 90;  // seconds

// A difference as a player says it, and so what counts as the same one again: ahead or behind, by
// whole minutes under a day (an hour and more told as hours and minutes), by whole days from a day
// on. Words: clockDifferenceLine (panel_words.h).
struct ClockDifference {
    bool behind = false;
    long minutes = 0;  // under a day; 0 from a day on
    long days = 0;     // from a day on
    bool operator==(const ClockDifference& other) const {
        return behind == other.behind && minutes == other.minutes && days == other.days;
    }
    bool operator!=(const ClockDifference& other) const { return !(*this == other); }
};
ClockDifference clockDifferenceOf(long machineAheadSeconds);

struct GameClockNote {
    std::optional<ClockDifference> said;   // the last difference said; none while none stands
    std::optional<ClockDifference> shown;  // what the panel says now: none but after the answer that showed it
};

// After each refresh's outcome: a good answer measured the difference, any other leaves nothing to
// show.
void noteClockDifference(GameClockNote& note, const std::optional<long>& machineClockAhead);
