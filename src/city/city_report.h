// The town figures of the player's feed, turned into the finished lines the city panel draws.
#pragma once

#include "base/log.h"
#include "ui/surface.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class ReportStatus { Ready, NoFeed, FeedError };

// Where the feed says the player is: the "out" attribute of the owner's citizen entry.
enum class OwnerPlace { Unknown, InTown, Outside };

constexpr const char* kCityFeedFile = "data/city_fr.xml";
constexpr const char* kApiKeyFile = "data/apikey_fr.txt";

// A real feed weighs a few dozen kilobytes. Anything far larger is refused, by the download and by
// the reader alike, so that a stray file cannot stall the clock four times a second.
constexpr long kFeedSizeLimit = 4L * 1024 * 1024;

constexpr std::size_t kMaxCitizenNames = 1000;

struct CityReport {
    ReportStatus status = ReportStatus::NoFeed;
    std::array<std::string, 3> messageLines;  // shown instead of the data unless Ready
    std::string titleLine;
    std::string dateLine;
    std::string refreshLabel;
    std::string gateLine;
    bool gateOpen = false;
    SurfacePtr gateImage;  // gateLine rendered, white
    std::string waterLine;
    std::string jerrycanLine;
    std::string defenceTotalLine;
    std::array<std::string, 3> defenceLines;
    std::array<std::string, 5> bankLines;
    std::string citizensLine;
    int32_t citizenCount = 0;
    std::vector<std::string> citizenNames;  // at most 1000, in document order
    std::vector<bool> citizensOutside;      // beside each name: outside the town
    OwnerPlace ownerPlace = OwnerPlace::Unknown;

    // The last problem written to standard error. It outlives the reads, so that a file that stays
    // bad is reported once and not four times a second.
    LogMemory said;
};

// Reads the feed file and replaces the whole report (but for what was already reported). The key
// file is named, as keyPath (the path as the player knows it), in the message of a feed whose key
// was refused.
// The player's own place comes from the feed's owner; a feed without one (MyHordes without an
// application key) is searched for the citizen named playerName, when there is one.
void readCityReport(CityReport& report, TTF_Font* panelFont, const char* path = kCityFeedFile,
                    const std::string& keyPath = kApiKeyFile, const std::string& playerName = "");

// The same read spread over several calls, so that no Tick holds a long one: the file's bytes are
// taken at the start, then each call goes on for at most `budget` of the document's nodes (0: to
// the end). The report stays as it was until the call that ends the read replaces it whole, and
// returns true.
struct FeedRead;
struct FeedReadEnd {
    void operator()(FeedRead* read) const;
};
using FeedReadPtr = std::unique_ptr<FeedRead, FeedReadEnd>;
FeedReadPtr startCityReport(const char* path, const std::string& playerName = "");
bool continueCityReport(FeedRead& read, CityReport& report, TTF_Font* panelFont, const char* path,
                        const std::string& keyPath, long budget);

// What a document holds, judged as the reader judges it: a feed is well-formed XML whose root is
// hordes, and it holds either a town or an error code.
enum class FeedContent { NotAFeed, Town, Error };
struct FeedCheck {
    FeedContent content = FeedContent::NotAFeed;
    std::string errorCode;  // set when content is Error
};
FeedCheck checkFeedDocument(const std::string& bytes);
// The same for a file, read without ever waiting on it; a missing or unreadable file is no feed.
FeedCheck checkFeedFile(const char* path);

// An error code of the feed in the player's words, a refused key named as keyPath.
std::string feedErrorMessage(const std::string& code, const std::string& keyPath = kApiKeyFile);

// The leading decimal integer of a feed attribute, 0 when there is none, held to 32 bits.
int32_t feedInteger(const char* text);

// The leading decimal number of a feed attribute ("1.5"), 0 when there is none or it is no number.
double feedDecimal(const char* text);

// A bank item's icon from its "img": the original game wrote "water", MyHordes writes the asset's
// path, "item/item_water.85230dbb.gif" (or without the hash, "item/item_water.gif"). All are "water".
std::string itemIcon(const std::string& image);
