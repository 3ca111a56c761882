// The download worker and the loop around it: one job at a time, the outcome handed back once, a
// hanging server that never holds the Ticks up, and a transfer cut short when the clock closes.
#include "app/refresh.h"
#include "city/feed_worker.h"
#include "feed_server.h"
#include "test_support.h"
#include "ui/layout.h"

#include <gtest/gtest.h>

#include <chrono>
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

    static std::optional<RefreshOutcome> awaitOutcome(FeedWorker& worker, int seconds = 15) {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < deadline) {
            if (auto outcome = takeFeedOutcome(worker)) {
                return outcome;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }
};

TEST_F(FeedWorkerTest, OneJobAtATimeAndItsOutcomeOnce) {
    FeedWorker worker;
    startFeedWorker(worker);
    EXPECT_FALSE(takeFeedOutcome(worker).has_value()) << "nothing asked, nothing to take";
    ASSERT_TRUE(offerFeedJob(worker, job()));
    EXPECT_FALSE(offerFeedJob(worker, job())) << "a second job while the first is not taken back";
    const std::optional<RefreshOutcome> outcome = awaitOutcome(worker);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->result, RefreshResult::Done);
    EXPECT_FALSE(outcome->limits.refused);
    EXPECT_EQ(fileBytes(kCityFeedFile), fileBytes(townFixture));
    EXPECT_FALSE(takeFeedOutcome(worker).has_value()) << "an outcome is handed back once";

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
    FeedWorker worker;
    startFeedWorker(worker);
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
