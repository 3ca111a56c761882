#include "city/request_limits.h"

#include "clock/time_of_day.h"
#include "clock/wall_clock.h"

#include <algorithm>

namespace {

constexpr long kMinute = 60;
constexpr long kPauseWhenUntold = 10 * kMinute;
constexpr long kLongestPause = 24 * 60 * kMinute;
// A server that names an instant already past by this clock (clocks differ) is still given this.
constexpr long kShortestPause = kMinute;

// The end of tonight's attack, 00:40:00 of the day `now` is in.
time_t attackEnd(time_t now) {
    std::tm local = localTime(now);
    local.tm_hour = 0;
    local.tm_min = 40;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// The instant the server named, else now plus the seconds it gave, else `otherwise` from now; the
// later of the two when it gave both; never further than a day.
time_t pauseEnd(const ServerLimits& server, time_t now, long otherwise) {
    time_t end = 0;
    if (server.retryAt > 0) {
        end = std::max(server.retryAt, now + kShortestPause);
    }
    if (server.retryAfterSeconds >= 0) {
        end = std::max(end, now + std::min(server.retryAfterSeconds, kLongestPause));
    }
    if (end == 0) {
        end = now + otherwise;
    }
    return std::min<time_t>(end, now + kLongestPause);
}

// The log's requests still inside the window ending at now.
std::vector<time_t> withinWindow(const std::vector<time_t>& log, time_t now) {
    std::vector<time_t> kept;
    for (const time_t at : log) {
        if (now - at < kRequestWindow) {
            kept.push_back(std::min(at, now));
        }
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

}  // namespace

RequestDecision decideRequest(const RequestLimits& limits, time_t now) {
    RequestDecision decision;
    decision.lastRequest = limits.lastRequest;
    decision.possibleAt = now;
    // Of all that holds the request back, the one that holds it longest is the one to tell.
    auto holdUntil = [&](RequestVerdict verdict, time_t until) {
        if (until > decision.possibleAt) {
            decision.verdict = verdict;
            decision.possibleAt = until;
        }
    };
    // A clock set back does not hold the request back until it catches up again.
    if (limits.lastRequest != 0 && limits.lastRequest <= now) {
        holdUntil(RequestVerdict::JustAsked, limits.lastRequest + limits.waits.pressSpacing);
    }
    if (pausedUntil(limits.notBefore, now)) {
        holdUntil(RequestVerdict::ServerPause, limits.notBefore);
    }
    const std::vector<time_t> recent = withinWindow(limits.log, now);
    if (static_cast<long>(recent.size()) >= kRequestsPerWindow) {
        // A place comes free when the oldest of the last kRequestsPerWindow leaves the window.
        holdUntil(RequestVerdict::WindowFull, recent[recent.size() - kRequestsPerWindow] + kRequestWindow);
    }
    if (isAttackWindow(now)) {
        holdUntil(RequestVerdict::Attack, attackEnd(now));
    }
    return decision;
}

bool townIsStale(time_t feedModified, time_t now) {
    return feedModified == 0 || feedModified > now || now - feedModified > kStaleTown;
}

void noteRequest(RequestLimits& limits, time_t now) {
    limits.lastRequest = now;
    limits.log.push_back(now);
    limits.log = withinWindow(limits.log, now);
}

void adoptRequestLog(RequestLimits& limits, std::vector<time_t> times, time_t now) {
    // A clock set back by more than a day since keeps nothing of what it wrote then.
    times.erase(std::remove_if(times.begin(), times.end(), [now](time_t at) { return at - now > kLongestPause; }),
                times.end());
    limits.log = withinWindow(times, now);
    if (!limits.log.empty()) {
        limits.lastRequest = limits.log.back();
    }
}

void noteServerLimits(RequestLimits& limits, const ServerLimits& server, time_t now) {
    if (server.refused) {
        limits.notBefore = pauseEnd(server, now, kPauseWhenUntold);
    } else if (server.remaining == 0) {
        // The window slides: every request counted in it has left it one window from now, unless
        // the server names a later instant.
        ServerLimits window = server;
        window.retryAfterSeconds = server.windowSeconds;
        limits.notBefore = pauseEnd(window, now, server.windowSeconds);
    }
}

bool pausedUntil(time_t until, time_t now) {
    return now < until && until - now <= kLongestPause;
}
