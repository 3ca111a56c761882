// A refresh, step by step: the address checked, the player's keys read, the request its kind of
// server expects sent, and the answer judged before it may replace the feed file.
#pragma once

#include "city/town_reading.h"
#include "city/feed_files.h"
#include "city/feed_request.h"
#include "city/feed_transfer.h"
#include "city/refresh_outcome.h"
#include "player/file_reading.h"

#include <ctime>
#include <optional>
#include <string>

// How far the machine's clock runs ahead of the game's (behind: below zero), from the game's time in
// an answer and the machine's when the request was sent and when its answer came: whatever the
// request took is allowed for, and the game's time is written to the second below. None when the
// machine's clock went back meanwhile.
std::optional<long> machineClockAhead(time_t gameTime, time_t sentAt, time_t answeredAt);

// A whole refresh: the address checked, the keys read, the feed downloaded and, when it may,
// written over the feed file.
RefreshOutcome fetchCityFeed(const FeedPaths& paths, const std::string& baseAddress,
                             const DownloadLimits& limits = DownloadLimits{}, const Transfer& transfer = Transfer{});
