// The table of the player's files, over every row: each name once, each path the clock uses in a
// folder taken from the row, each file the clock writes at its row's mode, and a clock started on an
// empty folder that is asked for the town makes exactly the rows marked so.
#include "app/app_state.h"
#include "player/folder_lock.h"
#include "app/player_settings.h"
#include "player/settings.h"
#include "app/startup.h"
#include "base/player_files.h"
#include "city/feed_download.h"
#include "city/request_log.h"
#include "temp_folder.h"
#include "ui/player_fields.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

mode_t modeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(PlayerFiles, EveryRowIsUsedAtItsNameAndWrittenAtItsMode) {
    std::set<std::string> names;
    for (const PlayerFileRow& row : kPlayerFiles) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(names.insert(row.name).second) << "two rows share a name";
        EXPECT_TRUE(row.mode == 0600 || row.mode == 0644);
        EXPECT_NE(row.readers, 0u) << "a file nobody reads";
        EXPECT_EQ(std::string(inDataFolder(row.file)), std::string("data/") + row.name);
    }

    // The settings page edits exactly the files marked as read by it, the keys the player's alone.
    std::set<PlayerFile> onThePage;
    for (const PlayerFieldRow& field : kPlayerFields) {
        onThePage.insert(field.file);
        if (field.masked) {
            EXPECT_EQ(playerFileMode(field.file), 0600u) << playerFileName(field.file);
        }
    }
    for (const PlayerFileRow& row : kPlayerFiles) {
        EXPECT_EQ(onThePage.count(row.file) == 1, (row.readers & kReadBySettingsPage) != 0) << row.name;
    }

    // Every path the clock holds for its folder is the folder and a row's name.
    TempFolder temp;
    const std::string folder = temp.path.string();
    AppState state;
    usePlayerFolder(state, folder, "");
    for (const PlayerFileRow& row : kPlayerFiles) {
        if (const std::string* slot = playerPathSlot(state, row.file)) {
            EXPECT_EQ(*slot, playerFilePath(folder, row.file)) << row.name;
        } else {
            // Only the lock, opened where the folder is taken, and a file the settings page alone
            // reads (fieldPath) have no path in the state.
            EXPECT_TRUE(row.file == PlayerFile::Lock || row.readers == kReadBySettingsPage) << row.name;
        }
    }
    for (const PlayerFieldRow& field : kPlayerFields) {
        EXPECT_EQ(fieldPath(state, field.field), playerFilePath(folder, field.file));
    }

    // The files the clock itself writes whole come out at their row's mode.
    ASSERT_TRUE(saveSettings(state.settingsPath, Settings{}));
    ASSERT_TRUE(writeRequestLog(state.city.requestLogPath, {1000}));
    EXPECT_EQ(modeOf(state.settingsPath), playerFileMode(PlayerFile::Settings));
    EXPECT_EQ(modeOf(state.city.requestLogPath), playerFileMode(PlayerFile::RequestLog));
}

// A clock that takes an empty folder and is asked for the town with no key set makes the files its
// table says it makes when they are missing, at their mode, and no other.
TEST(PlayerFiles, AnEmptyFolderGetsExactlyTheFilesMarkedMadeWhenMissing) {
    TempFolder temp;
    const std::string folder = temp.path.string();
    FolderLock lock = lockPlayerFolder(folder);
    ASSERT_EQ(lock.outcome, FolderLockOutcome::Taken);
    AppState state;
    usePlayerFolder(state, folder, "");
    // No key: nothing is sent, whatever the address.
    EXPECT_EQ(fetchCityFeed(state.city.paths, kDefaultFeedBaseAddress).result, RefreshResult::NoKey);

    std::vector<std::string> made;
    for (const auto& entry : fs::directory_iterator(temp.path)) {
        made.push_back(entry.path().filename().string());
    }
    std::vector<std::string> marked;
    for (const PlayerFileRow& row : kPlayerFiles) {
        if (row.madeWhenMissing) {
            marked.push_back(row.name);
            EXPECT_EQ(modeOf(playerFilePath(folder, row.file)), row.mode) << row.name;
        }
    }
    std::sort(made.begin(), made.end());
    std::sort(marked.begin(), marked.end());
    EXPECT_EQ(made, marked);
    releaseFolderLock(lock);
}

}  // namespace
