/*
 * Finds the folder holding the program's pictures, fonts and sounds, and the player's folder, and
 * reads the process facts these searches take. findRuntimeRoot tries the working directory, the
 * share folder beside the executable and the configured install folder in that order, recording
 * each distinct candidate so that missingRuntimeFilesMessage can name them. resolvePlayerFolder
 * uses data/ of a runtime working directory, or else creates the XDG or home-based folder
 * owner-only through makeFolders, turning a failure into a French line with the local
 * folderProblem. pathForPlayer shortens the paths those lines show.
 */
#include "player/paths.h"

#include "base/log_words.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Every folder of kRuntimeFolders must be a directory; with the error_code overload an error reads
// as false, so an unreadable folder counts as absent.
bool holdsRuntimeFolders(const std::string& folder) {
    std::error_code error;
    for (const char* name : kRuntimeFolders) {
        if (!fs::is_directory(fs::path(folder) / name, error)) {
            return false;
        }
    }
    return true;
}

// A lone "/" is kept as the root; "a//" becomes "a".
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// mkdir -p, every folder made here owner-only. Returns errno's value for the first part that could
// not be made, and that part, or 0 once every part is a folder.
struct FolderFailure {
    int error = 0;
    std::string part;
};
// Walks the path from its first part: for "/home/p/.local/share/gloamwatch" it checks "/",
// "/home", and so on. stat follows links, so a link to a folder passes. A part that exists but is
// no folder stops the walk with ENOTDIR. EEXIST is accepted because the folder may have appeared
// between stat and mkdir.
FolderFailure makeFolders(const fs::path& folder) {
    fs::path built;
    for (const fs::path& part : folder) {
        built /= part;
        struct stat info {};
        if (stat(built.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) {
                return {ENOTDIR, built.string()};
            }
            continue;
        }
        if (mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) {
            return {errno, built.string()};
        }
        // Whatever the umask: the player's key will be in here.
        chmod(built.c_str(), 0700);
    }
    return {};
}

// The part that stopped the folder, its cause, and what the player does about it.
std::string folderProblem(const std::string& folder, const FolderFailure& failure, const std::string& home) {
    // ENOTDIR, then the permission and read-only errors, pick their own advice; anything else gets
    // the general line, with strerror's text for every case.
    const LogDetails details{pathForPlayer(folder, home), pathForPlayer(failure.part, home),
                             std::strerror(failure.error)};
    switch (failure.error) {
    case ENOTDIR:
        return logWords(LogEvent::PlayerFolderPartIsFile, details);
    case EACCES:
    case EPERM:
    case EROFS:
        return logWords(LogEvent::PlayerFolderPartLocked, details);
    default:
        return logWords(LogEvent::PlayerFolderPartNotMade, details);
    }
}

}  // namespace

RuntimeRootSearch findRuntimeRoot(const std::string& workingDirectory,
                                  const std::string& executablePath,
                                  const std::string& installedRuntimeFolder) {
    // The order of candidates is their priority; duplicates are dropped in the loop below.
    std::vector<std::string> candidates{withoutTrailingSlash(workingDirectory)};
    if (!executablePath.empty()) {
        // With "/opt/gw/bin/gloamwatch" this becomes "/opt/gw/share/gloamwatch" once
        // lexically_normal folds the "..".
        const fs::path beside = fs::path(executablePath).parent_path() / ".." / "share" / "gloamwatch";
        candidates.push_back(withoutTrailingSlash(beside.lexically_normal().string()));
    }
    candidates.push_back(withoutTrailingSlash(fs::path(installedRuntimeFolder).lexically_normal().string()));

    RuntimeRootSearch search;
    for (const std::string& candidate : candidates) {
        // An empty candidate (an unknown working directory) is skipped, and a repeated one is
        // neither listed twice nor tried again. The first candidate holding all three folders ends
        // the search; root stays empty otherwise.
        if (candidate.empty() ||
            std::find(search.lookedIn.begin(), search.lookedIn.end(), candidate) != search.lookedIn.end()) {
            continue;
        }
        search.lookedIn.push_back(candidate);
        if (holdsRuntimeFolders(candidate)) {
            search.root = candidate;
            break;
        }
    }
    return search;
}

