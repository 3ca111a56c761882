// The feed is read again only when its file changed, and each change is asked for once.
#include "city/feed_child.h"
#include "city/city_state.h"
#include "city/feed_reading.h"
#include "city/feed_stamp.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string townOf(const std::string& name, int citizens) {
    std::string feed = "<hordes><data><city city=\"" + name + "\"/><citizens>";
    for (int i = 0; i < citizens; ++i) {
        feed += "<citizen name=\"c" + std::to_string(i) + "\"/>";
    }
    return feed + "</citizens></data></hordes>";
}

class FeedStampTest : public ::testing::Test {
protected:
    ScopedWorkDir workDir;
    CityState city;

    void writeFeed(const std::string& text) const {
        std::ofstream(kCityFeedFile, std::ios::binary | std::ios::trunc) << text;
    }
    // Puts the file's times back as they were, as a copy that keeps them would.
    void keepTimes(const struct stat& before) const {
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, kCityFeedFile, times, 0), 0);
    }
    // The loop's share and the worker's, in turn.
    void tick() {
        if (feedFileChanged(city)) {
            adoptFeedReading(city, readFeedFile(city.paths));
        }
    }
};

TEST_F(FeedStampTest, AFileIsReadAgainOnlyOnceItChanged) {
    writeFeed(townOf("Aval", 2));
    tick();
    ASSERT_EQ(shownLines(city).titleLine, "Aval (Jour ?)");

    // Same size, same times, same file: the clock cannot tell, and does not read it again.
    struct stat before {};
    ASSERT_EQ(stat(kCityFeedFile, &before), 0);
    writeFeed(townOf("Amon", 2));
    keepTimes(before);
    tick();
    EXPECT_EQ(shownLines(city).titleLine, "Aval (Jour ?)");

    // Each of size, modification time and file (a rename over it) tells a change.
    writeFeed(townOf("Amont", 2));
    keepTimes(before);
    tick();
    EXPECT_EQ(shownLines(city).titleLine, "Amont (Jour ?)") << "a new size";

    ASSERT_EQ(stat(kCityFeedFile, &before), 0);
    writeFeed(townOf("Lavé", 2));
    struct timespec later[2] = {before.st_atim, before.st_mtim};
    later[1].tv_nsec = (later[1].tv_nsec + 1) % 1000000000;
    ASSERT_EQ(utimensat(AT_FDCWD, kCityFeedFile, later, 0), 0);
    tick();
    EXPECT_EQ(shownLines(city).titleLine, "Lavé (Jour ?)") << "a nanosecond later";

    ASSERT_EQ(stat(kCityFeedFile, &before), 0);
    std::ofstream("data/other.xml", std::ios::binary) << townOf("Aube", 2);
    fs::rename("data/other.xml", kCityFeedFile);
    keepTimes(before);
    tick();
    EXPECT_EQ(shownLines(city).titleLine, "Aube (Jour ?)") << "another file";

    fs::remove(kCityFeedFile);
    tick();
    EXPECT_EQ(city.town.status, TownStatus::NoFeed);
}

TEST_F(FeedStampTest, AChangeIsAskedForOnceAndTheReadingShowsTheFileWhole) {
    writeFeed(townOf("Aval", 2));
    tick();
    writeFeed(townOf("Foule", 3 * 100));
    ASSERT_TRUE(feedFileChanged(city));
    // Until the reading comes back, the town read before stands, and the change is not asked again.
    EXPECT_FALSE(feedFileChanged(city));
    EXPECT_EQ(shownLines(city).titleLine, "Aval (Jour ?)");
    const unsigned taken = city.readingsTaken;
    adoptFeedReading(city, readFeedFile(city.paths));
    EXPECT_EQ(city.readingsTaken, taken + 1);
    EXPECT_EQ(shownLines(city).titleLine, "Foule (Jour ?)");
    EXPECT_EQ(city.town.citizenCount, 300);
    EXPECT_EQ(shownLines(city).citizenLines.back(), "- c299");
    EXPECT_FALSE(feedFileChanged(city));

    // A file changed again while its reading was under way is asked for again.
    writeFeed(townOf("Foule", 300));
    ASSERT_TRUE(feedFileChanged(city));
    FeedReading stale = readFeedFile(city.paths);
    writeFeed(townOf("Petit", 1));
    adoptFeedReading(city, std::move(stale));
    ASSERT_TRUE(feedFileChanged(city));
    adoptFeedReading(city, readFeedFile(city.paths));
    EXPECT_EQ(shownLines(city).titleLine, "Petit (Jour ?)");
}

}  // namespace
