// The player's feed file read into the town's facts, in one pass, with no word of the panel's.
#pragma once

#include "base/player_files.h"
#include "city/feed_servers.h"
#include "city/town_facts.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

constexpr const char* kCityFeedFile = inDataFolder(PlayerFile::Feed);
constexpr const char* kApiKeyFile = inDataFolder(PlayerFile::Key);

// A real feed weighs a few dozen kilobytes. Anything far larger is refused, by the download and by
// the reader alike, so that a stray file cannot hold the worker long or weigh on the memory.
constexpr long kFeedSizeLimit = 4L * 1024 * 1024;

// Why a file that is there is no feed. A missing file is none of these: it is the normal state
// before the first download. Entities: a DOCTYPE that declares entities (the game's servers never
// send one, and an entity is how a few kilobytes become megabytes of names). Crowded: an element
// with more attributes, or a document with more namespace declarations, than any feed has, which
// the parser would compare two by two. Encoding: one the reader does not read (anything but UTF-8,
// ASCII and the 8-bit Latin ones): detail names it. Abandoned: the read was given up half-way
// because the program is closing. ReaderFailed: the process that reads it crashed, ran out of
// time or answered nonsense; the town read before is kept.
enum class FeedFault {
    None, NotAFile, TooLarge, Unreadable, OutOfMemory, BadXml, NotHordes, Entities, Crowded, Encoding, Abandoned,
    ReaderFailed
};
struct FeedProblem {
    FeedFault fault = FeedFault::None;
    int error = 0;       // Unreadable: the errno
    std::string detail;  // BadXml: libxml2's message on one line, if any; NotHordes: the root's name
    int line = 0;        // BadXml: the line, when libxml2's message does not name it itself
};

// The most attributes one element may carry, and namespace declarations a document may make: a
// feed's elements carry a dozen, its root declares two namespaces.
constexpr int kMaxAttributesPerElement = 64;
constexpr int kMaxNamespaceDeclarations = 32;

// The town of the feed file, and why the file is no feed. It is made away from the loop, on the
// download worker. The player's own place comes from the feed's owner; a feed without one (MyHordes
// without an application key) is searched for the citizen named playerName, when there is one.
struct TownRead {
    TownFacts facts;
    FeedProblem problem;
};
// A read is a plain function over the bytes: it may be given up between two nodes by setting
// cancel, and gives back all it took once over. Any document within the size cap costs it well
// under a second and a few times its size in memory.
TownRead readTownFacts(const char* path, const std::string& playerName = "",
                       const std::atomic<bool>* cancel = nullptr, FeedFormat format = FeedFormat::MyHordes);
TownRead readTownBytes(std::string bytes, const std::string& playerName = "",
                       const std::atomic<bool>* cancel = nullptr, FeedFormat format = FeedFormat::MyHordes);

// What a document holds, judged as the reader judges it: a feed is well-formed XML whose root is
// hordes, and it holds either a town or an error code.
enum class FeedContent { NotAFeed, Town, Error };
struct FeedCheck {
    FeedContent content = FeedContent::NotAFeed;
    FeedFault fault = FeedFault::None;  // why it is no feed, when the reader could tell
    std::string errorCode;              // set when content is Error, cut as the reader cuts it
    std::optional<time_t> gameTime;     // when the server says what time it was in the game
};
FeedCheck checkFeedDocument(const std::string& bytes, const std::atomic<bool>* cancel = nullptr);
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
