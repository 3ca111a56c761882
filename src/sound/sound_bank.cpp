#include "sound/sound_bank.h"

#include "base/fatal.h"

#include <SDL.h>

#include <cstdio>

namespace {

constexpr int kChannels = 2;
// Two, not one: a sample that ends just before a Tick still has its last buffers on their way
// to the speakers, and a whole Tick later they are surely out.
constexpr int kQuietTicksBeforeRest = 2;

// The samples are converted to this format when loaded, so every opening asks for the same.
bool openDevice(SoundBank& bank) {
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        return false;
    }
    // Each opening starts again with the mixer's default eight channels.
    Mix_AllocateChannels(kChannels);
    bank.open = true;
    bank.quietTicks = 0;
    return true;
}

// The mixer converts a sample to the open device's format as it loads it, so the samples wait for
// the first device that opens.
bool loadSamples(SoundBank& bank) {
    for (int i = 0; i < kSoundCount; ++i) {
        bank.samples[i].reset(Mix_LoadWAV(samplePath(static_cast<SoundId>(i))));
        if (!bank.samples[i]) {
            return false;
        }
    }
    return true;
}

// A device that will not open costs the player the sound, never the clock: said once until a
// device opens again, and tried again at the next sample.
bool wakeDevice(SoundBank& bank) {
    if (bank.open) {
        return true;
    }
    if (openDevice(bank) && (bank.samples[0] || loadSamples(bank))) {
        bank.silent = false;
        return true;
    }
    if (bank.open) {
        Mix_CloseAudio();
        bank.open = false;
    }
    if (!bank.silent) {
        std::fprintf(stderr, "Impossible d'ouvrir la sortie audio : %s\n", Mix_GetError());
        bank.silent = true;
        bank.silenceUntold = true;
    }
    return false;
}

// A sample file the clock will need once a device opens: there and readable as a WAV now.
bool sampleReadable(const char* path) {
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(path, &spec, &buffer, &length) == nullptr) {
        return false;
    }
    SDL_FreeWAV(buffer);
    return true;
}

}  // namespace

const char* samplePath(SoundId id) {
    static constexpr const char* kPaths[kSoundCount] = {
        "sons/fin_fa.wav",     "sons/alerte_rentrer.wav", "sons/alerte_porte.wav",
        "sons/alerte_attaque.wav", "sons/click.wav",      "sons/nuit.wav",
    };
    return kPaths[static_cast<int>(id)];
}

void openSoundBank(SoundBank& bank) {
    bank.loaded = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    const bool deviceUp = bank.loaded && openDevice(bank);
    for (int i = 0; i < kSoundCount; ++i) {
        const char* path = samplePath(static_cast<SoundId>(i));
        if (deviceUp) {
            bank.samples[i].reset(Mix_LoadWAV(path));
        }
        if (deviceUp ? !bank.samples[i] : !sampleReadable(path)) {
            fatalError(1, "Impossible de lire le son \"%s\"\n", path);
        }
    }
    if (!deviceUp) {
        wakeDevice(bank);
    }
}

void playSample(SoundBank& bank, SoundId id) {
    const int index = static_cast<int>(id);
    ++bank.playCounts[index];
    bank.quietTicks = 0;
    if (!wakeDevice(bank)) {
        return;
    }
    if (Mix_PlayChannel(-1, bank.samples[index].get(), 0) == -1) {
        const int oldest = Mix_GroupOldest(-1);
        if (oldest != -1) {
            Mix_PlayChannel(oldest, bank.samples[index].get(), 0);
        }
    }
}

void restWhenQuiet(SoundBank& bank) {
    if (!bank.open) {
        return;
    }
    // The mixer's thread ends samples; it does so under the audio lock.
    SDL_LockAudio();
    const int playing = Mix_Playing(-1);
    SDL_UnlockAudio();
    if (playing > 0) {
        bank.quietTicks = 0;
        return;
    }
    if (++bank.quietTicks >= kQuietTicksBeforeRest) {
        // Closed, not paused: a paused device keeps its thread running.
        Mix_CloseAudio();
        bank.open = false;
        bank.quietTicks = 0;
    }
}

void closeSoundBank(SoundBank& bank) {
    // Freed first while the device is open, so that the mixer drops them from its channels; with
    // the device resting the mixer has no channels left and frees them as plain memory.
    for (ChunkPtr& sample : bank.samples) {
        sample.reset();
    }
    if (bank.open) {
        Mix_CloseAudio();
        bank.open = false;
    }
    if (bank.loaded) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        bank.loaded = false;
    }
    bank.quietTicks = 0;
}
