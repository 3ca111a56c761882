// What the feed's helper process hands back to the worker over its pipe: the refresh's outcome and
// the town it read, in a small format of our own. The worker reads it as it reads anything from
// outside: every record named, bounded and checked, or the whole answer refused.
#pragma once

#include "city/feed_files.h"
#include "city/feed_reading.h"
#include "city/refresh_outcome.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One refresh to make: where the files are and which server to ask.
struct FeedJob {
    FeedPaths paths;
    std::string baseAddress;
    DownloadLimits limits;
};

// The helper's command line for a refresh (the job) or a reading of the feed file alone: the
// player's paths and the limits, never the key, which the helper reads from its file.
std::vector<std::string> helperArguments(const std::optional<FeedJob>& job, const FeedPaths& paths);
// Back from the command line, in the helper: none when it is not one helperArguments makes.
struct HelperTask {
    std::optional<FeedJob> job;  // none: read the feed file alone
    FeedPaths paths;
};
std::optional<HelperTask> helperTaskOf(const std::vector<std::string>& arguments);

// What the worker hands back: the outcome of a refresh (how it ended and what the server said of its
// limits), and the feed file read into the town's facts, after a refresh or when asked.
struct WorkerOutcome {
    std::optional<RefreshOutcome> refresh;
    std::optional<FeedReading> reading;
};

// A real town's answer weighs a few kilobytes; the most a feed's thousand names can make stays
// well under this. More from the helper is no answer of ours.
constexpr std::size_t kMaxWireBytes = 1024 * 1024;

// The records, in a fixed order: "GWFEED1\n", then for each field "<name> <length>\n<bytes>\n",
// then "end 0\n\n". Every text is cut to its bound on the way out.
std::string encodeWorkerOutcome(const WorkerOutcome& outcome);

// The outcome, or none when the bytes are not exactly what encodeWorkerOutcome writes: an unknown
// or repeated name, a record out of order, a length past its bound or past the end, a number that
// is not one or out of its type's range, an enum out of its values, a text longer than its bound,
// anything after the end.
std::optional<WorkerOutcome> decodeWorkerOutcome(std::string_view bytes);
