#include "city/feed_download.h"

#include "base/careful_read.h"
#include "base/player_files.h"
#include "base/program_identity.h"
#include "base/text.h"
#include "base/whole_file.h"
#include "city/city_state.h"
#include "clock/time_of_day.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace {

struct CurlUrlCleanup {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlUrlPtr = std::unique_ptr<CURLU, CurlUrlCleanup>;

struct CurlFree {
    void operator()(char* text) const { curl_free(text); }
};
using CurlTextPtr = std::unique_ptr<char, CurlFree>;

struct SlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using SlistPtr = std::unique_ptr<curl_slist, SlistFree>;

// Why a file could not be made in the player's folder.
RefreshResult folderProblem(const std::string& filePath) {
    const std::size_t slash = filePath.find_last_of('/');
    const std::string folder =
        slash == std::string::npos || slash == 0 ? std::string(slash == 0 ? "/" : ".") : filePath.substr(0, slash);
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return RefreshResult::FolderMissing;
    }
    if (access(folder.c_str(), W_OK) != 0) {
        return RefreshResult::FolderReadOnly;
    }
    return RefreshResult::FolderUnwritable;
}

// The key gives access to the player's account: a key file made here is the owner's alone, and is
// never made through a link, which would put it wherever the link points.
RefreshResult createEmptyKeyFile(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        playerFileMode(PlayerFile::Key));
    if (fd >= 0) {
        close(fd);
        return RefreshResult::NoKey;
    }
    // Something is there that could not be opened: a dangling link, or a file just made.
    return errno == EEXIST ? RefreshResult::UnreadableKey : folderProblem(path);
}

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

std::string escapedForUrl(const std::string& text) {
    const CurlPtr handle(curl_easy_init());
    if (!handle) {
        return "";
    }
    const CurlTextPtr escaped(curl_easy_escape(handle.get(), text.data(), static_cast<int>(text.size())));
    return escaped ? escaped.get() : "";
}

// An application key is longer than the player's; a line far longer is no key.
constexpr std::size_t kMaxAppKeyLength = 256;

// What an address names, once checked.
struct ServerAddress {
    bool allowed = false;
    bool direct = false;  // asked without any proxy: http, or a host of this machine
    FeedFormat format = FeedFormat::MyHordes;
    std::string origin;  // scheme, host and port: what the request's path follows
};

ServerAddress serverAddress(const std::string& baseAddress) {
    ServerAddress server;
    const AddressParts parts = addressParts(baseAddress);
    server.format = parts.format;
    if (!parts.wellFormed) {
        return server;
    }
    const std::size_t pathStart = parts.pathStart;
    server.origin = baseAddress.substr(0, pathStart);
    // The host as libcurl's own parser reads it is the one it will connect to.
    const CurlUrlPtr url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, (server.origin + "/xml/?k=").c_str(), 0) != CURLUE_OK) {
        return server;
    }
    char* schemePart = nullptr;
    char* hostPart = nullptr;
    curl_url_get(url.get(), CURLUPART_SCHEME, &schemePart, 0);
    const CurlTextPtr scheme(schemePart);
    curl_url_get(url.get(), CURLUPART_HOST, &hostPart, 0);
    const CurlTextPtr host(hostPart);
    if (!scheme || !host || *host == '\0') {
        return server;
    }
    const std::string schemeName = scheme.get();
    // The key travels in clear over http: only to this machine.
    const bool loopback = isLoopbackHost(host.get());
    server.allowed = schemeName == "https" || (schemeName == "http" && loopback);
    server.direct = schemeName == "http" || loopback;
    return server;
}

// A header's value in the last answer, or nullptr.
const char* answerHeader(CURL* handle, const char* name) {
    curl_header* header = nullptr;
    if (curl_easy_header(handle, name, 0, CURLH_HEADER, -1, &header) != CURLHE_OK || header == nullptr) {
        return nullptr;
    }
    return header->value;
}

