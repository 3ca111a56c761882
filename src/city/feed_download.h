// Fetching a fresh copy of the player's feed over the local feed file.
#pragma once

#include "city/request_limits.h"
#include "city/city_report.h"
#include "city/refresh_outcome.h"

#include <curl/curl.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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


// What a refresh asks: the address with the key, and the request's own headers.
struct FeedRequest {
    FeedFormat format = FeedFormat::MyHordes;
    bool direct = false;  // never through a proxy: plain http, or this machine's own address
    std::string url;
    std::vector<std::string> headers;
};

// How long a download may keep the clock waiting, and how much it may bring.
struct DownloadLimits {
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 20000;
    long maxBytes = kFeedSizeLimit;
};

// The first line of the address file (data/feed_address.txt) when it exists, else MyHordes' main
// server.
std::string readFeedBaseAddress(const std::string& path);

// The kind of server an address names, allowed or not.
FeedFormat feedFormatOf(const std::string& baseAddress);

// What every request says it comes from: "Gloamwatch/1.0.0 (+https://gloamwatch.github.io)".
std::string userAgent();

// How far the machine's clock runs ahead of the game's (behind: below zero), from the game's time in
// an answer and the machine's when the request was sent and when its answer came: whatever the
// request took is allowed for, and the game's time is written to the second below. None when the
// machine's clock went back meanwhile.
std::optional<long> machineClockAhead(time_t gameTime, time_t sentAt, time_t answeredAt);

// Whether the key may be sent to this server: an http or https address with a host, and https
// unless the host is this machine, with no path but /xml. Neither the network nor a name server is
// asked.
bool feedAddressAllowed(const std::string& baseAddress);

// The request for the town at this address: a MyHordes server is asked for its XML API's town with
// the key, French and the application key when there is one; a server of the original format is
// sent "/xml/?k=KEY". Empty when the address is not allowed.
std::optional<FeedRequest> feedRequest(const std::string& baseAddress, const std::string& key,
                                       const std::string& appKey);

// The player's key, or why there is none to send.
struct ApiKey {
    std::string key;
    RefreshResult failure = RefreshResult::Done;  // Done when key holds a key
};

// The first line of the key file, trimmed, at most 32 characters. A missing key file is created
// empty, readable by its owner alone; anything but a plain file is refused without waiting on it.
ApiKey readApiKey(const std::string& path);

// The optional application key (data/appkey.txt): empty when there is none. Read as the key is;
// failure is set only for a file that is there and cannot be read.
ApiKey readAppKey(const std::string& path);

// The player's name in the game, the first line of data/pseudo.txt, trimmed; empty when there is
// none. Read without waiting on the file.
std::string readPlayerName(const std::string& path);

// What one GET brought back: the whole body of a 2xx answer, or why there is none, and what the
// server said of its limits.
struct FeedAnswer {
    std::string body;
    RefreshResult failure = RefreshResult::Done;  // Done when body is the answer
    long httpStatus = 0;                          // for HttpError
    ServerLimits limits;
};

FeedAnswer downloadFeed(const FeedRequest& request, const DownloadLimits& limits = DownloadLimits{},
                        const Transfer& transfer = Transfer{});

// Whether a downloaded body may replace the feed file at feedPath (Done) or why not: it must be a
// feed, and an error code may replace a town only when the player has left the town.
RefreshOutcome feedBodyRefusal(const std::string& body, const std::string& feedPath);

// A whole refresh: the address checked, the keys read, the feed downloaded and, when it may,
// written over the feed file.
RefreshOutcome fetchCityFeed(const FeedPaths& paths, const std::string& baseAddress,
                             const DownloadLimits& limits = DownloadLimits{}, const Transfer& transfer = Transfer{});

// Whether the key file holds a key, read without creating it or waiting on it: opening the panel
// over an old town asks only while a key is set, and only a request with a key is counted.
bool apiKeyPresent(const std::string& path);
