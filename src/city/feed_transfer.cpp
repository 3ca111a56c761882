#include "city/feed_transfer.h"

#include "base/program_identity.h"
#include "city/answer_limits.h"

#include <memory>

namespace {

struct CurlFree {
    void operator()(char* text) const { curl_free(text); }
};
using CurlTextPtr = std::unique_ptr<char, CurlFree>;

struct SlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using SlistPtr = std::unique_ptr<curl_slist, SlistFree>;

// Where the body goes while it arrives, and what went wrong with it.
struct BodySink {
    std::string* body = nullptr;
    long limit = 0;
    bool tooLarge = false;
};

// Counts as well as the size option does, because a server need not announce the size it sends.
size_t writeBody(char* data, size_t size, size_t count, void* record) {
    BodySink& sink = *static_cast<BodySink*>(record);
    const size_t bytes = size * count;
    if (bytes > static_cast<size_t>(sink.limit) - sink.body->size()) {
        sink.tooLarge = true;
        return 0;
    }
    sink.body->append(data, bytes);
    return bytes;
}

RefreshResult transferFailure(CURLcode result, const BodySink& sink) {
    if (sink.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        return RefreshResult::TooLarge;
    }
    switch (result) {
    case CURLE_OPERATION_TIMEDOUT:
        return RefreshResult::TimedOut;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return RefreshResult::Unreachable;
    case CURLE_PEER_FAILED_VERIFICATION:
        return RefreshResult::Certificate;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return RefreshResult::BadAddress;
    default:
        return RefreshResult::NetworkError;
    }
}

// libcurl asks this at every step of the transfer: a transfer the owner gave up on ends at the
// next call.
int stopWhenCancelled(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}

struct MultiCleanup {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using MultiPtr = std::unique_ptr<CURLM, MultiCleanup>;

// The transfer driven a tenth of a second at a time: the progress callback is asked at each step,
// so a cancelled transfer ends within that, where a plain perform may wait a second on a silent
// server before asking.
CURLcode performInSteps(CURL* handle, const std::atomic<bool>& cancel) {
    constexpr int kStepMs = 100;
    const MultiPtr multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), handle) != CURLM_OK) {
        return CURLE_FAILED_INIT;
    }
    CURLcode result = CURLE_OK;
    int running = 1;
    while (running > 0) {
        // Asked here too, so that a transfer given up ends at this step whatever it is waiting for.
        if (cancel.load()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running > 0 && curl_multi_poll(multi.get(), nullptr, 0, kStepMs, nullptr) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    int queued = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == handle) {
            result = message->data.result;
        }
    }
    curl_multi_remove_handle(multi.get(), handle);
    return result;
}

}  // namespace

std::string userAgent() {
    return std::string("Gloamwatch/") + kProgramVersion + " (+" + kProgramHomepage + ")";
}

std::string escapedForUrl(const std::string& text) {
    const CurlPtr handle(curl_easy_init());
    if (!handle) {
        return "";
    }
    const CurlTextPtr escaped(curl_easy_escape(handle.get(), text.data(), static_cast<int>(text.size())));
    return escaped ? escaped.get() : "";
}

FeedAnswer downloadFeed(const FeedRequest& request, const DownloadLimits& limits, const Transfer& transfer) {
    FeedAnswer answer;
    CurlPtr ownHandle;
    if (transfer.handle == nullptr) {
        ownHandle.reset(curl_easy_init());
    } else {
        // None of the last download's options stays.
        curl_easy_reset(transfer.handle);
    }
    CURL* const handle = transfer.handle != nullptr ? transfer.handle : ownHandle.get();
    if (handle == nullptr) {
        answer.failure = RefreshResult::NetworkError;
        return answer;
    }
    BodySink sink;
    sink.body = &answer.body;
    sink.limit = limits.maxBytes;
    SlistPtr headers;
    for (const std::string& header : request.headers) {
        curl_slist* longer = curl_slist_append(headers.get(), header.c_str());
        if (longer == nullptr) {
            answer.failure = RefreshResult::NetworkError;
            return answer;
        }
        headers.release();
        headers.reset(longer);
    }
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    // Every request says what asks, so that the server's keepers can tell the clock apart and reach
    // its authors.
    const std::string agent = userAgent();
    curl_easy_setopt(handle, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    // libcurl takes a proxy from the environment (http_proxy, HTTPS_PROXY, ALL_PROXY...) unless
    // told otherwise. Plain http carries the key in clear and goes only to this machine: a proxy
    // would see the key, and is never asked; https keeps the player's proxy, which sees nothing.
    if (request.direct) {
        curl_easy_setopt(handle, CURLOPT_PROXY, "");
        curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
    }
    // Minutes apart, each refresh is a connection of its own: one a server half-closed since the
    // last refresh would swallow the request.
    curl_easy_setopt(handle, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, 1L);
    // A body encoded without being asked for stays as it came, and is then no feed.
    curl_easy_setopt(handle, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // The name is resolved on a thread of libcurl's, under the limits below and the cancel flag; one
    // that hangs is left to end by itself, never waited for, when the transfer is given up.
    curl_easy_setopt(handle, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    CURLcode result = CURLE_OK;
    if (transfer.cancel != nullptr) {
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, stopWhenCancelled);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, transfer.cancel);
        result = performInSteps(handle, *transfer.cancel);
    } else {
        result = curl_easy_perform(handle);
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (result == CURLE_OK) {
        answer.limits = answerLimits(handle, status);
    }
    // The list lives as long as the handle may read it.
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
    if (result == CURLE_ABORTED_BY_CALLBACK) {
        answer.failure = RefreshResult::Interrupted;
    } else if (result != CURLE_OK) {
        answer.failure = transferFailure(result, sink);
    } else if (status == 429) {
        answer.failure = RefreshResult::TooManyRequests;
    } else if (status == 503) {
        answer.failure = RefreshResult::Unavailable;
    } else if (status < 200 || status > 299) {
        // A redirection is not followed, so its body is never the feed.
        answer.failure = RefreshResult::HttpError;
        answer.httpStatus = status;
    } else if (status == 204 || answer.body.empty()) {
        answer.failure = RefreshResult::EmptyAnswer;
    }
    if (answer.failure != RefreshResult::Done) {
        answer.body.clear();
    }
    return answer;
}
