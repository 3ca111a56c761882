// One clock per player folder: the first takes a lock on a file in the folder and keeps it while it
// runs; a second finds it taken and leaves every file alone.
#pragma once

#include <string>
#include <vector>

enum class FolderLockOutcome {
    Taken,         // this clock is the folder's own
    HeldElsewhere, // another clock runs on the folder
    NotAFile,      // something else stands in the lock file's place: the clock must not start
    Unavailable,   // no lock file can be made (a read-only folder without one): run unlocked
};

// What stands in the lock file's place when it is not a plain file.
enum class LockPathKind { File, Folder, Link, Fifo, Other };

struct FolderLock {
    FolderLockOutcome outcome = FolderLockOutcome::Unavailable;
    LockPathKind kind = LockPathKind::File;  // NotAFile: what is there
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

// What a clock that finds something else in its lock file's place says, naming what to remove.
std::string lockNotAFileMessage(const std::string& lockShown, LockPathKind kind);
