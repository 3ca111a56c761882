// What the command line asks for, and what the program answers.
#include "app/build_info.h"
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of the table: the arguments given, the action expected, and the argument expected back
// as unknown, which is empty when none is reported.
struct CommandCase {
    std::vector<std::string> arguments;
    CommandAction action;
    std::string unknownArgument;
};

// Only the first argument decides: "--help --bogus" asks for help, but "--bogus --help" is misuse.
// Matching is exact and case-sensitive, so "--HELP", "--help=oui" and "-v" are misuse, and an
// empty argument is misuse named by an empty string.
const CommandCase kCommands[] = {
    {{}, CommandAction::Run, ""},
    {{"--help"}, CommandAction::Help, ""},
    {{"-h"}, CommandAction::Help, ""},
    {{"--version"}, CommandAction::Version, ""},
    {{"-V"}, CommandAction::Version, ""},
    {{"--help", "--bogus"}, CommandAction::Help, ""},
    {{"--version", "--help"}, CommandAction::Version, ""},
    {{"--bogus"}, CommandAction::Misuse, "--bogus"},
    {{"--bogus", "--help"}, CommandAction::Misuse, "--bogus"},
    {{"--HELP"}, CommandAction::Misuse, "--HELP"},
    {{"--help=oui"}, CommandAction::Misuse, "--help=oui"},
    {{"-v"}, CommandAction::Misuse, "-v"},
    {{"-"}, CommandAction::Misuse, "-"},
    {{"--"}, CommandAction::Misuse, "--"},
    {{"ville"}, CommandAction::Misuse, "ville"},
    {{""}, CommandAction::Misuse, ""},
};

TEST(CommandLine, TheFirstArgumentDecidesWhatTheProgramDoes) {
    for (const CommandCase& c : kCommands) {
        std::string shown;
        for (const std::string& argument : c.arguments) {
            // Each argument is bracketed so that an empty one still shows in the trace, as "[] ".
            shown += "[" + argument + "] ";
        }
        SCOPED_TRACE(shown);
        const CommandLine commandLine = parseCommandLine(c.arguments);
        EXPECT_EQ(commandLine.action, c.action);
        EXPECT_EQ(commandLine.unknownArgument, c.unknownArgument);
    }
}

TEST(CommandLine, TheUsageIsFrenchNamesBothOptionsAndTheFoldersLookedIn) {
    const std::string usage = usageText("/opt/gw/share/gloamwatch");
    // rfind from position 0 returns 0 only when the usage begins with this line.
    EXPECT_EQ(usage.rfind("Utilisation : gloamwatch [OPTION]\n", 0), 0u) << usage;
    EXPECT_NE(usage.find("-h, --help"), std::string::npos);
    EXPECT_NE(usage.find("-V, --version"), std::string::npos);
    // The data folder passed in is named followed by a full stop.
    EXPECT_NE(usage.find("/opt/gw/share/gloamwatch."), std::string::npos);
    EXPECT_NE(usage.find("../share/gloamwatch"), std::string::npos);
    EXPECT_NE(usage.find("~/.local/share/gloamwatch"), std::string::npos);
    // How to choose a server, and the player's optional files.
    for (const char* named : {"feed_address.txt", "https://myhordes.eu", "/xml", "appkey.txt", "pseudo.txt",
                              "apikey_fr.txt"}) {
        EXPECT_NE(usage.find(named), std::string::npos) << named;
    }
    // The text ends with a newline, so a shell prompt starts on a fresh line.
    EXPECT_EQ(usage.back(), '\n');
    // Fits a terminal of 100 columns, counted in characters, not in the bytes of é and à.
    std::size_t column = 0;
    for (const unsigned char byte : usage) {
        if (byte == '\n') {
            column = 0;
        } else if ((byte & 0xC0) != 0x80) {
            ++column;
            EXPECT_LE(column, 100u) << usage;
        }
    }
}

TEST(CommandLine, TheVersionIsTheOneTheBuildWasConfiguredWith) {
    EXPECT_EQ(versionText("2.3.4"), "gloamwatch 2.3.4\n");
    // Three numbers joined by dots, as CMake's project(VERSION) takes them.
    const std::string version = kProgramVersion;
    int dots = 0;
    bool digitBefore = false;
    // Each dot must follow a digit and the text must end on one, so "2.3.4" passes while ".2.3",
    // "2..3" and "2.3." fail.
    for (const char c : version) {
        if (c == '.') {
            EXPECT_TRUE(digitBefore) << version;
            ++dots;
            digitBefore = false;
        } else {
            EXPECT_TRUE(c >= '0' && c <= '9') << version;
            digitBefore = true;
        }
    }
    EXPECT_EQ(dots, 2) << version;
    EXPECT_TRUE(digitBefore) << version;
}

TEST(CommandLine, AMistakeIsNamedOnOneLineAsAnOptionOrAnArgument) {
    // A leading dash makes the mistake an unknown option, anything else an unexpected argument,
    // quoted in guillemets with non-breaking spaces.
    EXPECT_EQ(misuseText(parseCommandLine({"--bogus"})), "gloamwatch : option inconnue «\u00a0--bogus\u00a0»\n");
    EXPECT_EQ(misuseText(parseCommandLine({"-x"})), "gloamwatch : option inconnue «\u00a0-x\u00a0»\n");
    EXPECT_EQ(misuseText(parseCommandLine({"ville"})), "gloamwatch : argument inattendu «\u00a0ville\u00a0»\n");
}

}  // namespace
