// The files of the player's folder, one row each: its name (the one it has always had, which the
// README, the manual and --help give), who reads it, the mode it is written with, and whether the
// clock makes it on its own when it is missing. The download's default paths, the folder's set-up,
// the settings page's fields and the writers' modes all follow from this table; a new player's file
// is a name here and a row (and what reads or writes it).
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <iterator>
#include <string>

enum class PlayerFile { Feed, Key, AppKey, Address, Pseudo, Settings, RequestLog, Lock };

// Who reads a file, as bits: the clock's own process, the feed's helper, the settings page.
enum PlayerFileReader : unsigned { kReadByClock = 1, kReadByHelper = 2, kReadBySettingsPage = 4 };

struct PlayerFileRow {
    PlayerFile file;
    const char* name;
    unsigned readers;  // PlayerFileReader bits
    mode_t mode;       // once written; the key files are the player's alone
    bool madeWhenMissing;  // made empty by the clock (the lock at start, the key at a refresh)
};

// Row i is PlayerFile i.
inline constexpr PlayerFileRow kPlayerFiles[] = {
    {PlayerFile::Feed, "city_fr.xml", kReadByClock | kReadByHelper, 0600, false},
    {PlayerFile::Key, "apikey_fr.txt", kReadByClock | kReadByHelper | kReadBySettingsPage, 0600, true},
    {PlayerFile::AppKey, "appkey.txt", kReadByHelper | kReadBySettingsPage, 0600, false},
    {PlayerFile::Address, "feed_address.txt", kReadByClock | kReadByHelper | kReadBySettingsPage, 0644, false},
    {PlayerFile::Pseudo, "pseudo.txt", kReadByClock | kReadByHelper | kReadBySettingsPage, 0644, false},
    {PlayerFile::Settings, "settings.txt", kReadByClock, 0600, false},
    {PlayerFile::RequestLog, "demandes.txt", kReadByClock, 0600, false},
    {PlayerFile::Lock, "gloamwatch.lock", kReadByClock, 0600, true},
};
constexpr std::size_t kPlayerFileCount = std::size(kPlayerFiles);

constexpr bool playerFileRowsInOrder() {
    for (std::size_t i = 0; i < kPlayerFileCount; ++i) {
        if (static_cast<std::size_t>(kPlayerFiles[i].file) != i) {
            return false;
        }
    }
    return true;
}
static_assert(playerFileRowsInOrder(), "row i of kPlayerFiles names PlayerFile i");

constexpr const PlayerFileRow& playerFileRow(PlayerFile file) {
    return kPlayerFiles[static_cast<std::size_t>(file)];
}
constexpr const char* playerFileName(PlayerFile file) {
    return playerFileRow(file).name;
}
constexpr mode_t playerFileMode(PlayerFile file) {
    return playerFileRow(file).mode;
}

inline std::string playerFilePath(const std::string& folder, PlayerFile file) {
    return folder + "/" + playerFileName(file);
}

// Each file's path in data/, relative to the working directory: where the tests and a clock run
// from the repository keep them before a folder is chosen. Made at compile time, so that the
// paths stay plain constants (kCityFeedFile and the others).
struct DataFolderPath {
    char text[48]{};
};

constexpr DataFolderPath dataFolderPath(PlayerFile file) {
    DataFolderPath path;
    std::size_t at = 0;
    for (const char* c = "data/"; *c != '\0'; ++c) {
        path.text[at++] = *c;
    }
    for (const char* c = playerFileName(file); *c != '\0' && at + 1 < sizeof path.text; ++c) {
        path.text[at++] = *c;
    }
    return path;
}

constexpr std::array<DataFolderPath, kPlayerFileCount> dataFolderPaths() {
    std::array<DataFolderPath, kPlayerFileCount> all{};
    for (std::size_t i = 0; i < kPlayerFileCount; ++i) {
        all[i] = dataFolderPath(kPlayerFiles[i].file);
    }
    return all;
}
inline constexpr std::array<DataFolderPath, kPlayerFileCount> kDataFolderPaths = dataFolderPaths();

constexpr const char* inDataFolder(PlayerFile file) {
    return kDataFolderPaths[static_cast<std::size_t>(file)].text;
}
