#include "sound/sound_bank.h"

#include "base/fatal.h"
#include "base/log_words.h"
#include "base/log.h"

#include <SDL.h>
#include <dlfcn.h>

#include <string>

namespace {

constexpr int kChannels = 2;
// Two, not one: a sample that ends just before a Tick still has its last buffers on their way
// to the speakers, and a whole Tick later they are surely out.
constexpr int kQuietTicksBeforeRest = 2;

// The samples' own format (sons/ holds 16-bit mono at 22050 Hz): loaded at it, each sample keeps
// its own bytes and nothing more, where a stereo 44100 Hz mixer made four times as many, in buffers
// larger still. Every opening asks for the same, so that the loaded samples stay right.
constexpr int kSampleRate = 22050;
constexpr int kSampleChannels = 1;
constexpr int kMixBufferFrames = 512;  // about 23 ms, as 1024 frames are at 44100 Hz

// ALSA's library prints its own complaints on standard error (about sixteen lines when the machine
// has no sound card) before SDL tells the clock in one line. Its error handler is set to one that
// says nothing, in the very library SDL loads later: the clock's own line says it, with what the
// player can do. Loaded once and kept for the process, as SDL keeps it; none without ALSA.
void silentAlsaHandler(const char*, int, const char*, int, const char*, ...) {}

void quietSoundLibrary() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (alsa == nullptr) {
        return;
    }
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set(silentAlsaHandler);
    }
}

bool openDevice(SoundBank& bank) {
    if (Mix_OpenAudio(kSampleRate, AUDIO_S16SYS, kSampleChannels, kMixBufferFrames) != 0) {
        return false;
    }
    // Each opening starts again with the mixer's default eight channels.
    Mix_AllocateChannels(kChannels);
    bank.open = true;
    bank.quietTicks = 0;
    return true;
}

// A sample file the clock will need once a device opens: there and readable as a WAV now.
bool sampleReadable(const char* path) {
    SDL_AudioSpec wavFormat;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(path, &wavFormat, &buffer, &length) == nullptr) {
        return false;
    }
    SDL_FreeWAV(buffer);
    return true;
}

struct WavFree {
    void operator()(Uint8* sound) const { SDL_FreeWAV(sound); }
};
using WavPtr = std::unique_ptr<Uint8, WavFree>;

// The file's sound at the mixer's format, in a buffer of its own size. SDL_mixer's loader keeps a
// converted sound in a buffer made for the largest step of its conversion, several times larger.
bool decodeSample(const char* path, std::vector<Uint8>& sound) {
    SDL_AudioSpec wavFormat{};
    Uint8* bytes = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(path, &wavFormat, &bytes, &length) == nullptr) {
        return false;
    }
    const WavPtr wav(bytes);
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) {
        return false;
    }
    SDL_AudioCVT conversion{};
    const int needed = SDL_BuildAudioCVT(&conversion, wavFormat.format, wavFormat.channels, wavFormat.freq, format,
                                         static_cast<Uint8>(channels), frequency);
    if (needed < 0) {
        return false;
    }
    sound.assign(bytes, bytes + length);
    if (needed > 0) {
        sound.resize(static_cast<std::size_t>(length) * conversion.len_mult);
        conversion.buf = sound.data();
        conversion.len = static_cast<int>(length);
        if (SDL_ConvertAudio(&conversion) != 0) {
            return false;
        }
        sound.resize(static_cast<std::size_t>(conversion.len_cvt));
        sound.shrink_to_fit();
    }
    return true;
}

// Sample i at the open device's format, played in place from the bank's own buffer.
bool loadSample(SoundBank& bank, int i) {
    std::vector<Uint8>& sound = bank.sounds[i];
    if (!decodeSample(samplePath(static_cast<SoundId>(i)), sound)) {
        return false;
    }
    bank.samples[i].reset(Mix_QuickLoad_RAW(sound.data(), static_cast<Uint32>(sound.size())));
    return bank.samples[i] != nullptr;
}

// The samples are decoded for the open device's format, so they wait for the first device that
// opens.
bool loadSamples(SoundBank& bank) {
    for (int i = 0; i < kSoundCount; ++i) {
        if (!loadSample(bank, i)) {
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
        logOnce(bank.said, "audio", LogLevel::Error, "");
        bank.silent = false;
        return true;
    }
    bank.silent = true;
    if (bank.open) {
        Mix_CloseAudio();
        bank.open = false;
    }
    if (logOnce(bank.said, "audio", LogLevel::Error,
                logWords(LogEvent::AudioUnavailable, {"", "", Mix_GetError()}),
                SayAgain::Never)) {
        bank.silenceUntold = true;
    }
    return false;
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
    quietSoundLibrary();
    bank.loaded = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    const bool deviceUp = bank.loaded && openDevice(bank);
    for (int i = 0; i < kSoundCount; ++i) {
        const char* path = samplePath(static_cast<SoundId>(i));
        if (deviceUp) {
            loadSample(bank, i);
        }
        if (deviceUp ? !bank.samples[i] : !sampleReadable(path)) {
            fatalError(1, "%s\n", logWords(LogEvent::SoundUnreadable, {path}).c_str());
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
    for (std::vector<Uint8>& sound : bank.sounds) {
        std::vector<Uint8>().swap(sound);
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
