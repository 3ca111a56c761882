// The one thread besides the loop: it downloads the feed and reads the feed file into the town's
// facts, so that the window never waits on the network or on a large file. It owns its libcurl handle; the
// loop and it meet only at the hand-over point below, under its lock, and a descriptor it writes
// wakes the loop when something is there to take.
#pragma once

#include "city/city_state.h"
#include "city/feed_download.h"
#include "city/feed_reading.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// One refresh to make: where the files are and which server to ask.
struct FeedJob {
    FeedPaths paths;
    std::string baseAddress;
    DownloadLimits limits;
};

// What the worker hands back: the outcome of a refresh (how it ended and what the server said of its
// limits), and the feed file read into the town's facts, after a refresh or when asked.
struct WorkerOutcome {
    std::optional<RefreshOutcome> refresh;
    std::optional<FeedReading> reading;
};

struct FeedWorker {
    // The hand-over point, guarded by mutex: a job and a read for the worker, their outcome for the
    // loop.
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<FeedJob> job;
    std::optional<FeedPaths> readAsked;  // the file to read, once the worker is free
    WorkerOutcome outcome;
    bool busy = false;  // from the job's hand-over to its outcome's
    bool stopping = false;
    bool finished = false;  // the thread has left its loop: it touches nothing more
    std::condition_variable done;
    // Read by libcurl's progress callback during a transfer, and by the reader between two nodes.
    std::atomic<bool> cancel{false};
    // Written by the worker each time it leaves an outcome, read by the loop's wait: an eventfd.
    int wakeLoop = -1;

    std::thread thread;
};

// The thread shares the record, so that a worker left behind at closing still has it.
void startFeedWorker(const std::shared_ptr<FeedWorker>& worker);

// Hands a job over; false, and nothing done, while the last one is not over.
bool offerFeedJob(FeedWorker& worker, FeedJob job);

// Asks for the feed file to be read; a read asked for before it began is asked for once.
void askFeedReading(FeedWorker& worker, const FeedPaths& paths);

// What the worker left since the last take: the refresh's outcome once, the latest reading once.
WorkerOutcome takeFeedOutcome(FeedWorker& worker);

// Empties the wake-up descriptor once the loop has been woken by it.
void drainWorkerWake(FeedWorker& worker);

// Cuts the transfer or the read under way short, leaving the feed as it was, and waits for the
// thread, at most kWorkerStopWaitMs: a thread held up longer (by the system) is left to end with
// the process, so that closing the clock never waits on it.
constexpr int kWorkerStopWaitMs = 500;
void stopFeedWorker(FeedWorker& worker);