// A whole number written alone, or -1.
long long plainNumber(const char* text) {
    if (text == nullptr) {
        return -1;
    }
    const std::string value = trimmed(text);
    if (value.empty() || value.size() > 18 ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return -1;
    }
    return std::stoll(value);
}

// What the answer's headers say of the server's limits.
ServerLimits limitsOf(CURL* handle, long status) {
    ServerLimits limits;
    limits.refused = status == 429 || status == 503;
    if (const char* retryAfter = answerHeader(handle, "Retry-After")) {
        // Seconds, or an HTTP date.
        const long long seconds = plainNumber(retryAfter);
        if (seconds >= 0) {
            limits.retryAfterSeconds = static_cast<long>(std::min<long long>(seconds, 1L << 30));
        } else if (const time_t at = curl_getdate(retryAfter, nullptr); at > 0) {
            limits.retryAt = at;
        }
    }
    // MyHordes gives an instant, in seconds since the epoch, not a count of seconds.
    if (const long long at = plainNumber(answerHeader(handle, "X-RateLimit-Retry-After")); at > 0) {
        limits.retryAt = std::max(limits.retryAt, static_cast<time_t>(at));
    }
    const long long remaining = plainNumber(answerHeader(handle, "X-RateLimit-Remaining"));
    limits.remaining = static_cast<long>(std::min<long long>(remaining, 1L << 30));
    return limits;
}

// Whether a feed that came back may replace the file: Done when it may.
RefreshOutcome refusalOf(const FeedCheck& answer, const std::string& feedPath) {
    RefreshOutcome outcome;
    switch (answer.content) {
    case FeedContent::NotAFeed:
        outcome.result = answer.fault == FeedFault::Entities    ? RefreshResult::Entities
                         : answer.fault == FeedFault::Abandoned ? RefreshResult::Interrupted
                                                                : RefreshResult::Unexpected;
        return outcome;
    case FeedContent::Town:
        return outcome;
    case FeedContent::Error:
        break;
    }
    // The player has left the town: the feed is right to say so. Otherwise the code says why no
    // town came (the attack, a refused key, a server out of service), and the last town is worth
    // more than that, unless there is none to keep.
    if (answer.errorCode == "not_in_game" || checkFeedFile(feedPath.c_str()).content != FeedContent::Town) {
        return outcome;
    }
    outcome.result = RefreshResult::ServerError;
    outcome.serverCode = answer.errorCode;
    return outcome;
}

}  // namespace

std::string userAgent() {
    return std::string("Gloamwatch/") + kProgramVersion + " (+" + kProgramHomepage + ")";
}

std::optional<long> machineClockAhead(time_t gameTime, time_t sentAt, time_t answeredAt) {
    if (answeredAt < sentAt) {
        return std::nullopt;  // the machine's clock was set back during the request: no measure
    }
    // The server wrote its time, to the second below, at some instant of the request.
    if (gameTime + 1 < sentAt) {
        return static_cast<long>(sentAt - (gameTime + 1));
    }
    if (gameTime > answeredAt) {
        return -static_cast<long>(gameTime - answeredAt);
    }
    return 0L;
}

bool feedAddressAllowed(const std::string& baseAddress) {
    return serverAddress(baseAddress).allowed;
}

std::optional<FeedRequest> feedRequest(const std::string& baseAddress, const std::string& key,
                                       const std::string& appKey) {
    const ServerAddress server = serverAddress(baseAddress);
    if (!server.allowed) {
        return std::nullopt;
    }
    FeedRequest request;
    request.format = server.format;
    request.direct = server.direct;
    if (server.format == FeedFormat::Original) {
        request.url = server.origin + "/xml/?k=" + escapedForUrl(key);
        return request;
    }
    request.url = server.origin + "/api/x/v2/xml/town?userkey=" + escapedForUrl(key) + "&lang=fr";
    if (!appKey.empty()) {
        request.url += "&appkey=" + escapedForUrl(appKey);
    }
    // The server's messages follow the language asked for; its own is German.
    request.headers.push_back("Accept-Language: fr");
    return request;
}

