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

// A device that will not open any more costs the player the sound, never the clock.
bool wakeDevice(SoundBank& bank) {
    if (bank.open) {
        return true;
    }
    if (!openDevice(bank)) {
        logOnce(bank.said, "audio", LogLevel::Error,
                std::string("Impossible d'ouvrir la sortie audio : ") + Mix_GetError());
        return false;
    }
    logOnce(bank.said, "audio", LogLevel::Error, "");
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
    // A mixer that does not open shows as the first sample that cannot be loaded.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        openDevice(bank);
    }
    for (int i = 0; i < kSoundCount; ++i) {
        const char* path = samplePath(static_cast<SoundId>(i));
        bank.samples[i].reset(bank.open ? Mix_LoadWAV(path) : nullptr);
        if (!bank.samples[i]) {
            fatalError(1, "Impossible de lire le son \"%s\"\n", path);
        }
    }
    bank.loaded = true;
}

void playSample(SoundBank& bank, SoundId id) {
    const int index = static_cast<int>(id);
    ++bank.playCounts[index];
    bank.quietTicks = 0;
    if (!bank.samples[index] || !wakeDevice(bank)) {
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
