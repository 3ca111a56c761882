#include "city/feed_worker.h"

#include <utility>

namespace {

void runFeedWorker(FeedWorker& worker) {
    // libcurl and the TLS library under it are set up at the first download, not at start-up: a
    // clock whose player has no key never needs them, and they weigh a few megabytes once set up.
    bool curlReady = false;
    CurlPtr handle;
    std::unique_lock<std::mutex> lock(worker.mutex);
    for (;;) {
        worker.wake.wait(lock, [&worker] { return worker.stopping || worker.job.has_value(); });
        if (worker.stopping) {
            break;
        }
        const FeedJob job = std::move(*worker.job);
        worker.job.reset();
        lock.unlock();
        if (!curlReady) {
            curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
            handle.reset(curl_easy_init());
        }
        RefreshOutcome outcome =
            fetchCityFeed(job.paths, job.baseAddress, job.limits, Transfer{handle.get(), &worker.cancel});
        lock.lock();
        worker.outcome = std::move(outcome);
    }
    lock.unlock();
    if (curlReady) {
        handle.reset();
        curl_global_cleanup();
    }
}

}  // namespace

void startFeedWorker(FeedWorker& worker) {
    worker.thread = std::thread(runFeedWorker, std::ref(worker));
}

bool offerFeedJob(FeedWorker& worker, FeedJob job) {
    {
        const std::lock_guard<std::mutex> lock(worker.mutex);
        if (worker.busy || worker.stopping) {
            return false;
        }
        worker.busy = true;
        worker.job = std::move(job);
    }
    worker.wake.notify_one();
    return true;
}

std::optional<RefreshOutcome> takeFeedOutcome(FeedWorker& worker) {
    const std::lock_guard<std::mutex> lock(worker.mutex);
    std::optional<RefreshOutcome> outcome = std::move(worker.outcome);
    worker.outcome.reset();
    if (outcome) {
        worker.busy = false;
    }
    return outcome;
}

void stopFeedWorker(FeedWorker& worker) {
    {
        const std::lock_guard<std::mutex> lock(worker.mutex);
        worker.stopping = true;
    }
    worker.cancel = true;
    worker.wake.notify_one();
    if (worker.thread.joinable()) {
        worker.thread.join();
    }
}
