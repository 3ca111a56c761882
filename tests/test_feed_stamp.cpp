// The feed is read again only when its file changed, and a large one over several Ticks.
#include "city/city_state.h"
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
    void tick() { readCityReportIfChanged(city, nullptr); }
};

TEST_F(FeedStampTest, AFileIsReadAgainOnlyOnceItChanged) {
    writeFeed(townOf("Aval", 2));
    tick();
    ASSERT_EQ(city.cityReport.titleLine, "Aval (Jour ?)");

    // Same size, same times, same file: the clock cannot tell, and does not read it again.
    struct stat before {};
    ASSERT_EQ(stat(kCityFeedFile, &before), 0);
    writeFeed(townOf("Amon", 2));
    keepTimes(before);
    tick();
    EXPECT_EQ(city.cityReport.titleLine, "Aval (Jour ?)");

    // Each of size, modification time and file (a rename over it) tells a change.
    writeFeed(townOf("Amont", 2));
    keepTimes(before);
    tick();
    EXPECT_EQ(city.cityReport.titleLine, "Amont (Jour ?)") << "a new size";

    ASSERT_EQ(stat(kCityFeedFile, &before), 0);
    writeFeed(townOf("Lavé", 2));
    struct timespec later[2] = {before.st_atim, before.st_mtim};
    later[1].tv_nsec = (later[1].tv_nsec + 1) % 1000000000;
    ASSERT_EQ(utimensat(AT_FDCWD, kCityFeedFile, later, 0), 0);
    tick();
    EXPECT_EQ(city.cityReport.titleLine, "Lavé (Jour ?)") << "a nanosecond later";

    ASSERT_EQ(stat(kCityFeedFile, &before), 0);
    std::ofstream("data/other.xml", std::ios::binary) << townOf("Aube", 2);
    fs::rename("data/other.xml", kCityFeedFile);
    keepTimes(before);
    tick();
    EXPECT_EQ(city.cityReport.titleLine, "Aube (Jour ?)") << "another file";

    fs::remove(kCityFeedFile);
    tick();
    EXPECT_EQ(city.cityReport.status, ReportStatus::NoFeed);
}

TEST_F(FeedStampTest, AFeedTheClockWroteIsAlwaysReadAgain) {
    writeFeed(townOf("Aval", 2));
    tick();
    struct stat before {};
    ASSERT_EQ(stat(kCityFeedFile, &before), 0);
    writeFeed(townOf("Amon", 2));
    keepTimes(before);
    city.feedWritten = true;
    tick();
    EXPECT_EQ(city.cityReport.titleLine, "Amon (Jour ?)");
    EXPECT_FALSE(city.feedWritten);
}

TEST_F(FeedStampTest, ALargeFeedIsReadOverSeveralTicksAndShownWhole) {
    writeFeed(townOf("Aval", 2));
    tick();
    writeFeed(townOf("Foule", 3 * 100));
    int ticks = 0;
    while (true) {
        readCityReportIfChanged(city, nullptr, 64);
        ++ticks;
        if (!city.feedRead) {
            break;
        }
        // Until the read is over, the town read before stands whole.
        ASSERT_EQ(city.cityReport.titleLine, "Aval (Jour ?)") << "Tick " << ticks;
        ASSERT_EQ(city.cityReport.citizenCount, 2);
        ASSERT_LT(ticks, 100);
    }
    EXPECT_GE(ticks, 4);
    EXPECT_EQ(city.cityReport.titleLine, "Foule (Jour ?)");
    EXPECT_EQ(city.cityReport.citizenCount, 300);
    EXPECT_EQ(city.cityReport.citizenNames.back(), "c299");

    // A change during a read starts it again on the new file.
    writeFeed(townOf("Foule", 300));
    readCityReportIfChanged(city, nullptr, 64);
    ASSERT_TRUE(city.feedRead);
    writeFeed(townOf("Petit", 1));
    readCityReportIfChanged(city, nullptr, 64);
    EXPECT_FALSE(city.feedRead);
    EXPECT_EQ(city.cityReport.titleLine, "Petit (Jour ?)");
}

}  // namespace
