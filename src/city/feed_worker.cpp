#include "city/feed_worker.h"

#include <utility>

namespace {

void runFeedWorker(FeedWorker& worker) {
    const CurlPtr handle(curl_easy_init());
    std::unique_lock<std::mutex> lock(worker.mutex);
    for (;;) {
        worker.wake.wait(lock, [&worker] { return worker.stopping || worker.job.has_value(); });
        if (worker.stopping) {
            return;
        }
        const FeedJob job = std::move(*worker.job);
        worker.job.reset();
        lock.unlock();
        const std::string failure =
            fetchCityFeed(job.paths, job.baseAddress, job.limits, Transfer{handle.get(), &worker.cancel});
        lock.lock();
        worker.outcome = failure;
    }
}

}  // namespace

void startFeedWorker(FeedWorker& worker) {
    // libcurl's global set-up is not safe to race with: done here, before the thread exists.
    curl_global_init(CURL_GLOBAL_DEFAULT);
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

std::optional<std::string> takeFeedOutcome(FeedWorker& worker) {
    const std::lock_guard<std::mutex> lock(worker.mutex);
    std::optional<std::string> outcome = std::move(worker.outcome);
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
        curl_global_cleanup();
    }
}
