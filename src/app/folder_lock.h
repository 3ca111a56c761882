// One clock per player folder: the first takes a lock on a file in the folder and keeps it while it
// runs; a second finds it taken and leaves every file alone.
#pragma once

#include <string>
#include <vector>

enum class FolderLockOutcome {
    Taken,         // this clock is the folder's own
    HeldElsewhere, // another clock runs on the folder
    Unavailable,   // no lock file can be had (a read-only folder, a link in its place): run unlocked
};

struct FolderLock {
    FolderLockOutcome outcome = FolderLockOutcome::Unavailable;
    int fd = -1;  // held open, and the lock with it, until the process ends
};

// The lock file's name in the player's folder.
constexpr const char* kLockFileName = "gloamwatch.lock";

// Never waits: a lock held by another clock is an answer, not something to wait for.
FolderLock lockPlayerFolder(const std::string& folder);

// Lets the lock go (the tests; the program keeps it until it ends).
void releaseFolderLock(FolderLock& lock);

// Removes the temporary files a writer killed half-way left beside the given files of the folder:
// `<name>.tmp` and `<name>.XXXXXX` (six letters or digits). Only plain files; only by the folder's
// lock holder, whose own writers are not running yet.
void removeStaleTemporaries(const std::string& folder, const std::vector<std::string>& names);

// What a second clock says on standard error and in a notification, in French.
std::string secondClockMessage(const std::string& folderShown);
