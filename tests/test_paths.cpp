// Where the clock finds its pictures, fonts and sounds, and where it keeps the player's files.
#include "player/paths.h"
#include "temp_folder.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What a candidate folder holds: the three folders, some of them, or "sons" as a plain file.
enum class Holds { Nothing, All, AllAsLinks, NoSons, SonsIsAFile, ImgOnly };

// Makes the candidate folder, then lays out what the Holds value names. For AllAsLinks the real
// folders go under linkTarget and only symbolic links to them sit in the folder, so the search
// must follow links. Every call shares one linkTarget, which is harmless because
// create_directories accepts folders that already exist.
void fill(const fs::path& folder, Holds holds, const fs::path& linkTarget) {
    fs::create_directories(folder);
    switch (holds) {
    case Holds::Nothing:
        return;
    case Holds::All:
        for (const char* name : {"img", "polices", "sons"}) {
            fs::create_directory(folder / name);
        }
        return;
    case Holds::AllAsLinks:
        for (const char* name : {"img", "polices", "sons"}) {
            fs::create_directories(linkTarget / name);
            fs::create_directory_symlink(linkTarget / name, folder / name);
        }
        return;
    case Holds::NoSons:
        fs::create_directory(folder / "img");
        fs::create_directory(folder / "polices");
        return;
    case Holds::SonsIsAFile:
        fs::create_directory(folder / "img");
        fs::create_directory(folder / "polices");
        // A regular file named "sons" tests that a name alone is not enough: the entry has to be a
        // directory.
        std::ofstream(folder / "sons") << "not a folder\n";
        return;
    case Holds::ImgOnly:
        fs::create_directory(folder / "img");
        return;
    }
}

// The order is an index into the expected array in the test below, so the enumerators must stay in
// step with it. None maps to an empty root.
enum class Found { Work, Beside, Installed, None };

struct RootCase {
    const char* name;
    Holds work;
    Holds beside;  // <install>/share/gloamwatch, beside <install>/bin/gloamwatch
    Holds installed;
    bool executableKnown;
    Found found;
    // How many folders the search lists before it stops: it halts at the first folder that holds
    // all three, or lists every candidate it tried.
    std::size_t lookedIn;
};

// In "a folder without sons/", work fails and beside succeeds, so two folders are looked in. In
// "no /proc" there is no executable path, so the beside folder is never tried and installed is the
// second looked in. In "nowhere" all three fall short, so the root is empty and three were listed.
const RootCase kRoots[] = {
    {"the repository or a test folder", Holds::All, Holds::All, Holds::All, true, Found::Work, 1},
    {"a test folder of links", Holds::AllAsLinks, Holds::All, Holds::All, true, Found::Work, 1},
    {"a folder without sons/", Holds::NoSons, Holds::All, Holds::All, true, Found::Beside, 2},
    {"sons is a file", Holds::SonsIsAFile, Holds::All, Holds::Nothing, true, Found::Beside, 2},
    {"a moved install", Holds::Nothing, Holds::All, Holds::Nothing, true, Found::Beside, 2},
    {"a lone binary", Holds::Nothing, Holds::Nothing, Holds::All, true, Found::Installed, 3},
    {"no /proc", Holds::Nothing, Holds::All, Holds::All, false, Found::Installed, 2},
    {"nowhere", Holds::ImgOnly, Holds::ImgOnly, Holds::NoSons, true, Found::None, 3},
};

TEST(RuntimeRoot, TheWorkingDirectoryThenBesideTheExecutableThenTheInstalledFolder) {
    for (const RootCase& c : kRoots) {
        SCOPED_TRACE(c.name);
        // A fresh temporary folder for each case, so no folder made by one case leaks into the
        // next.
        TempFolder temp;
        const fs::path work = temp.path / "work";
        // The pretend install prefix. The executable sits in its bin/, so the beside folder is its
        // share/gloamwatch.
        const fs::path install = temp.path / "opt" / "gw";
        const fs::path installed = temp.path / "usr" / "share" / "gloamwatch";
        fill(work, c.work, temp.path / "elsewhere");
        fill(install / "share" / "gloamwatch", c.beside, temp.path / "elsewhere");
        fill(installed, c.installed, temp.path / "elsewhere");

        // An empty executable path stands for an executable whose location could not be learned.
        const std::string executable = c.executableKnown ? (install / "bin" / "gloamwatch").string() : "";
        const RuntimeRootSearch search = findRuntimeRoot(work.string(), executable, installed.string());

        const std::string expected[] = {work.string(), (install / "share" / "gloamwatch").string(),
                                        installed.string(), ""};
        // The cast turns Found into an index: Work is 0, Beside 1, Installed 2, None 3, which
        // holds "".
        EXPECT_EQ(search.root, expected[static_cast<int>(c.found)]);
        EXPECT_EQ(search.lookedIn.size(), c.lookedIn);
        // Asserted so that front() below is never called on an empty vector.
        ASSERT_FALSE(search.lookedIn.empty());
        EXPECT_EQ(search.lookedIn.front(), work.string());
        // When nothing is found the root is empty and cannot equal the last folder looked in.
        if (c.found != Found::None) {
            EXPECT_EQ(search.lookedIn.back(), search.root);
        }
    }
}

