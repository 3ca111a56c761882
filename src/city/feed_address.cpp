#include "city/feed_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>

#include <algorithm>

bool isLoopbackHost(const std::string& host) {
    if (strcasecmp(host.c_str(), "localhost") == 0) {
        return true;
    }
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        in6_addr address{};
        return inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &address) == 1 &&
               IN6_IS_ADDR_LOOPBACK(&address);
    }
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

bool startsWithNoCase(const std::string& text, const char* start) {
    const std::size_t length = std::char_traits<char>::length(start);
    return text.size() >= length && strncasecmp(text.c_str(), start, length) == 0;
}

// Where the address's path starts and what it is, read from its text alone: none for an address
// that holds what no server's address may.
AddressParts addressParts(const std::string& baseAddress) {
    AddressParts parts;
    // The path and query of the feed follow the address, so the address itself holds neither.
    for (const char c : baseAddress) {
        if (static_cast<unsigned char>(c) <= ' ' || c == '\x7f' || c == '?' || c == '#') {
            return parts;
        }
    }
    // libcurl takes "http:///xml/?k=" as a host named "xml": the host must follow the slashes.
    const std::size_t authority = startsWithNoCase(baseAddress, "http://")    ? 7
                                  : startsWithNoCase(baseAddress, "https://") ? 8
                                                                              : 0;
    if (authority == 0 || authority >= baseAddress.size() || baseAddress[authority] == '/') {
        return parts;
    }
    parts.pathStart = std::min(baseAddress.find('/', authority), baseAddress.size());
    std::string path = baseAddress.substr(parts.pathStart);
    while (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    const ServerKind* server = serverKindForPath(path);
    if (server == nullptr) {
        return parts;
    }
    parts.format = server->format;
    parts.wellFormed = true;
    return parts;
}

FeedFormat feedFormatOf(const std::string& baseAddress) {
    // Asked at every reading of the feed file, on whichever side reads it: the text alone tells.
    return addressParts(baseAddress).format;
}

bool feedAddressAccepted(const std::string& baseAddress) {
    const AddressParts parts = addressParts(baseAddress);
    if (!parts.wellFormed) {
        return false;
    }
    if (startsWithNoCase(baseAddress, "https://")) {
        return true;
    }
    // http: only to this machine. The host is what stands between the slashes and the path, past
    // any user name, without its port.
    std::string host = baseAddress.substr(7, parts.pathStart - 7);
    host = host.substr(host.rfind('@') == std::string::npos ? 0 : host.rfind('@') + 1);
    std::string port;
    if (!host.empty() && host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string::npos) {
            return false;
        }
        port = host.substr(close + 1);
        host = host.substr(0, close + 1);
    } else {
        const std::size_t colon = host.find(':');
        port = colon == std::string::npos ? "" : host.substr(colon);
        host = host.substr(0, colon);
        // As libcurl reads a loopback address written short ("127.1").
        in_addr address{};
        if (!host.empty() && inet_aton(host.c_str(), &address) != 0) {
            host = inet_ntoa(address);
        }
    }
    if (!port.empty()) {
        if (port[0] != ':' || port.size() > 6 || port.find_first_not_of("0123456789", 1) != std::string::npos ||
            (port.size() > 1 && std::stol(port.substr(1)) > 65535)) {
            return false;
        }
    }
    return !host.empty() && isLoopbackHost(host);
}
