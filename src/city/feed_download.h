// Fetching a fresh copy of the player's feed over the local feed file.
#pragma once

#include "city/city_report.h"
#include "city/city_state.h"

#include <string>

constexpr const char* kApiKeyFile = "data/apikey_fr.txt";
constexpr const char* kFeedAddressFile = "data/feed_address.txt";
constexpr const char* kDefaultFeedBaseAddress = "https://www.hordes.fr";
constexpr std::size_t kMaxKeyLength = 32;

// How long a download may keep the clock waiting, and how much it may bring.
struct DownloadLimits {
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 20000;
    long maxBytes = kFeedSizeLimit;
};

// The first line of the address file (data/feed_address.txt) when it exists, else the game's own
// site.
std::string readFeedBaseAddress(const std::string& path);

// The player's key: the first line of the key file, trimmed, at most 32 characters. A missing key
// file is created empty, readable by its owner alone.
std::string readApiKey(const char* path = kApiKeyFile);

// One GET of url into the file at path, replaced only by a whole, successful answer. Returns why it
// failed, in the player's words, or an empty text when the file was replaced.
std::string downloadToFile(const std::string& path, const std::string& url,
                           const DownloadLimits& limits = DownloadLimits{});

// The action of a press in the city panel: reads the key, downloads the feed, and keeps why it
// failed in refreshFailure.
void refreshCityFeed(CityState& city, const DownloadLimits& limits = DownloadLimits{});
