/*
 * Describes the feed file by what stat reports, compares two such stamps field by field, and uses
 * them to restart the incremental city report read whenever the file changes. Each call to
 * readCityReportIfChanged stats the file once, then moves any read under way on by one budget.
 */
#include "city/feed_stamp.h"

#include "city/city_state.h"

#include <sys/stat.h>

#include <cerrno>

bool operator==(const FeedStamp& a, const FeedStamp& b) {
    return a.error == b.error && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified == b.modified && a.modifiedNanoseconds == b.modifiedNanoseconds;
}

bool operator!=(const FeedStamp& a, const FeedStamp& b) {
    return !(a == b);
}

FeedStamp stampOf(const std::string& path) {
    FeedStamp stamp;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        // stat's errno is always positive, so a stamp of a missing file never equals a stamp still
        // at its initial -1; the first call therefore always starts a read.
        stamp.error = errno;
        return stamp;
    }
    stamp.error = 0;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim.tv_sec;
    stamp.modifiedNanoseconds = info.st_mtim.tv_nsec;
    return stamp;
}

void readCityReportIfChanged(CityState& city, TTF_Font* panelFont, long budget) {
    const FeedStamp stamp = stampOf(city.paths.feed);
    // feedWritten forces a fresh read even when the stamp looks the same as before.
    if (city.feedWritten || stamp != city.feedStamp) {
        // A read under way is of a file that is no more: the new one is read from its start.
        city.feedRead = startCityReport(city.paths.feed.c_str(), readPlayerName(city.paths.pseudo));
        city.feedStamp = stamp;
        city.feedWritten = false;
    }
    // A true answer ends the read, so later calls only stat the file until it changes again.
    if (city.feedRead && continueCityReport(*city.feedRead, city.cityReport, panelFont,
                                            city.paths.feed.c_str(), city.paths.keyShown, budget)) {
        city.feedRead.reset();
    }
}
