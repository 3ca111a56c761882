// The download worker and the loop around it: one job at a time, the outcome handed back once, a
// hanging server that never holds the Ticks up, and a transfer cut short when the clock closes.
#include "app/refresh.h"
#include "city/feed_worker.h"
#include "feed_server.h"
#include "test_support.h"
#include "ui/layout.h"

#include <gtest/gtest.h>

#include <memory>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kPreviousFeed =
    "<?xml version=\"1.0\"?>\n<hordes><data><city city=\"Hier\" water=\"1\"/></data></hordes>\n";

class FeedWorkerTest : public ::testing::Test {
protected:
    ScopedWorkDir workDir;
    fs::path townFixture = workDir.previous / "tests/fixtures/city/town.xml";
    FeedServer server{workDir.previous, workDir.dir / "server", townFixture};

    void SetUp() override {
        ASSERT_NE(server.port, 0) << "the feed server did not start (is python3 there?)";
        std::ofstream(kApiKeyFile) << "cle\n";
        std::ofstream(kCityFeedFile) << kPreviousFeed;
    }
    FeedJob job() const { return FeedJob{FeedPaths{}, server.address() + "/xml", DownloadLimits{}}; }

    // The refresh's outcome; the reading of the file that comes with it is checked to be there.
    static std::optional<RefreshOutcome> awaitOutcome(FeedWorker& worker, int seconds = 15) {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < deadline) {
            WorkerOutcome outcome = takeFeedOutcome(worker);
            if (outcome.refresh) {
                EXPECT_TRUE(outcome.reading.has_value()) << "a refresh comes back with the file read";
                return outcome.refresh;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }
};

TEST_F(FeedWorkerTest, OneJobAtATimeAndItsOutcomeOnce) {
    const auto shared = std::make_shared<FeedWorker>();
    FeedWorker& worker = *shared;
    startFeedWorker(shared);
    EXPECT_FALSE(takeFeedOutcome(worker).refresh.has_value()) << "nothing asked, nothing to take";
    ASSERT_TRUE(offerFeedJob(worker, job()));
    EXPECT_FALSE(offerFeedJob(worker, job())) << "a second job while the first is not taken back";
    const std::optional<RefreshOutcome> outcome = awaitOutcome(worker);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->result, RefreshResult::Done);
    EXPECT_FALSE(outcome->limits.refused);
    EXPECT_EQ(fileBytes(kCityFeedFile), fileBytes(townFixture));
    EXPECT_FALSE(takeFeedOutcome(worker).refresh.has_value()) << "an outcome is handed back once";

    // The same worker, its handle kept, serves the next job; a failure comes back as its reason,
    // with what the server said of its limits.
    server.answer("503", townFixture);
    ASSERT_TRUE(offerFeedJob(worker, job()));
    const std::optional<RefreshOutcome> refused = awaitOutcome(worker);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->result, RefreshResult::Unavailable);
    EXPECT_TRUE(refused->limits.refused);
    EXPECT_EQ(server.requests().size(), 2u);
    stopFeedWorker(worker);
}

TEST_F(FeedWorkerTest, StoppingCutsAHangingTransferShortAndLeavesTheFeedWhole) {
    server.answer("hang");
    const auto shared = std::make_shared<FeedWorker>();
    FeedWorker& worker = *shared;
    startFeedWorker(shared);
    ASSERT_TRUE(offerFeedJob(worker, job()));
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (server.requests().empty() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(server.requests().size(), 1u) << "the request reached the server";
    const auto stopping = Clock::now();
    stopFeedWorker(worker);
    // libcurl asks about once a second whether to go on; well under its 20 s limit either way.
    EXPECT_LT(Clock::now() - stopping, std::chrono::milliseconds(1500));
    EXPECT_EQ(fileBytes(kCityFeedFile), kPreviousFeed);
    EXPECT_FALSE(temporaryLeftBeside(kCityFeedFile));
}

// The loop sleeps in its wait until the worker has something for it, and wakes at once when it has:
// a reading asked for, and a refresh's outcome with the file it wrote read.
TEST_F(FeedWorkerTest, TheLoopIsWokenByTheWorkersOutcomeWithinAFewMilliseconds) {
    auto state = startHeadless(onAPlainDay(14, 0, 0));
    serveFeedFrom(*state, server.address() + "/xml");
    FeedWorker& worker = *state->city.worker;
    drainWorkerWake(worker);
    takeFeedOutcome(worker);
    EXPECT_FALSE(waitForWake(*state, 0)) << "nothing to wake for";

    std::ofstream(kCityFeedFile, std::ios::trunc) << "<hordes><data><city city=\"Neuve\"/></data></hordes>";
    auto asked = Clock::now();
    askFeedReading(worker, state->city.paths);
    ASSERT_TRUE(waitForWake(*state, 5000)) << "the reading never woke the loop";
    const auto readingWoke = Clock::now() - asked;
    WorkerOutcome outcome = takeFeedOutcome(worker);
    ASSERT_TRUE(outcome.reading.has_value());
    EXPECT_FALSE(outcome.refresh.has_value());
    EXPECT_EQ(outcome.reading->read.facts.town, "Neuve");
    drainWorkerWake(worker);
    EXPECT_FALSE(waitForWake(*state, 0)) << "a drained wake-up wakes no more";

    // The worker's own time is the read's or the download's; the wake-up adds to it no more than a
    // scheduler's turn. The bound leaves room for a machine shared with other work.
    showPanel(*state, PanelMode::City);
    clickAt(*state, 600, 300);
    ASSERT_TRUE(state->city.refreshing);
    ASSERT_TRUE(waitForWake(*state, 15000)) << "the refresh's outcome never woke the loop";
    runTick(*state);
    EXPECT_FALSE(state->city.refreshing);
    EXPECT_EQ(state->city.refreshFailure, "");
    EXPECT_EQ(shownLines(state->city).titleLine.rfind("Forêt des Âmes", 0), 0u) << shownLines(state->city).titleLine;
    std::printf("woken %.2f ms after a read of a small file was asked for\n",
                std::chrono::duration<double, std::milli>(readingWoke).count());
    EXPECT_LT(readingWoke, std::chrono::milliseconds(100));
    shutDown(*state);
}

// The loop's side: a press hands the job over and the Ticks go on while the server says nothing.
TEST_F(FeedWorkerTest, TheLoopTicksOnWhileTheServerHangs) {
    server.answer("hang");
    auto state = startHeadless(onAPlainDay(14, 0, 0));
    serveFeedFrom(*state, server.address() + "/xml");
    showPanel(*state, PanelMode::City);
    clickAt(*state, kRefreshAreaLeft + 100, kHalfHeight + 60);
    ASSERT_TRUE(state->city.refreshing);
    for (int tick = 0; tick < 12; ++tick) {
        stepTestClock(state->clock, 250);
        runTick(*state);
    }
    EXPECT_TRUE(state->city.refreshing) << "the server has not answered";
    EXPECT_EQ(state->window.words.searchValue, "01:59:57") << "three seconds of Ticks went by";
    EXPECT_EQ(state->sounds.playCounts[static_cast<int>(SoundId::Click)], 0u);
    shutDown(*state);
    EXPECT_EQ(fileBytes(kCityFeedFile), kPreviousFeed);
    EXPECT_FALSE(temporaryLeftBeside(kCityFeedFile));
}

}  // namespace
