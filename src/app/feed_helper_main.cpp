// gloamwatch-feed: the short-lived process the clock's worker starts for each refresh and each
// reading of the feed file. What a hostile answer can do (crash the parser, bloat, stall) it does
// here, bounded by the limits the worker set before the exec, and the clock only sees an answer it
// cannot read. Not for the player: its command line is the worker's (helperArguments).
#include "city/feed_child.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const std::optional<HelperTask> task = helperTaskOf(arguments);
    if (!task) {
        return 2;
    }
    const std::string bytes = encodeWorkerOutcome(runHelperTask(*task));
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t step = write(STDOUT_FILENO, bytes.data() + written, bytes.size() - written);
        if (step < 0 && errno == EINTR) {
            continue;
        }
        if (step <= 0) {
            return 1;
        }
        written += static_cast<std::size_t>(step);
    }
    return 0;
}
