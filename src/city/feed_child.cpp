#include "city/feed_child.h"

#include "city/feed_address.h"
#include "city/feed_download.h"

#include <utility>

FeedReading readFeedFile(const FeedPaths& paths, const std::atomic<bool>* cancel) {
    FeedReading reading;
    reading.stamp = stampOf(paths.feed);
    // The file is read as the server the player names writes it: the address may have changed
    // since the file came, and then it is read as what the next refresh will bring.
    reading.read = readTownFacts(paths.feed.c_str(), readPlayerName(paths.pseudo), cancel,
                                 feedFormatOf(readFeedBaseAddress(paths.address)));
    return reading;
}

WorkerOutcome runHelperTask(const HelperTask& task) {
    WorkerOutcome outcome;
    if (task.job) {
        // One download in the process's life: libcurl is set up for it and goes with the process.
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            outcome.refresh.emplace().result = RefreshResult::NetworkError;
        } else {
            outcome.refresh = fetchCityFeed(task.job->paths, task.job->baseAddress, task.job->limits);
            curl_global_cleanup();
        }
    }
    // After a refresh the file is read whether it was replaced or not: the reading tells the loop
    // what the file holds now, along with the refresh's outcome.
    outcome.reading = readFeedFile(task.paths);
    return outcome;
}
