#include "player/file_reading.h"

#include "base/careful_read.h"
#include "base/text.h"
#include "city/feed_address.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The key gives access to the player's account: a key file made here is the owner's alone, and is
// never made through a link, which would put it wherever the link points.
RefreshResult createEmptyKeyFile(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        close(fd);
        return RefreshResult::NoKey;
    }
    // Something is there that could not be opened: a dangling link, or a file just made.
    return errno == EEXIST ? RefreshResult::UnreadableKey : folderProblem(path);
}

// An application key is longer than the player's; a line far longer is no key.
constexpr std::size_t kMaxAppKeyLength = 256;

}  // namespace

FirstLine readFirstLine(const std::string& path) {
    const CarefulRead file = readFileCarefully(path, 4096, PastTheLimit::KeepTheStart);
    FirstLine line;
    switch (file.problem) {
    case ReadProblem::None:
        line.text = file.bytes.substr(0, file.bytes.find('\n'));
        break;
    case ReadProblem::TooLarge:  // not with the start kept
        line.error = EFBIG;
        break;
    case ReadProblem::Missing:
        line.error = ENOENT;
        break;
    case ReadProblem::NotAFile:
        line.error = EINVAL;
        break;
    case ReadProblem::Failed:
        line.error = file.error;
        break;
    }
    return line;
}

std::string readFeedBaseAddress(const std::string& path) {
    const FirstLine line = readFirstLine(path);
    std::string address = line.error == 0 ? trimmed(line.text) : "";
    // The feed's path is added with its own slash.
    while (!address.empty() && address.back() == '/') {
        address.pop_back();
    }
    return address.empty() ? kDefaultFeedBaseAddress : address;
}

bool apiKeyPresent(const std::string& path) {
    const FirstLine line = readFirstLine(path);
    return line.error == 0 && !trimmed(line.text).empty();
}

std::string readPlayerName(const std::string& path) {
    const FirstLine line = readFirstLine(path);
    if (line.error != 0) {
        return "";
    }
    std::string name = line.text;
    // Some editors begin a file with a byte-order mark.
    if (name.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        name.erase(0, 3);
    }
    return trimmed(name);
}

RefreshResult folderProblem(const std::string& filePath) {
    const std::size_t slash = filePath.find_last_of('/');
    const std::string folder =
        slash == std::string::npos || slash == 0 ? std::string(slash == 0 ? "/" : ".") : filePath.substr(0, slash);
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return RefreshResult::FolderMissing;
    }
    if (access(folder.c_str(), W_OK) != 0) {
        return RefreshResult::FolderReadOnly;
    }
    return RefreshResult::FolderUnwritable;
}

ApiKey readApiKey(const std::string& path) {
    ApiKey result;
    const FirstLine line = readFirstLine(path);
    if (line.error == ENOENT) {
        result.failure = createEmptyKeyFile(path);
        return result;
    }
    if (line.error != 0) {
        result.failure = RefreshResult::UnreadableKey;
        return result;
    }
    result.key = trimmed(trimmed(line.text).substr(0, kMaxKeyLength));
    if (result.key.empty()) {
        result.failure = RefreshResult::NoKey;
    }
    return result;
}

ApiKey readAppKey(const std::string& path) {
    ApiKey result;
    const FirstLine line = readFirstLine(path);
    if (line.error == ENOENT) {
        return result;
    }
    result.key = trimmed(line.text);
    if (line.error != 0 || result.key.size() > kMaxAppKeyLength) {
        result.key.clear();
        result.failure = RefreshResult::UnreadableAppKey;
    }
    return result;
}
