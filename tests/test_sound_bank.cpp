#include "test_support.h"

#include "sound/sound_bank.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST(SoundBank, OpensWithAllSixSamplesAndStealsTheOldestChannelWhenBothAreBusy) {
    SoundBank bank;
    openSoundBank(bank);
    ASSERT_TRUE(bank.open);
    for (const ChunkPtr& sample : bank.samples) {
        EXPECT_TRUE(sample);
    }
    ASSERT_EQ(Mix_AllocateChannels(-1), 2);

    // Three long samples in a row: the third takes the channel of the first.
    playSample(bank, SoundId::AttackAlert);
    SDL_Delay(30);
    playSample(bank, SoundId::ReturnAlert);
    SDL_Delay(30);
    playSample(bank, SoundId::DoorAlert);
    Mix_Chunk* attack = bank.samples[static_cast<int>(SoundId::AttackAlert)].get();
    Mix_Chunk* ret = bank.samples[static_cast<int>(SoundId::ReturnAlert)].get();
    Mix_Chunk* door = bank.samples[static_cast<int>(SoundId::DoorAlert)].get();
    EXPECT_EQ(Mix_Playing(-1), 2);
    const Mix_Chunk* onChannels[2] = {Mix_GetChunk(0), Mix_GetChunk(1)};
    EXPECT_TRUE((onChannels[0] == door && onChannels[1] == ret) ||
                (onChannels[0] == ret && onChannels[1] == door));
    EXPECT_NE(onChannels[0], attack);
    EXPECT_NE(onChannels[1], attack);
    EXPECT_EQ(bank.playCounts[static_cast<int>(SoundId::DoorAlert)], 1u);

    closeSoundBank(bank);
    EXPECT_FALSE(bank.open);
    for (const ChunkPtr& sample : bank.samples) {
        EXPECT_FALSE(sample);
    }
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
