// The download worker and the loop around it: one job at a time, the outcome handed back once, a
// hanging server that never holds the Ticks up, a transfer cut short when the clock closes, and a
// helper process that fails in every way it can without the town or the worker noticing more.
#include "app/refresh.h"
#include "city/feed_worker.h"
#include "feed_server.h"
#include "test_support.h"
#include "ui/layout.h"

#include <gtest/gtest.h>

#include <memory>

#include <sys/types.h>

#include <cerrno>
#include <chrono>
#include <csignal>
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
    shared->helperPath = feedHelperBesideTests();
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
    shared->helperPath = feedHelperBesideTests();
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

    // The worker's own time is the helper's: its start (the loading of libcurl and libxml2, some
    // tens of milliseconds) and the read or the download; the wake-up adds to it no more than a
    // scheduler's turn. The bound leaves room for a machine shared with other work.
    showPanel(*state, PanelMode::City);
    clickAt(*state, 600, 300);
    ASSERT_TRUE(state->city.refreshing);
    ASSERT_TRUE(waitForWake(*state, 15000)) << "the refresh's outcome never woke the loop";
    runTick(*state);
    EXPECT_FALSE(state->city.refreshing);
    EXPECT_EQ(state->city.lastRefresh.outcome.result, RefreshResult::Done);
    EXPECT_EQ(shownLines(state->city).titleLine.rfind("Forêt des Âmes", 0), 0u) << shownLines(state->city).titleLine;
    std::printf("woken %.2f ms after a read of a small file was asked for\n",
                std::chrono::duration<double, std::milli>(readingWoke).count());
    EXPECT_LT(readingWoke, std::chrono::milliseconds(1000));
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

namespace {

// A stand-in for the helper, a shell script in the work folder: how a helper goes wrong.
std::string standIn(const std::string& name, const std::string& body) {
    const std::string path = (fs::current_path() / name).string();
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

std::string wholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

WorkerOutcome awaitAnyOutcome(FeedWorker& worker, int seconds) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
        WorkerOutcome outcome = takeFeedOutcome(worker);
        if (outcome.refresh || outcome.reading) {
            return outcome;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WorkerOutcome{};
}

pid_t runningHelper(FeedWorker& worker, int seconds) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
        {
            const std::lock_guard<std::mutex> lock(worker.mutex);
            if (worker.helper > 0) {
                return worker.helper;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

}  // namespace

// Whatever becomes of the helper, the feed file stays byte for byte, the town read before stays,
// the refresh ends with its own words, and the worker takes the next job.
TEST_F(FeedWorkerTest, AHelperThatFailsLeavesTheTownAndTheWorkerAsTheyWere) {
    const std::string valid = "printf 'GWFEED1\\nreading 1\\n1\\nend 0\\n\\n'";
    const struct {
        const char* what;
        std::string helper;
        RefreshResult result;
        bool readingFails = true;
    } cases[] = {
        {"crashes", standIn("crash", "kill -SEGV $$"), RefreshResult::HelperFailed},
        {"hangs past its time", standIn("hang", "exec /bin/sleep 60"), RefreshResult::TimedOut},
        {"says too much", standIn("flood", "exec /usr/bin/head -c 3000000 /dev/zero"), RefreshResult::HelperFailed},
        {"says nonsense", standIn("garbage", "echo '<hordes>'"), RefreshResult::HelperFailed},
        {"answers, then exits non-zero", standIn("fails", valid + "; exit 3"), RefreshResult::HelperFailed},
        {"answers without the refresh asked", standIn("partial", valid), RefreshResult::HelperFailed, false},
        {"is not there", (fs::current_path() / "absent").string(), RefreshResult::HelperFailed},
    };
    const std::string before = wholeFile(kCityFeedFile);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto shared = std::make_shared<FeedWorker>();
        FeedWorker& worker = *shared;
        worker.helperPath = c.helper;
        worker.helperLimits.marginMs = 300;
        worker.helperLimits.readTimeoutMs = 500;
        startFeedWorker(shared);
        FeedJob slow = job();
        slow.limits.totalTimeoutMs = 200;
        const auto start = Clock::now();
        ASSERT_TRUE(offerFeedJob(worker, slow));
        WorkerOutcome outcome = awaitAnyOutcome(worker, 10);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
        ASSERT_TRUE(outcome.refresh.has_value());
        EXPECT_EQ(outcome.refresh->result, c.result);
        EXPECT_NE(refreshOutcomeText(*outcome.refresh, kApiKeyFile), "");
        ASSERT_TRUE(outcome.reading.has_value());
        EXPECT_EQ(wholeFile(kCityFeedFile), before);

        CityState city;
        city.town.status = TownStatus::Ready;
        city.town.town = "Hier";
        city.firstReadingPending = true;
        adoptFeedReading(city, std::move(*outcome.reading));
        EXPECT_EQ(city.town.town, std::optional<std::string>("Hier"));
        EXPECT_FALSE(city.firstReadingPending);
        EXPECT_EQ(city.feedStamp, stampOf(kCityFeedFile)) << "the file is not read again and again";

        // A reading alone fails the same way, and then the real helper reads the file.
        askFeedReading(worker, FeedPaths{});
        outcome = awaitAnyOutcome(worker, 10);
        ASSERT_TRUE(outcome.reading.has_value());
        EXPECT_EQ(outcome.reading->read.problem.fault == FeedFault::ReaderFailed, c.readingFails);
        {
            const std::lock_guard<std::mutex> lock(worker.mutex);
            worker.helperPath = feedHelperBesideTests();
        }
        askFeedReading(worker, FeedPaths{});
        outcome = awaitAnyOutcome(worker, 10);
        ASSERT_TRUE(outcome.reading.has_value());
        EXPECT_EQ(outcome.reading->read.facts.town, std::optional<std::string>("Hier"));
        stopFeedWorker(worker);
    }
}

// Closing with a helper under way kills it and reaps it: no process of ours is left.
TEST_F(FeedWorkerTest, ClosingKillsTheHelperUnderWay) {
    const auto shared = std::make_shared<FeedWorker>();
    FeedWorker& worker = *shared;
    worker.helperPath = standIn("hang", "exec /bin/sleep 60");
    startFeedWorker(shared);
    ASSERT_TRUE(offerFeedJob(worker, job()));
    const pid_t helper = runningHelper(worker, 5);
    ASSERT_GT(helper, 0);
    const auto start = Clock::now();
    stopFeedWorker(worker);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kWorkerStopWaitMs));
    EXPECT_EQ(kill(helper, 0), -1) << "the helper is still there";
    EXPECT_EQ(errno, ESRCH);
}
