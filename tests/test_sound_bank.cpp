#include "test_support.h"

#include "sound/sound_bank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(SoundBank, OpensWithEverySampleAndStealsTheOldestChannelWhenBothAreBusy) {
    SoundBank bank;
    openSoundBank(bank);
    ASSERT_TRUE(bank.open);
    for (const ChunkPtr& sample : bank.samples) {
        EXPECT_TRUE(sample);
    }
    ASSERT_EQ(Mix_AllocateChannels(-1), 2);
    // Each sample holds its file's sound and no more: the mixer plays at the samples' own format.
    for (int i = 0; i < kSoundCount; ++i) {
        SDL_AudioSpec wavFormat{};
        Uint8* wav = nullptr;
        Uint32 length = 0;
        ASSERT_NE(SDL_LoadWAV(kSounds[i].file, &wavFormat, &wav, &length), nullptr);
        SDL_FreeWAV(wav);
        EXPECT_EQ(bank.samples[i]->alen, length) << kSounds[i].file;
        EXPECT_EQ(bank.sounds[i].capacity(), length) << kSounds[i].file;
    }

    // Three long samples in a row: the third takes the channel of the first.
    playSample(bank, SoundId::AttackAlert);
    SDL_Delay(30);
    playSample(bank, SoundId::ReturnAlert);
    SDL_Delay(30);
    playSample(bank, SoundId::GateAlert);
    Mix_Chunk* attack = bank.samples[static_cast<int>(SoundId::AttackAlert)].get();
    Mix_Chunk* ret = bank.samples[static_cast<int>(SoundId::ReturnAlert)].get();
    Mix_Chunk* door = bank.samples[static_cast<int>(SoundId::GateAlert)].get();
    EXPECT_EQ(Mix_Playing(-1), 2);
    const Mix_Chunk* onChannels[2] = {Mix_GetChunk(0), Mix_GetChunk(1)};
    EXPECT_TRUE((onChannels[0] == door && onChannels[1] == ret) ||
                (onChannels[0] == ret && onChannels[1] == door));
    EXPECT_NE(onChannels[0], attack);
    EXPECT_NE(onChannels[1], attack);
    EXPECT_EQ(bank.playCounts[static_cast<int>(SoundId::GateAlert)], 1u);

    closeSoundBank(bank);
    EXPECT_FALSE(bank.open);
    for (const ChunkPtr& sample : bank.samples) {
        EXPECT_FALSE(sample);
    }
}

bool deviceOpen() {
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    return Mix_QuerySpec(&frequency, &format, &channels) != 0;
}

// One line on standard error saying the output would not open, with SDL's reason.
void expectToldOnce(const std::string& err) {
    const std::string head = "Impossible d'ouvrir la sortie audio : ";
    EXPECT_EQ(err.compare(0, head.size(), head), 0) << err;
    EXPECT_GT(err.size(), head.size() + 1) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.back(), '\n') << err;
}

Mix_Chunk* chunkOf(const SoundBank& bank, SoundId id) {
    return bank.samples[static_cast<int>(id)].get();
}

