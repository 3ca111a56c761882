#include "city/feed_reading.h"

#include "city/city_state.h"
#include "city/feed_download.h"

FeedReading readFeedFile(const FeedPaths& paths) {
    FeedReading reading;
    reading.stamp = stampOf(paths.feed);
    reading.read = readReportOf(paths.feed.c_str(), paths.keyShown, readPlayerName(paths.pseudo));
    return reading;
}

void adoptFeedReading(CityState& city, FeedReading reading, TTF_Font* panelFont) {
    city.feedStamp = reading.stamp;
    takeReport(city.cityReport, std::move(reading.read), panelFont, city.paths.feed.c_str());
    ++city.readingsTaken;
}

bool feedFileChanged(CityState& city) {
    const FeedStamp stamp = stampOf(city.paths.feed);
    if (stamp == city.feedStamp || stamp == city.feedStampAsked) {
        return false;
    }
    city.feedStampAsked = stamp;
    return true;
}
