#include "city/feed_worker.h"

#include <malloc.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <utility>

namespace {

void wakeTheLoop(const FeedWorker& worker) {
    if (worker.wakeLoop >= 0) {
        const uint64_t one = 1;
        // A counter that is already set wakes the loop all the same: a failed write loses nothing.
        [[maybe_unused]] const ssize_t written = write(worker.wakeLoop, &one, sizeof one);
    }
}

void runFeedWorker(const std::shared_ptr<FeedWorker>& shared) {
    FeedWorker& worker = *shared;
    // libcurl and the TLS library under it are set up at the first download, not at start-up: a
    // clock whose player has no key never needs them, and they weigh a few megabytes once set up.
    bool curlReady = false;
    CurlPtr handle;
    std::unique_lock<std::mutex> lock(worker.mutex);
    for (;;) {
        worker.wake.wait(lock, [&worker] {
            return worker.stopping || worker.job.has_value() || worker.readAsked.has_value();
        });
        if (worker.stopping) {
            break;
        }
        std::optional<FeedJob> job = std::move(worker.job);
        worker.job.reset();
        std::optional<FeedPaths> readAsked = std::move(worker.readAsked);
        worker.readAsked.reset();
        lock.unlock();
        std::optional<RefreshOutcome> refresh;
        if (job) {
            if (!curlReady) {
                curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
                handle.reset(curl_easy_init());
            }
            refresh = fetchCityFeed(job->paths, job->baseAddress, job->limits,
                                    Transfer{handle.get(), &worker.cancel});
        }
        // After a refresh the file is read whether it was replaced or not: the reading tells the
        // loop what the file holds now, along with the refresh's outcome.
        FeedReading reading = readFeedFile(job ? job->paths : *readAsked, &worker.cancel);
        job.reset();
        // The answer's body and the read's leftovers: the heap goes back to its size before.
        malloc_trim(0);
        lock.lock();
        if (refresh) {
            worker.outcome.refresh = std::move(refresh);
        }
        worker.outcome.reading = std::move(reading);
        wakeTheLoop(worker);
    }
    lock.unlock();
    if (curlReady) {
        handle.reset();
        curl_global_cleanup();
    }
    lock.lock();
    worker.finished = true;
    worker.done.notify_all();
}

}  // namespace

void startFeedWorker(const std::shared_ptr<FeedWorker>& worker) {
    worker->wakeLoop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    worker->thread = std::thread(runFeedWorker, worker);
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

void askFeedReading(FeedWorker& worker, const FeedPaths& paths) {
    {
        const std::lock_guard<std::mutex> lock(worker.mutex);
        if (worker.stopping) {
            return;
        }
        worker.readAsked = paths;
    }
    worker.wake.notify_one();
}

WorkerOutcome takeFeedOutcome(FeedWorker& worker) {
    const std::lock_guard<std::mutex> lock(worker.mutex);
    WorkerOutcome outcome = std::move(worker.outcome);
    worker.outcome = WorkerOutcome{};
    if (outcome.refresh) {
        worker.busy = false;
    }
    return outcome;
}

void drainWorkerWake(FeedWorker& worker) {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t taken = read(worker.wakeLoop, &count, sizeof count);
}

void stopFeedWorker(FeedWorker& worker) {
    bool finished = false;
    {
        std::unique_lock<std::mutex> lock(worker.mutex);
        worker.stopping = true;
        worker.cancel = true;
        worker.wake.notify_one();
        if (!worker.thread.joinable()) {
            return;
        }
        finished = worker.done.wait_for(lock, std::chrono::milliseconds(kWorkerStopWaitMs),
                                        [&worker] { return worker.finished; });
    }
    if (!finished) {
        // Its record and its descriptor stay for it: it may still write the descriptor.
        worker.thread.detach();
        return;
    }
    worker.thread.join();
    if (worker.wakeLoop >= 0) {
        close(worker.wakeLoop);
        worker.wakeLoop = -1;
    }
}
