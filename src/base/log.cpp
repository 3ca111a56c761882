/*
 * Writes lines to standard error whatever their level; logOnce keeps the last line said under each
 * key, skips repeats, and forgets the key on an empty line.
 */
#include "base/log.h"

#include <cstdio>

void logLine(LogLevel, const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

bool logOnce(LogMemory& memory, const std::string& key, LogLevel level, const std::string& line, SayAgain again) {
    if (line.empty()) {
        memory.lastSaid.erase(key);
        return false;
    }
    const auto said = memory.lastSaid.find(key);
    if (said != memory.lastSaid.end() && (again == SayAgain::Never || said->second == line)) {
        return false;
    }
    memory.lastSaid[key] = line;
    logLine(level, line);
    return true;
}