TEST(SoundBank, RestsAfterTwoQuietTicksAndWakesForTheNextSample) {
    SoundBank bank;
    openSoundBank(bank);
    ASSERT_TRUE(deviceOpen());

    restWhenQuiet(bank);
    EXPECT_TRUE(deviceOpen()) << "one quiet Tick closed the device";
    // A click that began and ended between two Ticks: the Tick after it was not a quiet one.
    playSample(bank, SoundId::Click);
    Mix_HaltChannel(-1);
    restWhenQuiet(bank);
    EXPECT_TRUE(deviceOpen()) << "a Tick during which a sample played counted as quiet";
    restWhenQuiet(bank);
    EXPECT_FALSE(deviceOpen());
    EXPECT_FALSE(bank.open);

    // The request opens the device as it was at start-up, and the sample is under way at once.
    playSample(bank, SoundId::AttackAlert);
    ASSERT_TRUE(deviceOpen());
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    EXPECT_EQ(frequency, 22050);
    EXPECT_EQ(format, AUDIO_S16SYS);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(Mix_AllocateChannels(-1), 2);
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_TRUE(Mix_GetChunk(0) == chunkOf(bank, SoundId::AttackAlert) ||
                Mix_GetChunk(1) == chunkOf(bank, SoundId::AttackAlert));
    EXPECT_EQ(bank.playCounts[static_cast<int>(SoundId::AttackAlert)], 1u);
    EXPECT_EQ(bank.playCounts[static_cast<int>(SoundId::Click)], 1u);

    // Nearly two seconds of sample: Ticks that find it playing leave the device open.
    for (int tick = 0; tick < 3; ++tick) {
        restWhenQuiet(bank);
    }
    // Asserted: the mixer's own calls may not be made on a closed device.
    ASSERT_TRUE(deviceOpen()) << "the device closed under a playing sample";
    EXPECT_EQ(Mix_Playing(-1), 1);

    // Shutting down while the device rests frees the samples without it.
    Mix_HaltChannel(-1);
    restWhenQuiet(bank);
    restWhenQuiet(bank);
    ASSERT_FALSE(deviceOpen());
    closeSoundBank(bank);
    EXPECT_FALSE(bank.open);
    EXPECT_FALSE(bank.loaded);
    EXPECT_FALSE(chunkOf(bank, SoundId::AttackAlert));
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// The output going away mid-evening, as a driver that is no more: each request is counted, the
// failure is told once until the device opens again, and every request tries again.
TEST(SoundBank, ADeviceThatWillNotReopenIsToldOnceAndTriedAtEachRequest) {
    const char* chosen = std::getenv("SDL_AUDIODRIVER");
    const std::string driver = chosen != nullptr ? chosen : "dummy";
    SoundBank bank;
    openSoundBank(bank);
    restWhenQuiet(bank);
    restWhenQuiet(bank);
    ASSERT_FALSE(deviceOpen());

    const auto breakOutput = [] {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    };
    const auto mendOutput = [&] {
        setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    };

    breakOutput();
    ::testing::internal::CaptureStderr();
    playSample(bank, SoundId::Click);
    EXPECT_TRUE(bank.silenceUntold) << "the player is to be told as well";
    bank.silenceUntold = false;  // as the window does once it told
    playSample(bank, SoundId::ReturnAlert);
    expectToldOnce(::testing::internal::GetCapturedStderr());
    EXPECT_FALSE(bank.silenceUntold) << "told the player twice for one silence";
    EXPECT_FALSE(bank.open);

    mendOutput();
    playSample(bank, SoundId::ReturnAlert);
    ASSERT_TRUE(deviceOpen());
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_EQ(bank.playCounts[static_cast<int>(SoundId::Click)], 1u);
    EXPECT_EQ(bank.playCounts[static_cast<int>(SoundId::ReturnAlert)], 2u);

    // Once heard again, the next failure is told again.
    Mix_HaltChannel(-1);
    restWhenQuiet(bank);
    restWhenQuiet(bank);
    breakOutput();
    ::testing::internal::CaptureStderr();
    playSample(bank, SoundId::Click);
    expectToldOnce(::testing::internal::GetCapturedStderr());
    EXPECT_TRUE(bank.silenceUntold) << "a new silence is told to the player again";
    mendOutput();
    closeSoundBank(bank);
}

TEST(SoundBank, MissingSampleStopsWithItsPath) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScopedWorkDir work;
    fs::remove(work.dir / "sons");
    fs::create_directory(work.dir / "sons");
    for (const fs::directory_entry& file : fs::directory_iterator(work.previous / "sons")) {
        if (file.path().filename() != "click.wav") {
            fs::copy_file(file.path(), work.dir / "sons" / file.path().filename());
        }
    }
    SoundBank bank;
    EXPECT_EXIT(openSoundBank(bank), ::testing::ExitedWithCode(1),
                "^Impossible de lire le son \"sons/click.wav\"\n$");
}

}  // namespace
