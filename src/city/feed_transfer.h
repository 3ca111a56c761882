// One HTTP transfer with libcurl: what is sent, what came back, and nothing of what it means.
#pragma once

#include "city/feed_files.h"
#include "city/refresh_outcome.h"
#include "city/request_limits.h"

#include <curl/curl.h>

#include <atomic>
#include <memory>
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

// What a refresh asks: the address with the key, and the request's own headers.
struct FeedRequest {
    bool direct = false;  // never through a proxy: plain http, or this machine's own address
    std::string url;
    std::vector<std::string> headers;
};

// What every request says it comes from: "Gloamwatch/1.0.0 (+https://gloamwatch.github.io)".
std::string userAgent();

// A text as it may stand in an address's query (libcurl's escape); empty when libcurl cannot.
std::string escapedForUrl(const std::string& text);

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
