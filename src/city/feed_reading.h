// The feed file read into a report on the download worker, and taken in by the loop: the loop
// never parses a feed, it only swaps in a finished reading.
#pragma once

#include "city/city_report.h"
#include "city/feed_stamp.h"

#include <string>

struct CityState;
struct FeedPaths;

// The report of the file as its stamp, taken just before it was read, describes it.
struct FeedReading {
    FeedStamp stamp;
    ReportRead read;
};

// On the worker: the whole file, whatever its size within the cap.
FeedReading readFeedFile(const FeedPaths& paths);

// The loop's side, once the reading is over: the report takes its place and the city remembers the
// file as read.
void adoptFeedReading(CityState& city, FeedReading reading, TTF_Font* panelFont);

// Whether the file changed since the city last read it or last asked for it to be read; when it
// did, the change is noted as asked for, and the caller hands the read to the worker.
bool feedFileChanged(CityState& city);
