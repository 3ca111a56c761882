// The samples the clock plays (kSounds, sound_id.h), loaded whole at start-up and played fire-and-forget on at
// most two channels. Between samples the audio device is closed: left open, its thread mixes
// silence all evening long for a clock that rings a few times.
#pragma once

#include "base/log.h"
#include "sound/sound_id.h"

#include <SDL_mixer.h>

#include <array>
#include <memory>
#include <vector>

struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

struct SoundBank {
    // Each sample's sound at the mixer's format, exactly as long as it plays: the chunks below play
    // these bytes in place, so they are declared first and outlive them.
    std::array<std::vector<Uint8>, kSoundCount> sounds;
    bool loaded = false;  // the audio subsystem was started by openSoundBank
    bool open = false;    // the audio device is open at this moment
    int quietTicks = 0;   // Ticks in a row during which nothing played
    // A device that will not open is said once on standard error until one opens again...
    LogMemory said;
    bool silenceUntold = false;  // ...and then once to the player, who does not read it (app/ tells)
    bool silent = false;  // the last try to open the device failed: what was asked of it was not heard
    std::array<ChunkPtr, kSoundCount> samples;
    std::array<unsigned, kSoundCount> playCounts{};  // every request, heard or not
};

// Opens the mixer and loads every sample of kSounds, in its order. A sample that cannot be read ends
// the program with its path and status 1. Without a device the clock runs silent: the samples are
// checked now and loaded once a device opens.
void openSoundBank(SoundBank& bank);

// Starts the sample at once, opening the device first if it rests; when both channels are busy,
// the one that has played longest gives way. A device that cannot be opened is reported once on
// standard error (and marked for the player) and tried again at the next request. Returns at once.
void playSample(SoundBank& bank, SoundId id);

// Called once per Tick: closes the device after two Ticks in a row during which nothing played.
void restWhenQuiet(SoundBank& bank);

void closeSoundBank(SoundBank& bank);
