// The player's files a refresh reads and writes, and how long a download may take: what the loop
// hands the helper for each refresh. The files themselves are read in the player's folder
// (player/file_reading.h).
#pragma once

#include "city/town_reading.h"

#include <string>

constexpr const char* kFeedAddressFile = inDataFolder(PlayerFile::Address);
constexpr const char* kAppKeyFile = inDataFolder(PlayerFile::AppKey);
constexpr const char* kPseudoFile = inDataFolder(PlayerFile::Pseudo);

// The player's files: the feed, the key, the optional server address, application key and name in
// the game. The key is also named in messages that tell the player to put it there or check it: by
// its path as they would type it, their home folder written "~" (an installed clock keeps it deep
// in the home).
struct FeedPaths {
    std::string feed = kCityFeedFile;
    std::string key = kApiKeyFile;
    std::string keyShown = kApiKeyFile;
    std::string address = kFeedAddressFile;
    std::string appKey = kAppKeyFile;
    std::string pseudo = kPseudoFile;
};

// How long a download may keep the clock waiting, and how much it may bring.
struct DownloadLimits {
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 20000;
    long maxBytes = kFeedSizeLimit;
};
