// Fetching a fresh copy of the player's feed over the local feed file.
#pragma once

#include "city/city_report.h"

#include <string>

struct AppState;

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

// The first line of data/feed_address.txt when that file exists, else the game's own site.
std::string readFeedBaseAddress();

// The player's key: the first line of the key file, trimmed, at most 32 characters. A missing key
// file is created empty, readable by its owner alone.
std::string readApiKey(const char* path = kApiKeyFile);

// One GET of url into the file at path, replaced only by a whole, successful answer. Returns why it
// failed, in the player's words, or an empty text when the file was replaced.
std::string downloadToFile(const std::string& path, const std::string& url,
                           const DownloadLimits& limits = DownloadLimits{});

// The action of a click in the city panel: reads the key, downloads the feed, plays Click.
void refreshCityFeed(AppState& state, const DownloadLimits& limits = DownloadLimits{});
