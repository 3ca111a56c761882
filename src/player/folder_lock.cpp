/*
 * Takes the lock that lets one clock own a player folder, clears the temporary files interrupted
 * writers left, and words the lines a refused clock prints. lockPlayerFolder looks at the lock
 * path with lstat, opens it without following links or blocking, checks what was opened with
 * fstat, then asks flock for an exclusive lock without waiting. The descriptor in FolderLock
 * carries the lock, so it lasts until releaseFolderLock closes it or the process ends. The two
 * message functions map an outcome or a path kind to an event of logWords.
 */
#include "player/folder_lock.h"

#include "base/log_words.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cctype>
#include <memory>

namespace {

// Deleter for the listing, so every way out of removeStaleTemporaries closes it.
struct DirClose {
    void operator()(DIR* folder) const { closedir(folder); }
};
using DirPtr = std::unique_ptr<DIR, DirClose>;

// mkstemp's six characters.
bool isUniqueSuffix(const std::string& text) {
    if (text.size() != 6) {
        return false;
    }
    for (const char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// The entry must be the name, a dot and a suffix: for "settings.txt", "settings.txt.tmp" and
// "settings.txt.a1B2c3" match, while "settings.txt." and "settings.txt.tmp2" do not.
bool isTemporaryOf(const std::string& entry, const std::string& name) {
    if (entry.size() <= name.size() + 1 || entry.compare(0, name.size() + 1, name + ".") != 0) {
        return false;
    }
    const std::string suffix = entry.substr(name.size() + 1);
    return suffix == "tmp" || isUniqueSuffix(suffix);
}

// Works on an lstat mode, so a link is seen as Link; devices and sockets fall to Other.
LockPathKind lockPathKind(mode_t mode) {
    if (S_ISDIR(mode)) {
        return LockPathKind::Folder;
    }
    if (S_ISLNK(mode)) {
        return LockPathKind::Link;
    }
    if (S_ISFIFO(mode)) {
        return LockPathKind::Fifo;
    }
    return S_ISREG(mode) ? LockPathKind::File : LockPathKind::Other;
}

}  // namespace

FolderLock lockPlayerFolder(const std::string& folder) {
    FolderLock lock;
    const std::string path = folder + "/" + kLockFileName;
    // A folder, a link or a FIFO in the lock's place would let two clocks write the same folder
    // unlocked: the clock does not start. Looked at before it is opened, so that nothing but a plain
    // file is ever opened (a FIFO or a device could answer an open), and again once open.
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        lock.outcome = FolderLockOutcome::NotAFile;
        lock.kind = lockPathKind(status.st_mode);
        return lock;
    }
    // Never through a link, and never waiting on whatever took the file's place in between.
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0600);
    // flock does not need write access, so a descriptor opened read-only on an existing lock file
    // can still hold the lock.
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        fd = open(path.c_str(), O_RDONLY | kFlags);  // a folder the player made read-only
    }
    if (fd < 0) {
        // ELOOP comes from O_NOFOLLOW meeting a link, EISDIR from opening a folder, ENXIO from a
        // FIFO or device answering. Any other error leaves the outcome Unavailable, and the clock
        // runs unlocked.
        if (errno == ELOOP || errno == EISDIR || errno == ENXIO) {
            lock.outcome = FolderLockOutcome::NotAFile;
            lock.kind = errno == ELOOP ? LockPathKind::Link : errno == EISDIR ? LockPathKind::Folder : LockPathKind::Other;
        }
        return lock;
    }
    // The path may have been replaced between lstat and open; fstat judges what was actually
    // opened.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        lock.outcome = FolderLockOutcome::NotAFile;
        lock.kind = lockPathKind(status.st_mode);
        return lock;
    }
    // With LOCK_NB a lock held elsewhere fails at once with EWOULDBLOCK; any other failure means
    // no lock can be had here.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        lock.outcome = error == EWOULDBLOCK ? FolderLockOutcome::HeldElsewhere : FolderLockOutcome::Unavailable;
        return lock;
    }
    // The descriptor must stay open: closing it gives the lock up.
    lock.fd = fd;
    lock.outcome = FolderLockOutcome::Taken;
    return lock;
}

void releaseFolderLock(FolderLock& lock) {
    if (lock.fd >= 0) {
        close(lock.fd);
    }
    // Resetting to the defaults means a second call closes nothing, and the outcome goes back to
    // Unavailable.
    lock = FolderLock{};
}

void removeStaleTemporaries(const std::string& folder, const std::vector<std::string>& names) {
    const DirPtr listing(opendir(folder.c_str()));
    if (!listing) {
        return;
    }
    // fstatat and unlinkat work relative to the folder already opened, so each entry is looked at
    // and removed in that folder.
    const int folderFd = dirfd(listing.get());
    while (const dirent* entry = readdir(listing.get())) {
        const std::string entryName = entry->d_name;
        for (const std::string& name : names) {
            struct stat status {};
            // With AT_SYMLINK_NOFOLLOW a link named like a temporary is judged as a link and left
            // in place. The break stops an entry matching several names from being unlinked twice.
            if (isTemporaryOf(entryName, name) &&
                fstatat(folderFd, entryName.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(status.st_mode)) {
                unlinkat(folderFd, entryName.c_str(), 0);
                break;
            }
        }
    }
}

std::string secondClockMessage(const std::string& folderShown) {
    return logWords(LogEvent::SecondClock, {folderShown});
}

std::string lockNotAFileMessage(const std::string& lockShown, LockPathKind kind) {
    switch (kind) {
    case LockPathKind::Folder:
        return logWords(LogEvent::LockIsFolder, {lockShown});
    case LockPathKind::Link:
        return logWords(LogEvent::LockIsLink, {lockShown});
    case LockPathKind::Fifo:
        return logWords(LogEvent::LockIsFifo, {lockShown});
    case LockPathKind::File:
    case LockPathKind::Other:
        break;
    }
    // File, Other and any kind not listed above share the general line.
    return logWords(LogEvent::LockNotAFile, {lockShown});
}
