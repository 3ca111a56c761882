// The samples the clock plays, one row each: its name for the code that decides what is due, and
// its file under sons/. The bank loads every row, in this order; a new sample is a name and a row
// (and its WAV, made by tools/make_sounds.py). No audio header here: deciding needs none.
#pragma once

#include <cstddef>
#include <iterator>

enum class SoundId { SearchOver, ReturnAlert, GateAlert, AttackAlert, Click, Night };

struct SoundRow {
    SoundId id;
    const char* file;  // relative to the runtime folder
};

// Row i is SoundId i: the bank's arrays are indexed by either.
inline constexpr SoundRow kSounds[] = {
    {SoundId::SearchOver, "sons/fin_fa.wav"},
    {SoundId::ReturnAlert, "sons/alerte_rentrer.wav"},
    {SoundId::GateAlert, "sons/alerte_porte.wav"},
    {SoundId::AttackAlert, "sons/alerte_attaque.wav"},
    {SoundId::Click, "sons/click.wav"},
    {SoundId::Night, "sons/nuit.wav"},
};
constexpr int kSoundCount = static_cast<int>(std::size(kSounds));

constexpr bool soundRowsInOrder() {
    for (int i = 0; i < kSoundCount; ++i) {
        if (static_cast<int>(kSounds[i].id) != i) {
            return false;
        }
    }
    return true;
}
static_assert(soundRowsInOrder(), "row i of kSounds names SoundId i");

constexpr const char* samplePath(SoundId id) {
    return kSounds[static_cast<int>(id)].file;
}
