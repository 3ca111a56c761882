// Lines for standard error, the one place the clock speaks besides its window: what failed and, where
// it can, what to do. A problem that lasts is said once, not at every Tick.
#pragma once

#include <map>
#include <string>

// Error: something the player loses (a file, a sound, a picture). Warning: something passed over
// that the player may want to know (a file from a later version, a service that is not there).
// Both are said the same way, a French line of their own; the level is for the one who reads the
// code and for any filter a later version adds.
enum class LogLevel { Error, Warning };

void logLine(LogLevel level, const std::string& line);

// What was last said under each key, so that a problem that lasts is said once.
struct LogMemory {
    std::map<std::string, std::string> lastSaid;
};

// When a problem that lasts is said again: when its words change (another reason, another file), or
// never while it lasts, whatever details its words carry (an output's or a bus's reason).
enum class SayAgain { WhenWordsChange, Never };

// Says the line unless the key already holds it (SayAgain::WhenWordsChange) or holds any line
// (SayAgain::Never); returns whether it said it. An empty line says nothing and forgets the key: the
// next problem under it is said again.
bool logOnce(LogMemory& memory, const std::string& key, LogLevel level, const std::string& line,
             SayAgain again = SayAgain::WhenWordsChange);
