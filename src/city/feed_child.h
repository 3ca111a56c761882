// The work of the feed's helper process (gloamwatch-feed): a refresh and the reading of the feed
// file, with libcurl and libxml2, which the clock's own process never loads. Its outcome goes back
// to the worker over a pipe (feed_wire.h).
#pragma once

#include "city/feed_wire.h"

#include <atomic>

// In the helper: the whole file, whatever its size within the cap.
FeedReading readFeedFile(const FeedPaths& paths, const std::atomic<bool>* cancel = nullptr);

// A refresh, when the task has a job, then the reading of the file as it is after it.
WorkerOutcome runHelperTask(const HelperTask& task);
