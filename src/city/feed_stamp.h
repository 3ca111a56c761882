// What tells one state of the feed file from another without reading it, and the read it saves.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>

struct CityState;
typedef struct _TTF_Font TTF_Font;

// The file as stat sees it. Written anew (a rename), grown, cut or touched, one of these changes.
struct FeedStamp {
    int error = -1;  // stat's errno, 0 when the file is there; -1 before the first look
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    time_t modified = 0;
    long modifiedNanoseconds = 0;
};

bool operator==(const FeedStamp& a, const FeedStamp& b);
bool operator!=(const FeedStamp& a, const FeedStamp& b);

FeedStamp stampOf(const std::string& path);

// A real feed is read whole at the Tick that finds it changed; a crafted one of many thousands of
// elements goes on over the next Ticks, this many nodes a Tick, the report standing meanwhile.
constexpr long kFeedNodesPerTick = 4096;

// Reads the feed into the city's report when its file changed since the last read, or when the
// clock has written it itself since (city.feedWritten); otherwise the report stands as it is, or
// the read under way goes on.
void readCityReportIfChanged(CityState& city, TTF_Font* panelFont, long budget = kFeedNodesPerTick);
