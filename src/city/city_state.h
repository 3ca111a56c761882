// What the city part of the clock knows: the town read from the feed, where the player's files are,
// and how the last refresh went.
#pragma once

#include "city/city_report.h"

#include <string>

// The player's files: the feed, the key and the optional server address.
struct FeedPaths {
    std::string feed = "data/city_fr.xml";
    std::string key = "data/apikey_fr.txt";
    std::string address = "data/feed_address.txt";
};

struct CityState {
    CityReport cityReport;
    FeedPaths paths;
    std::string feedBaseAddress = "https://www.hordes.fr";
    std::string refreshFailure;  // why the last refresh failed; empty after a good one
};
