// What the helper asks a server: the address as libcurl's own parser reads it (the host it will
// connect to), and the request its kind of server expects (feed_servers.h).
#pragma once

#include "city/feed_transfer.h"

#include <optional>
#include <string>

// Whether the key may be sent to this server: an http or https address with a host, and https
// unless the host is this machine, with no path but one that names a kind of server. Neither the
// network nor a name server is asked.
bool feedAddressAllowed(const std::string& baseAddress);

// The request for the town at this address, as its kind of server expects it (its row's path and
// query with the keys escaped, and its header); empty when the address is not allowed.
std::optional<FeedRequest> feedRequest(const std::string& baseAddress, const std::string& key,
                                       const std::string& appKey);
