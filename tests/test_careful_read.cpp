// The one careful way the clock reads the files the player or another program may replace.
#include "base/careful_read.h"
#include "temp_folder.h"
#include "test_support.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(CarefulRead, APlainFileIsReadWholeAndAnythingElseIsRefusedWithoutWaiting) {
    TempFolder temp;
    std::ofstream(temp / "plain") << "fouineur=1\n";
    std::ofstream(temp / "empty");
    // At 100 bytes this file is past the 64-byte limit the cases use, so Refuse reports TooLarge
    // while KeepTheStart returns its first 64 bytes.
    std::ofstream(temp / "large") << std::string(100, 'x');
    ASSERT_EQ(mkfifo((temp / "fifo").c_str(), 0600), 0);
    fs::create_directory(temp.path / "folder");
    fs::create_symlink(temp.path / "plain", temp.path / "link");
    // The link's target is never created, so reading through it is reported as Missing, the same
    // as a path that does not exist.
    fs::create_symlink(temp.path / "nowhere", temp.path / "dangling");
    // Because "file" is a plain file, "file/below" cannot be opened and comes back as Failed with
    // ENOTDIR rather than as Missing.
    std::ofstream(temp / "file") << "x";

    struct Case {
        std::string path;
        PastTheLimit pastTheLimit;
        ReadProblem problem;
        std::string bytes;
    };
    // The device and the FIFO are refused as NotAFile even under KeepTheStart, so an endless
    // source is never cut to its first bytes.
    const Case cases[] = {
        {temp / "plain", PastTheLimit::Refuse, ReadProblem::None, "fouineur=1\n"},
        {temp / "empty", PastTheLimit::Refuse, ReadProblem::None, ""},
        {temp / "link", PastTheLimit::Refuse, ReadProblem::None, "fouineur=1\n"},
        {temp / "missing", PastTheLimit::Refuse, ReadProblem::Missing, ""},
        {temp / "dangling", PastTheLimit::Refuse, ReadProblem::Missing, ""},
        {temp / "fifo", PastTheLimit::Refuse, ReadProblem::NotAFile, ""},
        {temp / "fifo", PastTheLimit::KeepTheStart, ReadProblem::NotAFile, ""},
        {temp / "folder", PastTheLimit::Refuse, ReadProblem::NotAFile, ""},
        {"/dev/zero", PastTheLimit::KeepTheStart, ReadProblem::NotAFile, ""},
        {temp / "large", PastTheLimit::Refuse, ReadProblem::TooLarge, ""},
        {temp / "large", PastTheLimit::KeepTheStart, ReadProblem::None, std::string(64, 'x')},
        {temp / "file/below", PastTheLimit::Refuse, ReadProblem::Failed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A fresh result for each case, so the checks below see only this case's read.
        CarefulRead read;
        // A FIFO opened for reading in the ordinary way waits for a writer: the test would hang.
        EXPECT_TRUE(endsWithoutAWriter(temp.path / "fifo",
                                       [&] { read = readFileCarefully(c.path, 64, c.pastTheLimit); }));
        EXPECT_EQ(read.problem, c.problem);
        EXPECT_EQ(read.bytes, c.bytes);
    }
    EXPECT_EQ(readFileCarefully(temp / "file/below", 64).error, ENOTDIR);
    // A file exactly at the limit counts as within it and is returned whole.
    EXPECT_EQ(readFileCarefully(temp / "large", 100).bytes, std::string(100, 'x')) << "the limit itself fits";
}

}  // namespace
