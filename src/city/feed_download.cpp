#include "city/feed_download.h"

#include <curl/curl.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>

namespace {

struct CurlCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlPtr = std::unique_ptr<CURL, CurlCleanup>;

struct CurlFree {
    void operator()(char* text) const { curl_free(text); }
};

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileClose>;

const char* const kUnreachable = "serveur injoignable";
const char* const kTimedOut = "délai dépassé";
const char* const kTooLarge = "réponse trop grande";
const char* const kDataFolder = "dossier data/ inaccessible";
const char* const kNetworkError = "erreur réseau";

std::string trimmed(const std::string& text) {
    const char* const blanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Where the body goes while it arrives, and what went wrong with it.
struct BodySink {
    std::FILE* file = nullptr;
    long limit = 0;
    long written = 0;
    bool tooLarge = false;
    bool writeFailed = false;
};

// Counts as well as the size option does, because a server need not announce the size it sends.
size_t writeBody(char* data, size_t size, size_t count, void* record) {
    BodySink& sink = *static_cast<BodySink*>(record);
    const size_t bytes = size * count;
    if (bytes > static_cast<size_t>(sink.limit - sink.written)) {
        sink.tooLarge = true;
        return 0;
    }
    if (std::fwrite(data, 1, bytes, sink.file) != bytes) {
        sink.writeFailed = true;
        return 0;
    }
    sink.written += static_cast<long>(bytes);
    return bytes;
}

std::string transferFailure(CURLcode result, const BodySink& sink) {
    if (sink.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        return kTooLarge;
    }
    if (sink.writeFailed) {
        return kDataFolder;
    }
    switch (result) {
    case CURLE_OPERATION_TIMEDOUT:
        return kTimedOut;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return kUnreachable;
    default:
        return kNetworkError;
    }
}

// The whole body is on disk before the old feed is given up.
bool finishFile(FilePtr file) {
    const bool flushed = std::fflush(file.get()) == 0 && fsync(fileno(file.get())) == 0;
    return std::fclose(file.release()) == 0 && flushed;
}

std::string escapedForUrl(CURL* handle, const std::string& text) {
    const std::unique_ptr<char, CurlFree> escaped(
        curl_easy_escape(handle, text.data(), static_cast<int>(text.size())));
    return escaped ? escaped.get() : "";
}

}  // namespace

std::string readFeedBaseAddress(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    if (!file || !std::getline(file, line)) {
        return kDefaultFeedBaseAddress;
    }
    std::string address = trimmed(line);
    // The feed's path is added with its own slash.
    while (!address.empty() && address.back() == '/') {
        address.pop_back();
    }
    return address.empty() ? kDefaultFeedBaseAddress : address;
}

std::string readApiKey(const char* path) {
    // The key gives access to the player's account: a key file made here is the owner's alone.
    const int fd = open(path, O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return "";
    }
    std::string line;
    char block[256];
    ssize_t got = 0;
    while (line.find('\n') == std::string::npos && line.size() < 4096 &&
           (got = read(fd, block, sizeof block)) > 0) {
        line.append(block, static_cast<std::size_t>(got));
    }
    close(fd);
    line = trimmed(line.substr(0, line.find('\n')));
    return trimmed(line.substr(0, kMaxKeyLength));
}

std::string downloadToFile(const std::string& path, const std::string& url,
                           const DownloadLimits& limits) {
    const std::string partial = path + ".tmp";
    std::remove(partial.c_str());  // left by a download that was cut short
    FilePtr file(std::fopen(partial.c_str(), "wbx"));
    if (!file) {
        return kDataFolder;
    }

    std::string failure;
    const CurlPtr handle(curl_easy_init());
    BodySink sink;
    sink.file = file.get();
    sink.limit = limits.maxBytes;
    if (!handle) {
        failure = kNetworkError;
    } else {
        curl_easy_setopt(handle.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle.get(), CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle.get(), CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle.get(), CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
        curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
        curl_easy_setopt(handle.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
        curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, writeBody);
        curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &sink);
        const CURLcode result = curl_easy_perform(handle.get());
        long status = 0;
        curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
        if (result != CURLE_OK) {
            failure = transferFailure(result, sink);
        } else if (status >= 400) {
            failure = "erreur HTTP " + std::to_string(status);
        }
    }

    if (!finishFile(std::move(file)) && failure.empty()) {
        failure = kDataFolder;
    }
    if (failure.empty() && std::rename(partial.c_str(), path.c_str()) != 0) {
        failure = kDataFolder;
    }
    if (!failure.empty()) {
        std::remove(partial.c_str());
    }
    return failure;
}

void refreshCityFeed(CityState& city, const DownloadLimits& limits) {
    const std::string key = readApiKey(city.paths.key.c_str());
    std::string url = city.feedBaseAddress + "/xml/?k=";
    if (const CurlPtr handle{curl_easy_init()}) {
        url += escapedForUrl(handle.get(), key);
    }
    city.refreshFailure = downloadToFile(city.paths.feed, url, limits);
}
