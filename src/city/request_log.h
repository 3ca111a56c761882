// The requests of the last hour, kept in a small file of the player's folder so that a clock
// started again counts those of the one before: one instant a line, in seconds since 1970 (UTC).
#pragma once

#include "base/player_files.h"

#include <ctime>
#include <string>
#include <vector>

constexpr const char* kRequestLogFile = inDataFolder(PlayerFile::RequestLog);

// The instants the file holds, in its order. A missing, unreadable or oversized file holds none; a
// line that is not a number is passed over.
std::vector<time_t> readRequestLog(const std::string& path);

// The file written whole or not at all; false when it could not be written.
bool writeRequestLog(const std::string& path, const std::vector<time_t>& times);
