#include "city/feed_servers.h"

namespace {

std::string myHordesRequest(const EscapedKeys& keys) {
    std::string path = "/api/x/v2/xml/town?userkey=" + keys.key + "&lang=fr";
    if (!keys.appKey.empty()) {
        path += "&appkey=" + keys.appKey;
    }
    return path;
}

std::string originalRequest(const EscapedKeys& keys) {
    return "/xml/?k=" + keys.key;
}

constexpr ServerKind kServerKinds[] = {
    // The server's messages follow the language asked for; its own is German.
    {FeedFormat::MyHordes, "", myHordesRequest, "Accept-Language: fr", true},
    // The original format has no application key and no watchtower's estimates.
    {FeedFormat::Original, "/xml", originalRequest, nullptr, false},
};

}  // namespace

const ServerKind& serverKind(FeedFormat format) {
    for (const ServerKind& server : kServerKinds) {
        if (server.format == format) {
            return server;
        }
    }
    return kServerKinds[0];
}

const ServerKind* serverKindForPath(const std::string& path) {
    for (const ServerKind& server : kServerKinds) {
        if (path == server.addressPath) {
            return &server;
        }
    }
    return nullptr;
}
