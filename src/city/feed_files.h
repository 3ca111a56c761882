// The player's files a refresh reads and writes, and the little the loop itself reads of them: no
// network and no parser here, so that the clock's own process needs neither.
#pragma once

#include "city/city_report.h"

#include <string>

constexpr const char* kFeedAddressFile = "data/feed_address.txt";

constexpr const char* kAppKeyFile = "data/appkey.txt";
constexpr const char* kPseudoFile = "data/pseudo.txt";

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
// The game is played on MyHordes; the original game's servers no longer answer.
constexpr const char* kDefaultFeedBaseAddress = "https://myhordes.eu";
constexpr std::size_t kMaxKeyLength = 32;

// How long a download may keep the clock waiting, and how much it may bring.
struct DownloadLimits {
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 20000;
    long maxBytes = kFeedSizeLimit;
};

// The first line of the address file (data/feed_address.txt) when it exists, else MyHordes' main
// server.
std::string readFeedBaseAddress(const std::string& path);

// The first line of a plain file, or the errno that kept it from being read (EINVAL for anything
// that is not a plain file). Only its start is read: a line of the key or the address is short.
struct FirstLine {
    int error = 0;
    std::string text;
};
FirstLine readFirstLine(const std::string& path);

// Whether the key file holds a key, read without creating it or waiting on it: the automatic
// refresh asks only while a key is set.
bool apiKeyPresent(const std::string& path);
