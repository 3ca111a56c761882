// The one thread besides the loop: it has the feed downloaded and the feed file read into the town's
// facts, so that the window never waits on the network or on a large file. Each refresh and each
// reading runs in a short-lived helper process (gloamwatch-feed) the thread starts and waits for:
// libcurl, the TLS library and libxml2 are loaded there, never in the clock, and a hostile answer
// can crash, bloat or stall only the helper, which is bounded and killed. The loop and the thread
// meet only at the hand-over point below, under its lock, and a descriptor the thread writes wakes
// the loop when something is there to take.
#pragma once

#include "city/city_state.h"
#include "city/feed_wire.h"

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// How the helper is bounded: its memory, CPU and file size, and how long it may run past a
// download's own limit (a reading alone has readTimeoutMs).
struct HelperLimits {
    long addressSpaceBytes = 256L * 1024 * 1024;
    long cpuSeconds = 30;
    long fileSizeBytes = 8L * 1024 * 1024;
    long marginMs = 5000;
    long readTimeoutMs = 15000;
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
    // Set at closing: the helper under way is killed.
    std::atomic<bool> cancel{false};
    // The helper running, under the lock: the closing kills it at once.
    pid_t helper = -1;
    // Where gloamwatch-feed is (beside the clock, or in the install's libexec folder), set before
    // the thread starts; empty when it was not found, and every refresh and reading then fails.
    std::string helperPath;
    HelperLimits helperLimits;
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

// Kills the helper under way (the feed file is replaced whole or not at all), and waits for the
// thread, at most kWorkerStopWaitMs: a thread held up longer (by the system) is left to end with
// the process, so that closing the clock never waits on it.
constexpr int kWorkerStopWaitMs = 500;
void stopFeedWorker(FeedWorker& worker);
