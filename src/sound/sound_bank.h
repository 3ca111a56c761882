// The six samples the clock plays, loaded whole at start-up and played fire-and-forget on at
// most two channels.
#pragma once

#include "sound/sound_id.h"

#include <SDL_mixer.h>

#include <array>
#include <memory>

struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

struct SoundBank {
    bool open = false;
    std::array<ChunkPtr, kSoundCount> samples;
    std::array<unsigned, kSoundCount> playCounts{};  // every request, heard or not
};

const char* samplePath(SoundId id);

// Opens the mixer and loads the six samples in SoundId order. A sample that cannot be loaded ends
// the program with its path and status 1.
void openSoundBank(SoundBank& bank);

// Starts the sample at once; when both channels are busy, the one that has played longest gives
// way. Returns at once.
void playSample(SoundBank& bank, SoundId id);

void closeSoundBank(SoundBank& bank);
