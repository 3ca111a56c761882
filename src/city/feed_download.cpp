#include "city/feed_download.h"

#include "base/whole_file.h"
#include "player/file_reading.h"

namespace {

// Whether a feed that came back may replace the file: Done when it may.
RefreshOutcome refusalOf(const FeedCheck& answer, const std::string& feedPath) {
    RefreshOutcome outcome;
    switch (answer.content) {
    case FeedContent::NotAFeed:
        outcome.result = answer.fault == FeedFault::Entities    ? RefreshResult::Entities
                         : answer.fault == FeedFault::Abandoned ? RefreshResult::Interrupted
                                                                : RefreshResult::Unexpected;
        return outcome;
    case FeedContent::Town:
        return outcome;
    case FeedContent::Error:
        break;
    }
    // The player has left the town: the feed is right to say so. Otherwise the code says why no
    // town came (the attack, a refused key, a server out of service), and the last town is worth
    // more than that, unless there is none to keep.
    if (answer.errorCode == "not_in_game" || checkFeedFile(feedPath.c_str()).content != FeedContent::Town) {
        return outcome;
    }
    outcome.result = RefreshResult::ServerError;
    outcome.serverCode = answer.errorCode;
    return outcome;
}

}  // namespace

std::optional<long> machineClockAhead(time_t gameTime, time_t sentAt, time_t answeredAt) {
    if (answeredAt < sentAt) {
        return std::nullopt;  // the machine's clock was set back during the request: no measure
    }
    // The server wrote its time, to the second below, at some instant of the request.
    if (gameTime + 1 < sentAt) {
        return static_cast<long>(sentAt - (gameTime + 1));
    }
    if (gameTime > answeredAt) {
        return -static_cast<long>(gameTime - answeredAt);
    }
    return 0L;
}

RefreshOutcome fetchCityFeed(const FeedPaths& paths, const std::string& baseAddress,
                             const DownloadLimits& limits, const Transfer& transfer) {
    RefreshOutcome outcome;
    if (!feedAddressAllowed(baseAddress)) {
        outcome.result = RefreshResult::BadAddress;
        return outcome;
    }
    const ApiKey key = readApiKey(paths.key);
    if (key.failure != RefreshResult::Done) {
        outcome.result = key.failure;
        return outcome;
    }
    const ApiKey appKey = readAppKey(paths.appKey);
    if (appKey.failure != RefreshResult::Done) {
        outcome.result = appKey.failure;
        return outcome;
    }
    const std::optional<FeedRequest> request = feedRequest(baseAddress, key.key, appKey.key);
    if (!request) {
        outcome.result = RefreshResult::BadAddress;
        return outcome;
    }
    const time_t sentAt = std::time(nullptr);
    const FeedAnswer answer = downloadFeed(*request, limits, transfer);
    const time_t answeredAt = std::time(nullptr);
    outcome.limits = answer.limits;
    // With an application key the server counts twice the requests over twice the time.
    if (!appKey.key.empty()) {
        outcome.limits.windowSeconds *= 2;
    }
    if (answer.failure != RefreshResult::Done) {
        outcome.result = answer.failure;
        outcome.httpStatus = answer.httpStatus;
        return outcome;
    }
    if (transfer.cancel != nullptr && transfer.cancel->load()) {
        outcome.result = RefreshResult::Interrupted;  // the program is closing: the feed stays as it was
        return outcome;
    }
    const FeedCheck check = checkFeedDocument(answer.body, transfer.cancel);
    // Asked too often, the server says so in a feed: that says nothing of the town, old or none.
    if (check.content == FeedContent::Error && check.errorCode == "rate_limit_reached") {
        outcome.limits.refused = true;
        outcome.result = RefreshResult::TooManyRequests;
        return outcome;
    }
    const RefreshOutcome refusal = refusalOf(check, paths.feed);
    outcome.result = refusal.result;
    outcome.serverCode = refusal.serverCode;
    if (outcome.result == RefreshResult::Done && !replaceFileWhole(paths.feed, answer.body)) {
        outcome.result = folderProblem(paths.feed);
    }
    if (outcome.result == RefreshResult::Done && check.gameTime) {
        outcome.machineClockAhead = machineClockAhead(*check.gameTime, sentAt, answeredAt);
    }
    return outcome;
}
