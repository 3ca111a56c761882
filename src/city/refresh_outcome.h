// How a refresh of the feed ended, as numbers and codes, and the one function that words it for the
// player.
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

// The player's words for an outcome, "" for Done. The key file is named as keyShown, its folder
// (where the feed is kept too) by the same path.
std::string refreshOutcomeText(const RefreshOutcome& outcome, const std::string& keyShown);

// An outcome's words with the instant before which the clock asks no more, as the panel shows them:
// "trop de demandes ; prochaine demande à 14:35".
std::string pausedFailure(const std::string& reason, time_t notBefore, time_t now);

// Why a request the player asked for did not go out, and when it may, as the panel shows it:
// "actualisée il y a 4 s, réessayez dans 6 s", "la horde attaque ; prochaine demande à 00:40".
std::string heldRequestText(const RequestDecision& decision, time_t now);

// The machine's clock against the game's, as the panel tells it: a difference beyond what a request
// and a rounding can make is said once, after the answer that showed it, and not again while the
// answers show the same; said again once it changed, or went away and came back.
constexpr long kClockDifferenceSaid = 90;  // seconds
struct GameClockNote {
    std::string said;   // the last difference said, in the panel's words; empty while none stands
    std::string shown;  // what the panel says of it now: empty but after the answer that showed it
};

// After each refresh's outcome: a good answer measured the difference, any other leaves nothing to
// show.
void noteClockDifference(GameClockNote& note, const std::optional<long>& machineClockAhead);
