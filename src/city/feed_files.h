// The player's files a refresh reads and writes, and the little the loop itself reads of them: no
// network and no parser here, so that the clock's own process needs neither.
#pragma once

#include "city/city_report.h"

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

// Where the address's path starts and what it is, read from its text alone: not well formed for an
// address that holds what no server's address may.
struct AddressParts {
    bool wellFormed = false;
    std::size_t pathStart = 0;
    FeedFormat format = FeedFormat::MyHordes;
};
AddressParts addressParts(const std::string& baseAddress);

// Whether a host names this machine: localhost, or an address of 127.0.0.0/8 or ::1.
bool isLoopbackHost(const std::string& host);
bool startsWithNoCase(const std::string& text, const char* start);

// The kind of server an address names, allowed or not.
FeedFormat feedFormatOf(const std::string& baseAddress);

// Whether the settings page takes an address, from its text alone: https with a host, or http to
// this machine, with no path but /xml. The helper checks it again with libcurl's own parser before
// the key is sent (feedAddressAllowed), so that an address only this look passes is never asked.
bool feedAddressAccepted(const std::string& baseAddress);

// The player's name in the game, the first line of data/pseudo.txt, trimmed; empty when there is
// none. Read without waiting on the file.
std::string readPlayerName(const std::string& path);

// The first line of a plain file, or the errno that kept it from being read (EINVAL for anything
// that is not a plain file). Only its start is read: a line of the key or the address is short.
struct FirstLine {
    int error = 0;
    std::string text;
};
FirstLine readFirstLine(const std::string& path);

// Whether the key file holds a key, read without creating it or waiting on it: opening the panel
// over an old town asks only while a key is set, and only a request with a key is counted.
bool apiKeyPresent(const std::string& path);