ApiKey readApiKey(const std::string& path) {
    ApiKey result;
    const FirstLine line = readFirstLine(path);
    if (line.error == ENOENT) {
        result.failure = createEmptyKeyFile(path);
        return result;
    }
    if (line.error != 0) {
        result.failure = RefreshResult::UnreadableKey;
        return result;
    }
    result.key = trimmed(trimmed(line.text).substr(0, kMaxKeyLength));
    if (result.key.empty()) {
        result.failure = RefreshResult::NoKey;
    }
    return result;
}

ApiKey readAppKey(const std::string& path) {
    ApiKey result;
    const FirstLine line = readFirstLine(path);
    if (line.error == ENOENT) {
        return result;
    }
    result.key = trimmed(line.text);
    if (line.error != 0 || result.key.size() > kMaxAppKeyLength) {
        result.key.clear();
        result.failure = RefreshResult::UnreadableAppKey;
    }
    return result;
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
        answer.limits = limitsOf(handle, status);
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

RefreshOutcome feedBodyRefusal(const std::string& body, const std::string& feedPath) {
    return refusalOf(checkFeedDocument(body), feedPath);
}

RefreshOutcome fetchCityFeed(const FeedPaths& paths, const std::string& baseAddress,
                             const DownloadLimits& limits, const Transfer& transfer) {
    RefreshOutcome outcome;
    if (!feedAddressAllowed(baseAddress)) {
        outcome.result = RefreshResult::BadAddress;
        return outcome;
    }
    const ApiKey key = readApiKey(paths.key);
    if (key.failure != RefreshResult::Done) {
        outcome.result = key.failure;
        return outcome;
    }
    const ApiKey appKey = readAppKey(paths.appKey);
    if (appKey.failure != RefreshResult::Done) {
        outcome.result = appKey.failure;
        return outcome;
    }
    const std::optional<FeedRequest> request = feedRequest(baseAddress, key.key, appKey.key);
    if (!request) {
        outcome.result = RefreshResult::BadAddress;
        return outcome;
    }
    const time_t sentAt = std::time(nullptr);
    const FeedAnswer answer = downloadFeed(*request, limits, transfer);
    const time_t answeredAt = std::time(nullptr);
    outcome.limits = answer.limits;
    // With an application key the server counts twice the requests over twice the time.
    if (!appKey.key.empty()) {
        outcome.limits.windowSeconds *= 2;
    }
    if (answer.failure != RefreshResult::Done) {
        outcome.result = answer.failure;
        outcome.httpStatus = answer.httpStatus;
        return outcome;
    }
    if (transfer.cancel != nullptr && transfer.cancel->load()) {
        outcome.result = RefreshResult::Interrupted;  // the program is closing: the feed stays as it was
        return outcome;
    }
    const FeedCheck check = checkFeedDocument(answer.body, transfer.cancel);
    // Asked too often, the server says so in a feed: that says nothing of the town, old or none.
    if (check.content == FeedContent::Error && check.errorCode == "rate_limit_reached") {
        outcome.limits.refused = true;
        outcome.result = RefreshResult::TooManyRequests;
        return outcome;
    }
    const RefreshOutcome refusal = refusalOf(check, paths.feed);
    outcome.result = refusal.result;
    outcome.serverCode = refusal.serverCode;
    if (outcome.result == RefreshResult::Done && !replaceFileWhole(paths.feed, answer.body, playerFileMode(PlayerFile::Feed))) {
        outcome.result = folderProblem(paths.feed);
    }
    if (outcome.result == RefreshResult::Done && check.gameTime) {
        outcome.machineClockAhead = machineClockAhead(*check.gameTime, sentAt, answeredAt);
    }
    return outcome;
}
