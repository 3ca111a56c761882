// Answers a server, or anything between it and the player, could send to harm the clock, made here
// at their full size: each is refused, or read with its texts cut to what the panel can show.
#pragma once

#include "city/town_reading.h"

#include <string>
#include <vector>

struct HostileFeed {
    const char* name;
    std::string bytes;
    FeedFault refusal;  // None: read, its texts cut
};

// The document's element, to follow a declaration and a DOCTYPE.
inline std::string hostileTownElement(const std::string& city, const std::string& citizens = "") {
    return "<hordes><headers><game days=\"5\" datetime=\"x\"/></headers><data><city city=\"" + city +
           "\"/><citizens>" + citizens + "</citizens></data></hordes>\n";
}

inline std::string hostileTownFeed(const std::string& city, const std::string& citizens = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + hostileTownElement(city, citizens);
}

// Just under the size every answer and file is held to.
inline std::size_t nearTheCap(const std::string& around) {
    return static_cast<std::size_t>(kFeedSizeLimit) - around.size() - 16;
}

inline std::vector<HostileFeed> hostileFeeds() {
    std::vector<HostileFeed> feeds;
    // A 10 KB entity named 1000 times: 13 KB that would be a 10 MB town name.
    std::string references;
    for (int i = 0; i < 1000; ++i) {
        references += "&n;";
    }
    feeds.push_back({"internal entity named a thousand times",
                     "<?xml version=\"1.0\"?><!DOCTYPE hordes [<!ENTITY n \"" + std::string(10000, 'n') + "\">]>" +
                         hostileTownElement(references),
                     FeedFault::Entities});
    feeds.push_back({"external entity",
                     "<?xml version=\"1.0\"?>\n<!DOCTYPE hordes [\n  <!ENTITY secret SYSTEM \"file:///etc/passwd\">\n]>\n" +
                         hostileTownElement("Ville &secret;"),
                     FeedFault::Entities});
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE hordes [<!ENTITY l0 \"ha\">";
    for (int level = 1; level <= 9; ++level) {
        laughs += "<!ENTITY l" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i) {
            laughs += "&l" + std::to_string(level - 1) + ";";
        }
        laughs += "\">";
    }
    feeds.push_back({"billion laughs", laughs + "]>" + hostileTownElement("&l9;"), FeedFault::Entities});

    const std::string shell = hostileTownFeed("");
    feeds.push_back({"4 MiB literal town name", hostileTownFeed(std::string(nearTheCap(shell), 'V')), FeedFault::None});

    // A thousand citizens, each named by 4 KB of two-byte characters: the cut never parts one.
    std::string crowd;
    for (int i = 0; i < 1000; ++i) {
        std::string name;
        for (int c = 0; c < 2000; ++c) {
            name += "\xC3\xA9";  // é
        }
        crowd += "<citizen name=\"" + name + "\" out=\"1\"/>";
    }
    feeds.push_back({"1000 citizens with 4 KB names", hostileTownFeed("Ville", crowd), FeedFault::None});

    // Valid XML, 1 MB: a parser that compares each attribute with every other one before it would
    // spend most of a minute on it.
    std::string attributes;
    for (int i = 0; i < 100000; ++i) {
        attributes += " a" + std::to_string(i) + "=\"\"";
    }
    feeds.push_back({"100,000 attributes on the root",
                     "<?xml version=\"1.0\"?>\n<hordes" + attributes + "><data><city city=\"Ville\"/></data></hordes>",
                     FeedFault::Crowded});

    std::string namespaces;
    for (int i = 0; i < 2000; ++i) {
        namespaces += "<e xmlns:p" + std::to_string(i) + "=\"urn:" + std::to_string(i) + "\">";
    }
    feeds.push_back({"namespaces declared by the thousand", "<hordes>" + namespaces + "</hordes>", FeedFault::Crowded});

    const std::string errorShell = "<?xml version=\"1.0\"?>\n<hordes><error code=\"\"/></hordes>\n";
    feeds.push_back({"4 MiB error code",
                     "<?xml version=\"1.0\"?>\n<hordes><error code=\"" + std::string(nearTheCap(errorShell), 'e') +
                         "\"/></hordes>\n",
                     FeedFault::None});

    // UTF-16 hides every '<' from a look at the bytes as ASCII.
    const std::string ascii = "<hordes><data><city city=\"Ville\"/></data></hordes>";
    std::string wide = "\xFF\xFE";
    for (const char c : ascii) {
        wide += c;
        wide += '\0';
    }
    feeds.push_back({"UTF-16", wide, FeedFault::Encoding});
    feeds.push_back({"UTF-7 declared",
                     "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n+ADw-hordes+AD4-+ADw-/hordes+AD4-",
                     FeedFault::Encoding});
    return feeds;
}
