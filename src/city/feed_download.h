// Fetching a fresh copy of the player's feed over the local feed file.
#pragma once

#include <string>

struct AppState;

constexpr const char* kApiKeyFile = "data/apikey_fr.txt";
constexpr const char* kFeedAddressFile = "data/feed_address.txt";
constexpr const char* kDefaultFeedBaseAddress = "https://www.hordes.fr";

// The first line of data/feed_address.txt when that file exists, else the game's own site.
std::string readFeedBaseAddress();

// The action of a click in the city panel: reads the key, downloads the feed, plays Click.
void refreshCityFeed(AppState& state);