TEST(RuntimeRoot, FoldersAreWrittenPlainAndEachTriedOnce) {
    TempFolder temp;
    const fs::path prefix = temp.path / "usr";
    // Only bin/ is made, so neither work nor share/gloamwatch exists and the search finds no root.
    fs::create_directories(prefix / "bin");
    // The executable beside the installed folder itself: one place, looked in once.
    const RuntimeRootSearch search = findRuntimeRoot(temp / "work/", (prefix / "bin" / "gloamwatch").string(),
                                                     (prefix / "share" / "gloamwatch" / "").string());
    EXPECT_EQ(search.root, "");
    // Trailing slashes are dropped. The beside folder, prefix/share/gloamwatch, is the installed
    // folder itself, so it appears once rather than twice.
    EXPECT_EQ(search.lookedIn, (std::vector<std::string>{temp / "work", (prefix / "share" / "gloamwatch").string()}));
}

TEST(RuntimeRoot, TheMessageNamesEveryFolderLookedInOnOneLine) {
    // lookedIn is filled by hand, so the message is checked apart from any real search.
    RuntimeRootSearch search;
    search.lookedIn = {"/home/ana", "/opt/gw/share/gloamwatch", "/usr/local/share/gloamwatch"};
    const std::string message = missingRuntimeFilesMessage(search);
    EXPECT_EQ(message.find('\n'), std::string::npos);
    EXPECT_NE(message.find("img/, polices/, sons/"), std::string::npos) << message;
    EXPECT_NE(message.find("/home/ana, /opt/gw/share/gloamwatch, /usr/local/share/gloamwatch"), std::string::npos)
        << message;
}

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits. On a failed stat the zeroed struct yields 0.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// data/ serves in the runtime folder (the repository) only: a menu launch, whose working folder is
// the home, keeps to the XDG folder even with a ~/data of the player's own.
TEST(PlayerFolder, DataInTheWorkingDirectoryServesOnlyInTheRuntimeFolder) {
    TempFolder temp;
    // The working folder holds data/ and every runtime folder, so it counts as the runtime folder
    // and its data/ is used.
    fs::create_directories(temp.path / "work" / "data");
    for (const char* folder : kRuntimeFolders) {
        fs::create_directories(temp.path / "work" / folder);
    }
    const PlayerFolder player = resolvePlayerFolder(temp / "work", temp / "xdg", temp / "home");
    EXPECT_EQ(player.folder, temp / "work/data");
    EXPECT_EQ(player.problem, "");
    // Using work/data must not create the XDG or home folders as a side effect.
    EXPECT_FALSE(fs::exists(temp.path / "xdg"));
    EXPECT_FALSE(fs::exists(temp.path / "home"));

    // The home holds data/ and img/ but not every runtime folder, so it is not a runtime folder
    // and its data/ is passed over.
    fs::create_directories(temp.path / "home" / "data");
    fs::create_directories(temp.path / "home" / "img");
    const PlayerFolder fromMenu = resolvePlayerFolder(temp / "home", "", temp / "home");
    EXPECT_EQ(fromMenu.folder, temp / "home/.local/share/gloamwatch");
    EXPECT_EQ(fromMenu.problem, "");
}

struct FolderCase {
    const char* name;
    // For example "@xdg" becomes the temporary folder / "xdg". Without '@' the text is passed as
    // it stands, empty or relative.
    const char* xdgDataHome;  // relative to the temporary folder when it starts with '@'
    mode_t umaskValue;
    const char* expected;  // relative to the temporary folder
    // Each folder listed must end at mode 0700 after the call.
    std::vector<const char*> madeOwnerOnly;
};

const FolderCase kFolders[] = {
    {"XDG_DATA_HOME", "@xdg", 022, "xdg/gloamwatch", {"xdg", "xdg/gloamwatch"}},
    {"whatever the umask", "@xdg", 0277, "xdg/gloamwatch", {"xdg", "xdg/gloamwatch"}},
    {"unset", "", 022, "home/.local/share/gloamwatch",
     {"home/.local", "home/.local/share", "home/.local/share/gloamwatch"}},
    {"relative, so ignored", "xdg", 022, "home/.local/share/gloamwatch", {"home/.local/share/gloamwatch"}},
};

