#include "clock/countdowns.h"

#include "app/app_state.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

constexpr int64_t kSearchPeriod = 2 * 3600;
constexpr int64_t kScavengerSearchPeriod = 3600 + 30 * 60;

// A moment missed by more than this (machine asleep, clock set forward) is no longer worth a sound.
constexpr int64_t kCatchUpSeconds = 59;

enum class PistonRule { any, withoutPiston, withPiston };

struct ClockMoment {
    SoundId sample;
    int hour;
    int minute;
    PistonRule rule;
};

// The piston-lock closes the gate at 23:30 instead of 23:45, so both evening alerts come earlier.
constexpr ClockMoment kMoments[] = {
    {SoundId::ReturnAlert, 23, 30, PistonRule::withoutPiston},
    {SoundId::DoorAlert, 23, 45, PistonRule::withoutPiston},
    {SoundId::ReturnAlert, 23, 15, PistonRule::withPiston},
    {SoundId::DoorAlert, 23, 30, PistonRule::withPiston},
    {SoundId::AttackAlert, 0, 0, PistonRule::any},
    {SoundId::AttackAlert, 0, 40, PistonRule::any},
    {SoundId::Night, 18, 45, PistonRule::any},
    {SoundId::Night, 19, 0, PistonRule::any},
    {SoundId::Night, 7, 0, PistonRule::any},
};

bool applies(PistonRule rule, bool optionPiston) {
    switch (rule) {
    case PistonRule::withoutPiston:
        return !optionPiston;
    case PistonRule::withPiston:
        return optionPiston;
    case PistonRule::any:
        break;
    }
    return true;
}

void playAtClockTime(AppState& state, const std::tm& local, const ClockMoment& moment) {
    if (applies(moment.rule, state.optionPiston) && local.tm_hour == moment.hour &&
        local.tm_min == moment.minute && local.tm_sec == 0) {
        playSample(state.sounds, moment.sample);
    }
}

// Every second since the last one rung is looked at once, so a moment rings once however many
// Ticks fall in its second, and also when no Tick fell in it at all.
void ringDueMoments(AppState& state) {
    if (state.now > state.lastSoundCheck) {
        const time_t first = std::max<time_t>(state.lastSoundCheck + 1, state.now - kCatchUpSeconds);
        for (time_t t = first; t <= state.now; ++t) {
            const std::tm local = localTime(t);
            for (const ClockMoment& moment : kMoments) {
                playAtClockTime(state, local, moment);
            }
            // The countdown reads 00:00:01 during its target's last second.
            if (t == state.searchTarget - 1) {
                playSample(state.sounds, SoundId::SearchOver);
            }
        }
    }
    // A clock set back starts over from its new instant; what it passes again rings again.
    state.lastSoundCheck = state.now;
}

// Truncating toward zero, so a negative total gives fields that are all 0 or negative.
TimeOfDay splitSeconds(int64_t total) {
    constexpr int64_t kMostHours = std::numeric_limits<int32_t>::max();
    const int64_t hours = std::clamp(total / 3600, -kMostHours, kMostHours);
    const int64_t rest = total % 3600;
    return TimeOfDay{static_cast<int32_t>(hours), static_cast<int32_t>(rest / 60),
                     static_cast<double>(rest % 60)};
}

// Real seconds, not clock-face seconds, so the count stays right on the nights the clocks change.
int64_t secondsUntilToday(time_t now, int hour, int minute, int second) {
    std::tm target = localTime(now);
    target.tm_hour = hour;
    target.tm_min = minute;
    target.tm_sec = second;
    target.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&target)) - now;
}

void updateSearchCountdown(AppState& state) {
    int64_t remaining = static_cast<int64_t>(state.searchTarget) - state.now;
    if (remaining <= 0) {
        // Shown as 00:00:00 for this Tick; a target already past (a held-up loop, a typed
        // duration in the past) starts over at once instead of counting below zero.
        remaining = 0;
        rearmSearchTarget(state);
    }
    state.searchCountdown = splitSeconds(remaining);
    state.searchText = formatTimeOfDay(state.searchCountdown);
}

void updateDayNightRow(AppState& state) {
    const int hour = readClockField(state.now, ClockField::hour);
    state.dayNightRow.icon.reset();
    if (hour < 7) {
        state.dayNightCountdown = splitSeconds(secondsUntilToday(state.now, 6, 59, 59));
        state.dayNightText = formatTimeOfDay(state.dayNightCountdown);
        state.dayNightLabel = "Le jour se lève dans :";
        // A BMP has no transparency of its own: its pure blue is the background.
        state.dayNightRow.icon = loadBmp("img/r_cmplst.bmp");
        keyOutBlue(state.dayNightRow.icon.get());
    } else {
        state.dayNightCountdown = splitSeconds(secondsUntilToday(state.now, 18, 59, 59));
        state.dayNightText = formatTimeOfDay(state.dayNightCountdown);
        state.dayNightLabel = "La nuit tombe dans :";
        state.dayNightRow.icon = loadImage("img/h_camp.gif");
        if (hour > 18) {
            state.dayNightLabel = "Il fait nuit, la horde approche...";
            state.dayNightText = "--:--:--";
        }
    }
    state.dayNightRow.label.reset();
    state.dayNightRow.label = renderText(state.fonts.rowFont.get(), state.dayNightLabel, kWhite);
}

void updateAttackRow(AppState& state) {
    if (isAttackWindow(state.now)) {
        // Four Ticks of each word, about a second each, over the search row's value.
        state.searchText = state.attackBlinkCounter <= 3 ? "Attaque" : "en cours";
        state.attackBlinkCounter = (state.attackBlinkCounter + 1) % 8;
        state.attackCountdown = splitSeconds(secondsUntilToday(state.now, 0, 39, 59));
        state.attackLabel = "Fin de l'attaque zombie :";
    } else {
        state.attackCountdown = splitSeconds(secondsUntilToday(state.now, 23, 59, 59));
        state.attackLabel = "Prochaine attaque zombie :";
    }
    state.attackText = formatTimeOfDay(state.attackCountdown);

    state.attackRow.label.reset();
    state.attackRow.valueText.reset();
    state.dayNightRow.valueText.reset();
    state.attackRow.label = renderText(state.fonts.rowFont.get(), state.attackLabel, kWhite);
    state.attackRow.valueText = renderText(state.fonts.digitFont.get(), state.attackText, kBlack);
    state.dayNightRow.valueText = renderText(state.fonts.digitFont.get(), state.dayNightText, kBlack);
}

}  // namespace

void rearmSearchTarget(AppState& state) {
    state.searchTarget = state.now + (state.optionFouineur ? kScavengerSearchPeriod : kSearchPeriod);
}

void armSearchTarget(AppState& state, const TimeOfDay& duration) {
    const int64_t seconds = int64_t{3600} * duration.hours + int64_t{60} * duration.minutes +
                            wholeSeconds(duration.seconds);
    state.searchTarget = state.now + seconds;
}

void updateClock(AppState& state) {
    // Before any re-arm of this Tick, so that a target whose last second no Tick saw still rings.
    ringDueMoments(state);
    updateSearchCountdown(state);
    updateDayNightRow(state);
    updateAttackRow(state);
}

void updateCaption(AppState& state) {
    // During the attack the end of the attack matters more than the blinking word.
    state.captionText = "GW - " + (isAttackWindow(state.now) ? state.attackText : state.searchText);
    SDL_WM_SetCaption(state.captionText.c_str(), nullptr);
}
