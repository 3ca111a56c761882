#include "city/auto_refresh.h"

#include "clock/day_moments.h"
#include "clock/time_of_day.h"
#include "clock/wall_clock.h"

#include <algorithm>

namespace {

constexpr long kMinute = 60;
constexpr long kPeriod = 10 * kMinute;
constexpr long kBeforeAlert = 5 * kMinute;
constexpr long kPauseWhenUntold = 10 * kMinute;
constexpr long kLongestPause = 24 * 60 * kMinute;
// A server that names an instant already past by this clock (clocks differ) is still given this.
constexpr long kShortestPause = kMinute;

time_t todayAt(time_t now, const DayMoment& at) {
    std::tm local = localTime(now);
    local.tm_hour = at.hour;
    local.tm_min = at.minute;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// The evening alert (time to go home, then the gate) whose five minutes before it are running now,
// or 0.
time_t alertAhead(time_t now, bool optionPiston) {
    for (const AlertMoment evening : {AlertMoment::ReturnHome, AlertMoment::GateClosing}) {
        const time_t alert = todayAt(now, dayMoment(evening, optionPiston));
        if (alert - kBeforeAlert <= now && now < alert) {
            return alert;
        }
    }
    return 0;
}

}  // namespace

long automaticWait(int failures, const RefreshWaits& waits) {
    if (failures <= 0) {
        return kMinute;
    }
    // Twice the ten minutes of the regular refresh after one failure, twice that after two...
    long wait = waits.backOffStep;
    for (int i = 0; i < failures && wait < waits.longestWait; ++i) {
        wait *= 2;
    }
    return std::min(wait, waits.longestWait);
}

RefreshReason dueAutomaticRefresh(AutoRefresh& refresh, const RefreshScene& scene, time_t now) {
    if (pausedUntil(refresh.notBefore, now) || pausedUntil(refresh.automaticNotBefore, now)) {
        return RefreshReason::None;
    }
    if (!scene.enabled || isAttackWindow(now)) {
        // The server answers horde_attacking during the attack: asking then only costs it.
        return RefreshReason::None;
    }
    // A clock set back does not hold the refresh back until it catches up again.
    const time_t since = now - refresh.lastRequest;
    if (refresh.lastRequest != 0 && since >= 0 && since < automaticWait(refresh.failures, refresh.waits)) {
        return RefreshReason::None;
    }
    // A feed stamped later than now (a clock set back) tells nothing of its age.
    const time_t modified = scene.feedModified <= now ? scene.feedModified : 0;
    if (!refresh.startUpChecked) {
        refresh.startUpChecked = true;
        if (modified == 0 || now - modified > kPeriod) {
            return RefreshReason::StartUp;
        }
    }
    if (const time_t alert = alertAhead(now, scene.optionPiston); alert != 0 && alert != refresh.lastBeforeAlert) {
        refresh.lastBeforeAlert = alert;
        return RefreshReason::BeforeAlert;
    }
    const time_t freshest = std::max(refresh.lastRequest, modified);
    if (scene.panelOpen && now - freshest >= kPeriod) {
        return RefreshReason::Periodic;
    }
    return RefreshReason::None;
}

bool pressMayRefresh(const AutoRefresh& refresh, time_t now) {
    if (pausedUntil(refresh.notBefore, now)) {
        return false;
    }
    return refresh.lastRequest == 0 || now - refresh.lastRequest >= refresh.waits.pressSpacing ||
           now < refresh.lastRequest;
}

void noteRequest(AutoRefresh& refresh, time_t now) {
    refresh.lastRequest = now;
}

void noteRefreshResult(AutoRefresh& refresh, bool succeeded) {
    refresh.failures = succeeded ? 0 : std::min(refresh.failures + 1, 16);
}

bool pausedUntil(time_t until, time_t now) {
    return now < until && until - now <= kLongestPause;
}

namespace {

// The instant the server named, else now plus the seconds it gave, else `otherwise` from now; the
// later of the two when it gave both; never further than a day.
time_t pauseEnd(const ServerLimits& limits, time_t now, long otherwise) {
    time_t end = 0;
    if (limits.retryAt > 0) {
        end = std::max(limits.retryAt, now + kShortestPause);
    }
    if (limits.retryAfterSeconds >= 0) {
        end = std::max(end, now + std::min(limits.retryAfterSeconds, kLongestPause));
    }
    if (end == 0) {
        end = now + otherwise;
    }
    return std::min<time_t>(end, now + kLongestPause);
}

}  // namespace

void noteServerLimits(AutoRefresh& refresh, const ServerLimits& limits, time_t now) {
    if (limits.refused) {
        refresh.notBefore = pauseEnd(limits, now, kPauseWhenUntold);
    }
    if (limits.remaining >= 0 && limits.remaining < kFewRequestsLeft) {
        // The window slides: every request counted in it has left it one window from now, unless
        // the server names a later instant. Presses stay free: the player knows what they spend.
        ServerLimits window = limits;
        window.retryAfterSeconds = limits.windowSeconds;
        refresh.automaticNotBefore = pauseEnd(window, now, limits.windowSeconds);
    } else if (limits.remaining >= kFewRequestsLeft) {
        refresh.automaticNotBefore = 0;
    }
}