std::string missingRuntimeFilesMessage(const RuntimeRootSearch& search) {
    std::string places;
    for (const std::string& folder : search.lookedIn) {
        places += (places.empty() ? "" : ", ") + folder;
    }
    return logWords(LogEvent::RuntimeFilesMissing, {"", "", places});
}

PlayerFolder resolvePlayerFolder(const std::string& workingDirectory, const std::string& xdgDataHome,
                                 const std::string& home) {
    PlayerFolder result;
    std::error_code error;
    // data/ serves only in the runtime folder itself (the repository, the tests): a home that holds
    // a data/ folder of its own is no clock's folder.
    const fs::path inWorkingDirectory = fs::path(workingDirectory) / "data";
    if (!workingDirectory.empty() && holdsRuntimeFolders(workingDirectory) &&
        fs::is_directory(inWorkingDirectory, error)) {
        result.folder = withoutTrailingSlash(inWorkingDirectory.lexically_normal().string());
        return result;
    }

    fs::path base;
    // A relative value would move with the working directory, so only an absolute one is used.
    if (!xdgDataHome.empty() && xdgDataHome.front() == '/') {
        base = xdgDataHome;
    } else if (!home.empty() && home.front() == '/') {
        base = fs::path(home) / ".local" / "share";
    } else {
        // Neither source gives an absolute path: no folder, and intended stays empty.
        result.problem = logWords(LogEvent::NoPlayerFolder);
        return result;
    }
    const std::string folder = withoutTrailingSlash((base / "gloamwatch").lexically_normal().string());
    const FolderFailure failure = makeFolders(folder);
    if (failure.error != 0) {
        result.problem = folderProblem(folder, failure, home);
        result.intended = folder;
        return result;
    }
    result.folder = folder;
    return result;
}

std::string pathForPlayer(const std::string& path, const std::string& home) {
    const std::string prefix = withoutTrailingSlash(home);
    // A home of "/" would turn every path into "~…", so it is not shortened. Only whole parts
    // match: with home "/home/p", "/home/p/x" becomes "~/x" but "/home/pat" is returned as it is.
    if (prefix.empty() || prefix == "/" || path.compare(0, prefix.size(), prefix) != 0) {
        return path;
    }
    if (path.size() == prefix.size()) {
        return "~";
    }
    return path[prefix.size()] == '/' ? "~" + path.substr(prefix.size()) : path;
}

std::string currentDirectory() {
    std::error_code error;
    const fs::path here = fs::current_path(error);
    return error ? "" : here.string();
}

std::string executablePath() {
    std::error_code error;
    // The Linux /proc link to the running program; empty where it cannot be read.
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? "" : self.string();
}

std::string findFeedHelper(const std::string& executablePath, const std::string& helperFromExecutable) {
    if (executablePath.empty()) {
        return "";
    }
    const fs::path folder = fs::path(executablePath).parent_path();
    // The build folder's helper is tried first, then the install's relative path, with ".."
    // folded. Only a plain file this process may execute is taken.
    for (const fs::path& candidate : {folder / kFeedHelperName, folder / helperFromExecutable}) {
        const std::string path = candidate.lexically_normal().string();
        struct stat info {};
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return "";
}

std::string homeFolder() {
    const std::string fromEnvironment = environmentValue("HOME");
    if (!fromEnvironment.empty()) {
        return fromEnvironment;
    }
    // A service or a login shell may start the clock without HOME; the account still has one.
    const struct passwd* account = getpwuid(getuid());
    // getpwuid may find no entry; the home is then empty.
    return account != nullptr && account->pw_dir != nullptr ? account->pw_dir : "";
}

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}
