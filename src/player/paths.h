// Where the clock's own files are, and where the player's are kept.
//
// The pictures, fonts and sounds are opened by paths relative to the working directory
// ("img/...", "polices/...", "sons/..."). The folder that holds all three is found once at
// start-up and made the working directory when it is not already; the player's folder is made
// absolute before that, so that it does not move with it.
#pragma once

#include <string>
#include <vector>

// The folders the program opens its pictures, fonts and sounds from.
constexpr const char* kRuntimeFolders[] = {"img", "polices", "sons"};

struct RuntimeRootSearch {
    std::string root;                   // the first folder holding all three, or empty
    std::vector<std::string> lookedIn;  // every folder tried, in order, each once
};

// The working directory when it holds img/, polices/ and sons/ (the repository, the tests); else
// ../share/gloamwatch beside the executable (an install moved or unpacked anywhere); else the
// folder the install was configured for. An empty executable path is passed over.
RuntimeRootSearch findRuntimeRoot(const std::string& workingDirectory,
                                  const std::string& executablePath,
                                  const std::string& installedRuntimeFolder);

// The French line that stops the program when no folder holds its files.
std::string missingRuntimeFilesMessage(const RuntimeRootSearch& search);

struct PlayerFolder {
    std::string folder;   // absolute, without a trailing slash; empty when none could be had
    std::string problem;  // a French line when the folder could not be made: which part, why, what to do
    std::string intended;  // the folder that could not be made, which the messages name
};

// data/ in the working directory when there is one and the working directory is the runtime folder
// itself, holding img/, polices/ and sons/ (the repository, the tests); else $XDG_DATA_HOME/gloamwatch, or ~/.local/share/gloamwatch when that variable is unset,
// empty or relative. That folder and any missing parent are created readable by the player alone;
// one that exists is left as it is.
PlayerFolder resolvePlayerFolder(const std::string& workingDirectory, const std::string& xdgDataHome,
                                 const std::string& home);

// A path as the player would type it: their home folder written "~".
std::string pathForPlayer(const std::string& path, const std::string& home);

// The process's facts the functions above take: empty texts when they cannot be read.
std::string currentDirectory();
std::string executablePath();

// The feed's helper, gloamwatch-feed: beside the executable (the build folder), else where the
// install lays it relative to the executable (helperFromExecutable, ../libexec/gloamwatch/...).
// Never looked for on the PATH. Empty when neither is an executable file.
constexpr const char* kFeedHelperName = "gloamwatch-feed";
std::string findFeedHelper(const std::string& executablePath, const std::string& helperFromExecutable);
std::string homeFolder();
std::string environmentValue(const char* name);
