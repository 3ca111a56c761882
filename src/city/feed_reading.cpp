#include "city/feed_reading.h"

#include "base/log_words.h"
#include "city/city_state.h"

#include <cstring>

namespace {

// Said on standard error after the file's name: libxml2's messages stay in its own words.
std::string feedProblemText(const FeedProblem& problem) {
    switch (problem.fault) {
    case FeedFault::None:
        return "";
    case FeedFault::NotAFile:
        return "ce n'est pas un fichier";
    case FeedFault::TooLarge:
        return "fichier trop grand";
    case FeedFault::Unreadable:
        return std::strerror(problem.error);
    case FeedFault::OutOfMemory:
        return "mémoire insuffisante";
    case FeedFault::BadXml:
        if (problem.detail.empty()) {
            return "document XML invalide";
        }
        return problem.detail + (problem.line > 0 ? " (ligne " + std::to_string(problem.line) + ")" : "");
    case FeedFault::NotHordes:
        return "pas un flux Hordes (élément racine <" + problem.detail + ">)";
    case FeedFault::Entities:
        return "document refusé (entités XML)";
    case FeedFault::Crowded:
        return "document refusé (trop d'attributs sur un élément)";
    case FeedFault::Encoding:
        return "encodage «\u00a0" + problem.detail + "\u00a0» non pris en charge";
    case FeedFault::ReaderFailed:
        return "lecture interrompue (le processus de lecture a échoué)";
    case FeedFault::Abandoned:
        return "";  // the clock is closing: nothing to say
    }
    return "";
}

}  // namespace

void adoptFeedReading(CityState& city, FeedReading reading) {
    if (reading.read.problem.fault == FeedFault::Abandoned) {
        return;  // given up half-way: it says nothing of the file
    }
    city.feedStamp = reading.stamp;
    // A reader that failed says nothing of the town: the one read before stays.
    if (reading.read.problem.fault != FeedFault::ReaderFailed) {
        city.town = std::move(reading.read.facts);
    }
    const std::string problem = feedProblemText(reading.read.problem);
    logOnce(city.feedSaid, "feed", LogLevel::Error,
            problem.empty() ? "" : logWords(LogEvent::FeedUnreadable, {city.paths.feed, "", problem}));
    ++city.readingsTaken;
    city.firstReadingPending = false;
}

bool feedFileChanged(CityState& city) {
    const FeedStamp stamp = stampOf(city.paths.feed);
    if (stamp == city.feedStamp || stamp == city.feedStampAsked) {
        return false;
    }
    city.feedStampAsked = stamp;
    return true;
}
