// The feed file read into the town's facts on the download worker, and taken in by the loop: the
// loop never parses a feed, it only swaps in a finished reading.
#pragma once

#include "city/town_reading.h"
#include "city/feed_stamp.h"

#include <atomic>
#include <string>

struct CityState;
struct FeedPaths;

// The town of the file as its stamp, taken just before it was read, describes it.
struct FeedReading {
    FeedStamp stamp;
    TownRead read;
};

// The loop's side, once the reading is over: the town takes its place, the city remembers the file
// as read, and why the file is no feed is said on standard error once while it lasts.
void adoptFeedReading(CityState& city, FeedReading reading);

// Whether the file changed since the city last read it or last asked for it to be read; when it
// did, the change is noted as asked for, and the caller hands the read to the worker.
bool feedFileChanged(CityState& city);
