// The kinds of server a feed comes from, each one row: how its address names it, what it is asked,
// and what its feed carries that another's does not. Plain data and functions, no network, no
// parser: the settings page, the helper's request and the reader all take their kind from here.
#pragma once

#include <string>

// A MyHordes server is named by its scheme and host ("https://myhordes.eu"); a server of the
// original game's format by an address whose path is /xml ("https://www.hordes.fr/xml").
enum class FeedFormat { MyHordes, Original };

// A key as it goes into the request's query, already escaped for an address.
struct EscapedKeys {
    std::string key;
    std::string appKey;  // empty when the player has none
};

struct ServerKind {
    FeedFormat format;
    // The path an address ends with (past its host, trailing slashes aside) that names this kind.
    const char* addressPath;
    // What follows the server's origin in the request: its path and query.
    std::string (*requestPath)(const EscapedKeys& keys);
    // A header of the request's own, or none.
    const char* header;
    // Whether its feed carries the watchtower's estimates (`estimations/e`).
    bool carriesEstimates;
};

// The row of a kind of server.
const ServerKind& serverKind(FeedFormat format);

// The kind an address's path names (trailing slashes taken off), or none.
const ServerKind* serverKindForPath(const std::string& path);
