// One clock per player folder, and the temporary files a killed writer left behind.
#include "player/folder_lock.h"
#include "temp_folder.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Collects the names of every entry (files, folders, links and FIFOs alike) and sorts them,
// because directory_iterator gives no order and the tests compare whole vectors.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FolderLock, ASecondClockOnTheFolderFindsItHeldUntilTheFirstLetsGo) {
    TempFolder temp;
    FolderLock first = lockPlayerFolder(temp.path.string());
    ASSERT_EQ(first.outcome, FolderLockOutcome::Taken);
    FolderLock second = lockPlayerFolder(temp.path.string());
    EXPECT_EQ(second.outcome, FolderLockOutcome::HeldElsewhere);
    EXPECT_EQ(second.fd, -1);
    // The refused attempt leaves nothing of its own in the folder: the lock file is the folder's
    // only entry.
    EXPECT_EQ(namesIn(temp.path), std::vector<std::string>{kLockFileName});
    releaseFolderLock(first);
    second = lockPlayerFolder(temp.path.string());
    EXPECT_EQ(second.outcome, FolderLockOutcome::Taken);
    releaseFolderLock(second);
}

// Anything but a plain file in the lock file's place stops the clock, which says what is there:
// a link is not followed (nor is its target made), a FIFO does not hold the start-up, and nothing
// is written to the folder. A folder the player made read-only still locks with the file there.
TEST(FolderLock, WhatStandsInTheLockFilesPlace) {
    // Each case has a label for the trace, a maker that puts something at the lock file's path,
    // and the kind the refused lock must report for it.
    struct Case {
        const char* what;
        std::function<void(const fs::path& lockFile)> make;
        LockPathKind kind;
    };
    const std::vector<Case> cases = {
        {"a folder", [](const fs::path& lockFile) { fs::create_directory(lockFile); }, LockPathKind::Folder},
        {"a dangling link",
         [](const fs::path& lockFile) { fs::create_symlink(lockFile.parent_path() / "elsewhere", lockFile); },
         LockPathKind::Link},
        {"a link to a file",
         [](const fs::path& lockFile) {
             // The target exists as an empty file, so this link, unlike the previous case's,
             // resolves.
             std::ofstream((lockFile.parent_path() / "target").string()) << "";
             fs::create_symlink(lockFile.parent_path() / "target", lockFile);
         },
         LockPathKind::Link},
        {"a link to a folder",
         [](const fs::path& lockFile) {
             fs::create_directory(lockFile.parent_path() / "target");
             fs::create_directory_symlink(lockFile.parent_path() / "target", lockFile);
         },
         LockPathKind::Link},
        {"a FIFO", [](const fs::path& lockFile) { ASSERT_EQ(mkfifo(lockFile.c_str(), 0600), 0); },
         LockPathKind::Fifo},
    };
    // A fresh TempFolder for each case, so nothing one case made is in the next one's folder.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        const fs::path lockFile = temp.path / kLockFileName;
        c.make(lockFile);
        // The names before locking, compared after it: a refused lock may add or remove no entry.
        const std::vector<std::string> before = namesIn(temp.path);
        const FolderLock lock = lockPlayerFolder(temp.path.string());
        EXPECT_EQ(lock.outcome, FolderLockOutcome::NotAFile);
        EXPECT_EQ(lock.kind, c.kind);
        EXPECT_EQ(lock.fd, -1);
        EXPECT_EQ(namesIn(temp.path), before);
        // "elsewhere" is the dangling link's target; its absence shows that opening did not create
        // through the link. The other cases never make it, so for them the check always holds.
        EXPECT_FALSE(fs::exists(temp.path / "elsewhere"));
        // The message is built from the path as text and the kind reported; it must hold that path
        // between guillemets with a no-break space (U+00A0) inside each, and the word
        // "supprimez-le".
        const std::string message = lockNotAFileMessage("~/x/gloamwatch.lock", lock.kind);
        EXPECT_NE(message.find("«\u00a0~/x/gloamwatch.lock\u00a0»"), std::string::npos) << message;
        EXPECT_NE(message.find("supprimez-le"), std::string::npos) << message;
    }

    // A plain lock file with only the owner's read permission is still taken, and a second call
    // still finds it held.
    TempFolder temp;
    const fs::path lockFile = temp.path / kLockFileName;
    std::ofstream(lockFile.string()) << "";
    fs::permissions(lockFile, fs::perms::owner_read);
    FolderLock lock = lockPlayerFolder(temp.path.string());
    EXPECT_EQ(lock.outcome, FolderLockOutcome::Taken);
    EXPECT_EQ(lockPlayerFolder(temp.path.string()).outcome, FolderLockOutcome::HeldElsewhere);
    releaseFolderLock(lock);
}

// Kept shows what does not match: five characters, ".old", six characters with signs, seven
// digits, a ".tmp" after a name not given, or a name with an extra prefix.
TEST(FolderLock, OnlyTheTemporariesOfTheGivenFilesAreRemoved) {
    TempFolder temp;
    const std::vector<std::string> left = {"city_fr.xml.tmp", "city_fr.xml.a1B2c3", "settings.txt.XXXXXX",
                                           "settings.txt.tmp"};
    const std::vector<std::string> kept = {
        "apikey_fr.txt",   "city_fr.xml",      "settings.txt",        "city_fr.xml.a1B2c",  // five characters
        "city_fr.xml.old", "city_fr.xml.a-b_c!", "notes.txt.tmp",      "settings.txt.1234567",
        "xcity_fr.xml.tmp"};
    for (const std::string& name : left) {
        std::ofstream((temp.path / name).string()) << "half";
    }
    for (const std::string& name : kept) {
        std::ofstream((temp.path / name).string()) << "kept";
    }
    // A folder with a temporary's name is no temporary file.
    fs::create_directory(temp.path / "settings.txt.Folder");
    removeStaleTemporaries(temp.path.string(), {"city_fr.xml", "settings.txt"});
    // The folder survives too; sorted as namesIn sorts so the vectors compare element by element.
    std::vector<std::string> expected = kept;
    expected.push_back("settings.txt.Folder");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(temp.path), expected);
}

}  // namespace
