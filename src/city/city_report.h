// The player's feed file read into the town's facts, in one pass, with no word of the panel's.
#pragma once

#include "city/town_facts.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

constexpr const char* kCityFeedFile = "data/city_fr.xml";
constexpr const char* kApiKeyFile = "data/apikey_fr.txt";

// A real feed weighs a few dozen kilobytes. Anything far larger is refused, by the download and by
// the reader alike, so that a stray file cannot hold the worker long or weigh on the memory.
constexpr long kFeedSizeLimit = 4L * 1024 * 1024;

// Why a file that is there is no feed. A missing file is none of these: it is the normal state
// before the first download.
enum class FeedFault { None, NotAFile, TooLarge, Unreadable, OutOfMemory, BadXml, NotHordes };
struct FeedProblem {
    FeedFault fault = FeedFault::None;
    int error = 0;       // Unreadable: the errno
    std::string detail;  // BadXml: libxml2's message on one line, if any; NotHordes: the root's name
    int line = 0;        // BadXml: the line, when libxml2's message does not name it itself
};

// The two kinds of server the address names: a MyHordes server by its scheme and host
// ("https://myhordes.eu"), or a server of the original game's format by an address whose path is
// /xml ("https://www.hordes.fr/xml"). Only MyHordes' feed carries the watchtower's estimates.
enum class FeedFormat { MyHordes, Original };

// The town of the feed file, and why the file is no feed. It is made away from the loop, on the
// download worker. The player's own place comes from the feed's owner; a feed without one (MyHordes
// without an application key) is searched for the citizen named playerName, when there is one.
struct TownRead {
    TownFacts facts;
    FeedProblem problem;
};
TownRead readTownFacts(const char* path, const std::string& playerName = "",
                       FeedFormat format = FeedFormat::MyHordes);

// What a document holds, judged as the reader judges it: a feed is well-formed XML whose root is
// hordes, and it holds either a town or an error code.
enum class FeedContent { NotAFeed, Town, Error };
struct FeedCheck {
    FeedContent content = FeedContent::NotAFeed;
    std::string errorCode;  // set when content is Error
    std::optional<time_t> gameTime;  // when the server says what time it was in the game
};
FeedCheck checkFeedDocument(const std::string& bytes);
// The same for a file, read without ever waiting on it; a missing or unreadable file is no feed.
FeedCheck checkFeedFile(const char* path);

// The leading decimal integer of a feed attribute, 0 when there is none, held to 32 bits.
int32_t feedInteger(const char* text);

// The leading decimal number of a feed attribute ("1.5"), 0 when there is none or it is no number.
double feedDecimal(const char* text);

// A bank item's icon from its "img": the original game wrote "water", MyHordes writes the asset's
// path, "item/item_water.85230dbb.gif" (or without the hash, "item/item_water.gif"). All are "water".
std::string itemIcon(const std::string& image);

// The game's "YYYY-MM-DD HH:MM:SS", Paris time as the process reads local time; none when the text
// is not a whole date and time of that form.
std::optional<time_t> gameTimeOf(const char* text);
