// The city panel's words: every text it shows, made in this one place from the town's facts and
// from how the last refresh went.
#pragma once

#include "city/refresh_outcome.h"
#include "city/request_limits.h"
#include "city/town_facts.h"

#include <ctime>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// A line of the watchtower's, under the defence total: its label, then its figures in the colour of
// the town's danger when it has one, then their unit, which is left out where the whole line would
// not fit its column.
struct WatchtowerLine {
    std::string label;
    std::string figures;
    std::string unit;
    std::optional<Danger> danger;
};

// The panel's lines for one town. A Ready town fills the data lines and leaves the message lines
// empty; any other status fills the message lines and leaves every data line empty.
struct TownLines {
    std::array<std::string, 3> messageLines;  // shown instead of the data unless Ready
    std::string titleLine;
    std::size_t titleNameEnd = 0;  // where the town's name ends in titleLine: its day follows, never cut
    std::string dateLine;
    std::string refreshLabel;  // always there: a click anywhere in the panel refreshes
    std::string ownerLine;     // where the player is, when the feed says
    std::string gateLine;
    std::string waterHeading;
    std::string waterLine;
    std::string jerrycanLine;
    std::string defenceTotalLine;
    std::array<std::string, 3> defenceLines;
    // Tonight's estimate and what it means for the town, then tomorrow's when the feed has it; or
    // one line saying there is none yet. Empty for a town of the original format.
    std::vector<WatchtowerLine> watchtowerLines;
    std::string bankHeading;
    std::array<std::string, 5> bankLines;
    std::string citizensLine;
    std::vector<std::string> citizenLines;  // one for each citizen of the facts, in their order
};

// The key file is named, as keyShown (its path as the player knows it), in the words of a feed
// whose key was refused. Without a town and without a key (keySet false), the message lines say
// what to paste and where, in the game's words, instead of asking to let the clock through a
// firewall, which only a connection that fails calls for.
TownLines townLines(const TownFacts& town, const std::string& keyShown, bool keySet = true);

// An error code of the feed in the player's words, a refused key named as keyShown: as a piece of a
// sentence for a failed refresh's bracket, and as the sentence the panel shows in place of a town.
std::string feedErrorReason(const std::string& code, const std::string& keyShown);
std::string feedErrorMessage(const std::string& code, const std::string& keyShown);

// The machine's clock against the game's, from how many seconds it runs ahead (behind: below zero):
// "L'horloge de cet ordinateur retarde de 3 min sur celle du jeu".
std::string clockDifferenceLine(const ClockDifference& difference);
std::string clockDifferenceLine(long machineAheadSeconds);

// Shown where the refresh label or the failure stands while a download runs.
std::string refreshingLine();

// A failed refresh as the panel shows it, with its reason.
std::string refreshFailureLine(const std::string& reason);

// A request the player asked for and the server's limits held back: "[Pas encore : …]".
std::string refreshHeldLine(const std::string& reason);

// The player's words for a refresh's outcome, "" for Done. The key file is named as keyShown, its
// folder (where the feed is kept too) by the same path.
std::string refreshOutcomeText(const RefreshOutcome& outcome, const std::string& keyShown);

// An outcome's words with the instant before which the clock asks no more, as the panel shows them:
// "trop de demandes ; prochaine demande à 14:35" ("demain 14:35" when it is not the day of now).
std::string pausedFailure(const std::string& reason, time_t notBefore, time_t now);

// Why a request the player asked for did not go out, and when it may, as the panel shows it:
// "actualisée il y a 4 s, réessayez dans 6 s", "la horde attaque ; prochaine demande à 00:40".
std::string heldRequestText(const RequestDecision& decision, time_t now);

// The last refresh's end as the bracket's reason: its outcome's words, with its pause when the
// server refused; "" for a refresh that went through.
std::string refreshEndText(const RefreshEnd& end, const std::string& keyShown);

// The line the panel shows in the refresh line's place, from the first that holds: a request held
// back by the server's limits ("[Pas encore : …]"), the last refresh's failure ("[Échec de
// l'actualisation : …]"), or "" for neither.
std::string refreshNoteLine(const HeldRequest& held, const RefreshEnd& end, const std::string& keyShown);
