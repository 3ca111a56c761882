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
// the reader alike, so that a stray file cannot hold the worker long or weigh on the memory.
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
    // bad is reported once and not at every reading.
    LogMemory said;
};

// Reads the feed file and replaces the whole report (but for what was already reported), at once. The key
// file is named, as keyPath (the path as the player knows it), in the message of a feed whose key
// was refused.
// The player's own place comes from the feed's owner; a feed without one (MyHordes without an
// application key) is searched for the citizen named playerName, when there is one.
void readCityReport(CityReport& report, TTF_Font* panelFont, const char* path = kCityFeedFile,
                    const std::string& keyPath = kApiKeyFile, const std::string& playerName = "");

// The report of the feed file, made without a font (its gate image left none), so that it can be
// made away from the loop; and why the file is no feed, empty when it is one or when there is none.
struct ReportRead {
    CityReport report;
    std::string problem;
};
ReportRead readReportOf(const char* path, const std::string& keyPath = kApiKeyFile,
                        const std::string& playerName = "");

// Writes the problem to standard error unless it is the one last written; an empty problem
// forgets it.
void tellFeedProblem(CityReport& report, const char* path, const std::string& problem);

// The gate line as the panel shows it, white in the panel's face; none unless the report is Ready.
void renderGateImage(CityReport& report, TTF_Font* panelFont);

// A report read elsewhere takes the place of this one: the problem told when new, the gate image
// rendered.
void takeReport(CityReport& report, ReportRead read, TTF_Font* panelFont, const char* path);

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
