// Reading the player's files: the key, the application key, the server's address and the player's
// name, each a first line read without waiting on the file; and the key file made when it is
// missing. No network and no parser here, so that the clock's own process needs neither.
#pragma once

#include "city/refresh_outcome.h"

#include <cstddef>
#include <string>

constexpr std::size_t kMaxKeyLength = 32;

// The first line of a plain file, or the errno that kept it from being read (EINVAL for anything
// that is not a plain file). Only its start is read: a line of the key or the address is short.
struct FirstLine {
    int error = 0;
    std::string text;
};
FirstLine readFirstLine(const std::string& path);

// The first line of the address file (data/feed_address.txt) when it exists, else MyHordes' main
// server.
std::string readFeedBaseAddress(const std::string& path);

// The player's name in the game, the first line of data/pseudo.txt, trimmed; empty when there is
// none. Read without waiting on the file.
std::string readPlayerName(const std::string& path);

// Whether the key file holds a key, read without creating it or waiting on it: opening the panel
// over an old town asks only while a key is set, and only a request with a key is counted.
bool apiKeyPresent(const std::string& path);

// The player's key, or why there is none to send.
struct ApiKey {
    std::string key;
    RefreshResult failure = RefreshResult::Done;  // Done when key holds a key
};

// The first line of the key file, trimmed, at most 32 characters. A missing key file is created
// empty, readable by its owner alone; anything but a plain file is refused without waiting on it.
ApiKey readApiKey(const std::string& path);

// The optional application key (data/appkey.txt): empty when there is none. Read as the key is;
// failure is set only for a file that is there and cannot be read.
ApiKey readAppKey(const std::string& path);

// Why a file could not be made in the player's folder: the folder missing, read-only, or refusing.
RefreshResult folderProblem(const std::string& filePath);
