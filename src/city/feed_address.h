// The address's rules: what an address of the feed's server may be, read from its text alone (no
// network, no libcurl), and the kind of server it names. The helper checks an address again with
// libcurl's own parser before the key is sent (feedAddressAllowed, feed_request.h).
#pragma once

#include "city/feed_servers.h"

#include <string>

// The game is played on MyHordes; the original game's servers no longer answer.
constexpr const char* kDefaultFeedBaseAddress = "https://myhordes.eu";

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
// this machine, with no path but one that names a kind of server. The helper checks it again with
// libcurl's own parser before the key is sent (feedAddressAllowed), so that an address only this
// look passes is never asked.
bool feedAddressAccepted(const std::string& baseAddress);
