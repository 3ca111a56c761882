// Fetching a fresh copy of the player's feed over the local feed file.
#pragma once

#include "city/city_report.h"

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <string>

struct CityState;

struct CurlCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlPtr = std::unique_ptr<CURL, CurlCleanup>;

// What a download runs on: a libcurl handle kept by its owner from one download to the next (none:
// the download makes one of its own), and a flag that, once set, ends the transfer within a tenth
// of a second.
struct Transfer {
    CURL* handle = nullptr;
    const std::atomic<bool>* cancel = nullptr;
};

constexpr const char* kFeedAddressFile = "data/feed_address.txt";

// The player's files: the feed, the key and the optional server address. The key is also named in
// messages that tell the player to put it there or check it: by its path as they would type it,
// their home folder written "~" (an installed clock keeps it deep in the home).
struct FeedPaths {
    std::string feed = kCityFeedFile;
    std::string key = kApiKeyFile;
    std::string keyShown = kApiKeyFile;
    std::string address = kFeedAddressFile;
};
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

// Whether the key may be sent to this server: an http or https address with a host, and https
// unless the host is this machine. Neither the network nor a name server is asked.
bool feedAddressAllowed(const std::string& baseAddress);

// The player's key, or why there is none to send.
struct ApiKey {
    std::string key;
    std::string failure;  // in the player's words; empty when key holds a key
};

// The first line of the key file, trimmed, at most 32 characters. A missing key file is created
// empty, readable by its owner alone; anything but a plain file is refused without waiting on it.
// The failures name the file as shownPath.
ApiKey readApiKey(const std::string& path, const std::string& shownPath);

// What one GET brought back: the whole body of a 2xx answer, or why there is none.
struct FeedAnswer {
    std::string body;
    std::string failure;  // in the player's words; empty when body is the answer
};

FeedAnswer downloadFeed(const std::string& url, const DownloadLimits& limits = DownloadLimits{},
                        const Transfer& transfer = Transfer{});

// Why a downloaded body must not replace the feed file at feedPath, or an empty text when it may: it
// must be a feed, and an error code may replace a town only when the player has left the town. A
// refused key is named as keyShown.
std::string feedBodyRefusal(const std::string& body, const std::string& feedPath,
                            const std::string& keyShown);

// A whole refresh: the address checked, the key read, the feed downloaded and, when it may, written
// over the feed file. Returns why it failed, in the player's words, or "" when the file was replaced.
std::string fetchCityFeed(const FeedPaths& paths, const std::string& baseAddress,
                          const DownloadLimits& limits = DownloadLimits{}, const Transfer& transfer = Transfer{});

// Whether the key file holds a key, read without creating it or waiting on it: the automatic
// refresh asks only while a key is set.
bool apiKeyPresent(const std::string& path);

// The action of a press in the city panel: refreshes the feed and keeps why it failed in
// refreshFailure.
void refreshCityFeed(CityState& city, const DownloadLimits& limits = DownloadLimits{});
