// What the player asks for on the command line: the clock, its usage or its version.
#pragma once

#include <string>
#include <vector>

enum class CommandAction {
    Run,      // no argument: the clock
    Help,     // print the usage on standard output, status 0
    Version,  // print the version on standard output, status 0
    Misuse,   // an argument the program does not know: the usage on standard error, status 2
};

struct CommandLine {
    CommandAction action = CommandAction::Run;
    std::string unknownArgument;  // the first argument not understood, for Misuse
};

// The arguments after the program's name, read in order: the first one decides.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The French usage, several lines, each ending with a newline.
std::string usageText(const std::string& installedRuntimeFolder);

// "gloamwatch " and the version, with a newline.
std::string versionText(const std::string& version);

// The line that precedes the usage on standard error for Misuse.
std::string misuseText(const CommandLine& commandLine);
