#include "city/feed_request.h"

#include "city/feed_address.h"
#include "city/feed_transfer.h"

#include <curl/curl.h>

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

}  // namespace

bool feedAddressAllowed(const std::string& baseAddress) {
    return serverAddress(baseAddress).allowed;
}

std::optional<FeedRequest> feedRequest(const std::string& baseAddress, const std::string& key,
                                       const std::string& appKey) {
    const ServerAddress server = serverAddress(baseAddress);
    if (!server.allowed) {
        return std::nullopt;
    }
    const ServerKind& kind = serverKind(server.format);
    FeedRequest request;
    request.direct = server.direct;
    EscapedKeys keys;
    keys.key = escapedForUrl(key);
    keys.appKey = appKey.empty() ? "" : escapedForUrl(appKey);
    request.url = server.origin + kind.requestPath(keys);
    if (kind.header != nullptr) {
        request.headers.push_back(kind.header);
    }
    return request;
}