TEST(PlayerFolder, ElseTheXdgFolderIsMadeForThePlayerAlone) {
    for (const FolderCase& c : kFolders) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        fs::create_directories(temp.path / "work");
        fs::create_directories(temp.path / "home");
        // work/data is a regular file, so the working folder offers no player folder and the XDG
        // rules apply.
        std::ofstream(temp.path / "work" / "data") << "a file, not a folder\n";
        const std::string xdg = c.xdgDataHome[0] == '@' ? temp / (c.xdgDataHome + 1) : c.xdgDataHome;
        // The umask is set only around the call and restored at once, so later cases and tests see
        // the old mask.
        const mode_t previous = umask(c.umaskValue);
        const PlayerFolder player = resolvePlayerFolder(temp / "work", xdg, temp / "home");
        umask(previous);
        EXPECT_EQ(player.problem, "");
        EXPECT_EQ(player.folder, temp / c.expected);
        EXPECT_TRUE(fs::is_directory(player.folder));
        for (const char* made : c.madeOwnerOnly) {
            EXPECT_EQ(modeOf(temp / made), 0700u) << made;
        }
        // A relative "xdg" must not be resolved against the working folder.
        EXPECT_FALSE(fs::exists(temp.path / "work" / "xdg"));
    }
}

TEST(PlayerFolder, AFolderThatIsThereIsLeftAsThePlayerHasIt) {
    TempFolder temp;
    fs::create_directories(temp.path / "xdg" / "gloamwatch");
    // Folders that already exist keep modes other than 0700, and the file inside them must survive
    // the call.
    chmod((temp / "xdg").c_str(), 0755);
    chmod((temp / "xdg/gloamwatch").c_str(), 0750);
    std::ofstream(temp.path / "xdg" / "gloamwatch" / "apikey_fr.txt") << "abc\n";
    // The trailing slash on the XDG folder is dropped from the result.
    const PlayerFolder player = resolvePlayerFolder(temp / "work", temp / "xdg/", temp / "home");
    EXPECT_EQ(player.folder, temp / "xdg/gloamwatch");
    EXPECT_EQ(modeOf(temp / "xdg"), 0755u);
    EXPECT_EQ(modeOf(temp / "xdg/gloamwatch"), 0750u);
    EXPECT_TRUE(fs::exists(temp.path / "xdg" / "gloamwatch" / "apikey_fr.txt"));
}

TEST(PlayerFolder, AFolderThatCannotBeHadIsSaidInOneFrenchLine) {
    TempFolder temp;
    // A regular file stands where the XDG folder should be, so gloamwatch cannot be created under
    // it.
    std::ofstream(temp.path / "xdg") << "a file where the folder should be\n";
    const PlayerFolder blocked = resolvePlayerFolder(temp / "work", temp / "xdg", temp / "home");
    EXPECT_EQ(blocked.folder, "");
    // The French text puts a no-break space inside each pair of guillemets.
    EXPECT_NE(blocked.problem.find("Impossible de créer le dossier de vos fichiers «\u00a0" + temp / "xdg/gloamwatch" + "\u00a0»"),
              std::string::npos)
        << blocked.problem;
    // What stands in the way, named as it is, and the step that mends it.
    EXPECT_NE(blocked.problem.find("«\u00a0" + temp / "xdg" + "\u00a0» est un fichier, pas un dossier\u00a0; déplacez ou renommez ce fichier"),
              std::string::npos)
        << blocked.problem;
    // intended still gives the folder that was aimed at, even though folder is empty.
    EXPECT_EQ(blocked.intended, temp / "xdg/gloamwatch");
    EXPECT_EQ(blocked.problem.find('\n'), std::string::npos);

    // With neither XDG nor a home there is nowhere to go, and the problem names HOME.
    const PlayerFolder homeless = resolvePlayerFolder(temp / "work", "", "");
    EXPECT_EQ(homeless.folder, "");
    EXPECT_NE(homeless.problem.find("HOME"), std::string::npos) << homeless.problem;
}

TEST(PlayerFolder, PathsAreShownWithTheHomeFolderAsATilde) {
    struct Case {
        const char* path;
        const char* home;
        const char* shown;
    };
    // A trailing slash on the home still matches. The exact home becomes "~". The home must end at
    // a path separator, so a longer name that merely starts with it stays whole. A home of "/" or
    // an empty home leaves the path unchanged.
    const Case cases[] = {
        {"/home/ana/.local/share/gloamwatch/apikey_fr.txt", "/home/ana", "~/.local/share/gloamwatch/apikey_fr.txt"},
        {"/home/ana/.local/share/gloamwatch", "/home/ana/", "~/.local/share/gloamwatch"},
        {"/home/ana", "/home/ana", "~"},
        {"/home/anabelle/data/apikey_fr.txt", "/home/ana", "/home/anabelle/data/apikey_fr.txt"},
        {"/srv/gloamwatch/data/apikey_fr.txt", "/home/ana", "/srv/gloamwatch/data/apikey_fr.txt"},
        {"/root/data/apikey_fr.txt", "/", "/root/data/apikey_fr.txt"},
        {"/home/ana/data/apikey_fr.txt", "", "/home/ana/data/apikey_fr.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pathForPlayer(c.path, c.home), c.shown) << c.path << " with home " << c.home;
    }
}

}  // namespace
