#include "app/alerts.h"

#include "app/app_state.h"
#include "app/player_notes.h"
#include "ui/desktop_notifier.h"

namespace {

// The clock fetches the town only when the player asks: the last one fetched is used, its age said,
// as long as it is of the evening (older figures would tell of another day's outing).
constexpr time_t kTownOfTheEvening = 6 * 60 * 60;

NightOutlook outlookOf(Danger danger) {
    switch (danger) {
    case Danger::Safe:
        return NightOutlook::Holds;
    case Danger::AtRisk:
        return NightOutlook::MayFail;
    case Danger::Overrun:
        break;
    }
    return NightOutlook::Fails;
}

}  // namespace

NightNews nightNews(const CityState& city, time_t now) {
    NightNews night;
    const TownFacts& town = city.town;
    if (town.status != TownStatus::Ready || !town.tonight) {
        return night;
    }
    // When the server wrote the town, or else when it reached the disk.
    const time_t fetchedAt = town.gameTime ? *town.gameTime : city.feedStamp.modified;
    if (!town.gameTime && city.feedStamp.error != 0) {
        return night;
    }
    // Tonight's estimate is the town's day's: a town of another day weighs another night.
    const std::tm fetched = localTime(fetchedAt);
    const std::tm today = localTime(now);
    if (fetched.tm_yday != today.tm_yday || fetched.tm_year != today.tm_year) {
        return night;
    }
    night.known = true;
    night.fetchedAt = fetchedAt;
    night.defence = town.defencePoints;
    night.min = town.tonight->min;
    night.max = town.tonight->max;
    night.outlook = outlookOf(dangerOf(town.defencePoints, *town.tonight));
    return night;
}

PlayerNews playerNews(const CityState& city, time_t now) {
    PlayerNews news;
    news.night = nightNews(city, now);
    const TownFacts& town = city.town;
    if (town.status != TownStatus::Ready || city.feedStamp.error != 0 ||
        now < city.feedStamp.modified || now - city.feedStamp.modified > kTownOfTheEvening) {
        return news;
    }
    news.ageMinutes = static_cast<long>((now - city.feedStamp.modified) / 60);
    news.gateKnown = true;
    news.gateOpen = town.gateOpen;
    news.placeKnown = town.ownerPlace != OwnerPlace::Unknown;
    news.outside = town.ownerPlace == OwnerPlace::Outside;
    return news;
}

void ringAlerts(AppState& state, const std::vector<DueAlert>& alerts) {
    for (const DueAlert& alert : alerts) {
        playSample(state.sounds, alert.sample);
        if (state.input.options[Option::Notifications]) {
            // The evening's two alerts offer the town, asked for once if the player clicks.
            const bool evening = eveningMoment(alert.moment);
            showNotice(state.notifier,
                       alertNotice(alert.moment, state.input.options[Option::Piston], playerNews(state.city, state.now)),
                       state.now, evening ? refreshActionLabel() : "");
        }
        // Written on the window if it turns out that it was neither heard nor notified.
        state.alertToSee = alertSeenText(alert.moment, state.now);
        state.alertRangAt = state.now;
    }
}
