#include "sound/sound_bank.h"

#include "base/fatal.h"

#include <SDL.h>

namespace {

constexpr int kChannels = 2;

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
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
        Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) {
        bank.open = true;
        Mix_AllocateChannels(kChannels);
    }
    for (int i = 0; i < kSoundCount; ++i) {
        const char* path = samplePath(static_cast<SoundId>(i));
        bank.samples[i].reset(bank.open ? Mix_LoadWAV(path) : nullptr);
        if (!bank.samples[i]) {
            fatalError(1, "Impossible de lire le son \"%s\"\n", path);
        }
    }
}

void playSample(SoundBank& bank, SoundId id) {
    const int index = static_cast<int>(id);
    ++bank.playCounts[index];
    if (!bank.open || !bank.samples[index]) {
        return;
    }
    if (Mix_PlayChannel(-1, bank.samples[index].get(), 0) == -1) {
        const int oldest = Mix_GroupOldest(-1);
        if (oldest != -1) {
            Mix_PlayChannel(oldest, bank.samples[index].get(), 0);
        }
    }
}

void closeSoundBank(SoundBank& bank) {
    for (ChunkPtr& sample : bank.samples) {
        sample.reset();
    }
    if (bank.open) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        bank.open = false;
    }
}
