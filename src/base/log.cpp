#include "base/log.h"

#include <cstdio>

void logLine(LogLevel, const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

void logOnce(LogMemory& memory, const std::string& key, LogLevel level, const std::string& line) {
    if (line.empty()) {
        memory.lastSaid.erase(key);
        return;
    }
    const auto said = memory.lastSaid.find(key);
    if (said != memory.lastSaid.end() && said->second == line) {
        return;
    }
    memory.lastSaid[key] = line;
    logLine(level, line);
}
