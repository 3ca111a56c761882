// What the city part of the clock knows: the town read from the feed, where the player's files are,
// and how the last refresh went.
#pragma once

#include "base/log.h"
#include "city/town_reading.h"
#include "city/feed_address.h"
#include "city/feed_files.h"
#include "city/refresh_outcome.h"
#include "city/feed_stamp.h"
#include "city/request_limits.h"
#include "city/request_log.h"

#include <memory>
#include <string>

struct FeedWorker;

struct CityState {
    TownFacts town;  // as last read from the feed file
    // The last problem of the feed file said on standard error. It outlives the readings, so that a
    // file that stays bad is said once and not at every reading.
    LogMemory feedSaid;
    // The feed file as it was when the town was read: it is read again only once it changed.
    FeedStamp feedStamp;
    FeedStamp feedStampAsked;  // the change last handed to the worker to read
    unsigned readingsTaken = 0;  // readings taken in so far: the panel is drawn anew at each
    // From start-up to the first reading taken in: the file is read on the worker once the first
    // frame is shown, and until then the panel shows no words (neither a town nor its absence).
    bool firstReadingPending = false;
    FeedPaths paths;
    std::string feedBaseAddress = kDefaultFeedBaseAddress;
    DownloadLimits limits;
    RefreshEnd lastRefresh;      // how the last refresh ended, which the panel tells until the next
    bool keySet = false;         // the key file holds a key: without one the panel says where to paste it
    std::string playerName;      // the pseudo the player gave or marked in the list, drawn as theirs
    // A request the player asked for that the server's limits held back, told in place of the last
    // refresh's end until heldRequest.until.
    HeldRequest heldRequest;
    GameClockNote gameClock;     // the machine's clock against the game's, as the last answer showed it

    // The download: made on the worker's thread, one at a time, each asked for by the player.
    // None until start-up. Held so that code that only reads the city's record needs no thread
    // headers: a shared_ptr deletes through what it was made with.
    std::shared_ptr<FeedWorker> worker;
    bool refreshing = false;             // a job handed over whose outcome has not come back
    bool refreshPressed = false;         // the one under way was asked for by a press
    RequestLimits requests;
    std::string requestLogPath = kRequestLogFile;  // the requests of the last hour, across restarts
    // The panel was opened (or the clock started with it open): the next Tick fetches an old town.
    bool panelOpening = false;
};
