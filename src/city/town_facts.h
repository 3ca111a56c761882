// The town as the player's feed gives it: figures, names and flags, no word of French and nothing
// drawn. The panel's words are made from it in one place (panel_words.h).
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

// Ready: the feed carries a town. NoFeed: the file is missing or is no feed. FeedError: the feed
// carries an error code instead of a town, whatever else it holds.
enum class TownStatus { Ready, NoFeed, FeedError };

// Where the feed says the player is: the "out" attribute of the owner's citizen entry.
enum class OwnerPlace { Unknown, InTown, Outside };

constexpr std::size_t kMaxCitizenNames = 1000;

// The most of each text the panel can show, in UTF-8 characters: every text kept from a feed is cut
// to its bound as it is read, so that nothing after the reader ever holds or measures more. Each is
// more than its line holds of the face's narrowest character (the panel's tests hold them to it),
// so a text cut here is still cut with "…" on the screen. A real feed never comes near them.
constexpr std::size_t kMaxTownNameCharacters = 160;
constexpr std::size_t kMaxCitizenNameCharacters = 80;
constexpr std::size_t kMaxErrorCodeCharacters = 80;
constexpr std::size_t kMaxDayCharacters = 16;
constexpr std::size_t kMaxDateTimeCharacters = 64;
constexpr std::size_t kMaxDefenceTotalCharacters = 24;

// The watchtower's estimate of one night's attack, in zombies. Maxed: as precise as it gets.
struct AttackEstimate {
    int32_t min = 0;
    int32_t max = 0;
    bool maxed = false;
};

// The town's defence against an estimate: at or above its max the walls hold whatever comes, from
// its min they may not, under its min they will not.
enum class Danger { Safe, AtRisk, Overrun };

constexpr Danger dangerOf(int32_t defence, const AttackEstimate& estimate) {
    return defence >= estimate.max ? Danger::Safe : defence >= estimate.min ? Danger::AtRisk : Danger::Overrun;
}

struct Citizen {
    std::optional<std::string> name;  // none when the entry has no "name"
    bool outside = false;             // its "out" is "1"
};

// A text the feed may leave out is none when it does; figures the feed leaves out are 0. All figures
// are the feed's 32-bit ones, sums and differences wrapped as 32-bit arithmetic wraps them.
struct TownFacts {
    TownStatus status = TownStatus::NoFeed;
    std::string errorCode;  // FeedError: the code as the feed writes it

    std::optional<std::string> town;      // its name
    std::optional<std::string> day;       // the game's day, as text
    std::optional<std::string> dateTime;  // the feed's date and time, as text
    std::optional<time_t> gameTime;       // the same read as the game's (Paris) time, when it reads
    bool gateOpen = false;
    OwnerPlace ownerPlace = OwnerPlace::Unknown;

    int32_t water = 0;  // the town's well and the bank's rations
    int32_t jerrycans = 0;

    std::optional<std::string> defenceTotal;  // as text: the feed may write "1.5"
    int32_t buildingsDefence = 0;             // buildings and their upgrades, with the base
    int32_t itemsDefence = 0;                 // the defence items times the town's multiplier
    int32_t personalDefence = 0;              // homes and guardians
    int32_t defencePoints = 0;                // the total as the attack meets it, whole points

    // A MyHordes feed says whether its watchtower estimates the attack; the original format says
    // nothing either way, and then nothing is said of an estimate.
    bool estimatesRead = false;
    std::optional<AttackEstimate> tonight;   // the one whose day is the town's
    std::optional<AttackEstimate> tomorrow;  // the next day's, once tonight's is maxed and planned

    int32_t foodItems = 0;  // food and drugs, the rations of water left out
    int32_t defenceItems = 0;
    int32_t weapons = 0;
    int32_t basicResources = 0;
    int32_t rareResources = 0;  // resources but the basic ones

    int32_t citizenCount = 0;       // every citizen entry, even past the names kept
    std::vector<Citizen> citizens;  // at most kMaxCitizenNames, in document order
};
