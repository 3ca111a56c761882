// The one thread that downloads the feed, so that the window never waits on the network. It owns
// its libcurl handle; the loop and it meet only at the hand-over point below, under its lock.
#pragma once

#include "city/city_state.h"
#include "city/feed_download.h"

#include <atomic>
#include <condition_variable>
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

struct FeedWorker {
    // The hand-over point, guarded by mutex: a job for the worker, its outcome for the loop.
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<FeedJob> job;
    std::optional<RefreshOutcome> outcome;
    bool busy = false;                   // from the job's hand-over to the outcome's
    bool stopping = false;
    // Read by libcurl's progress callback on the worker's side during a transfer.
    std::atomic<bool> cancel{false};

    std::thread thread;
};

void startFeedWorker(FeedWorker& worker);

// Hands a job over; false, and nothing done, while the last one is not over.
bool offerFeedJob(FeedWorker& worker, FeedJob job);

// The outcome of the last job, once, when it is there.
std::optional<RefreshOutcome> takeFeedOutcome(FeedWorker& worker);

// Cuts the transfer under way short, leaving the feed as it was, and waits for the thread.
void stopFeedWorker(FeedWorker& worker);
