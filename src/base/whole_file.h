// A file replaced whole or not at all, for the feed and the settings alike.
#pragma once

#include <sys/types.h>

#include <string>

// Writes the bytes to a temporary file of a unique name beside the path (`<path>.XXXXXX`, made for
// its owner alone and never through a link), flushes it to the disk, renames it over the path and
// flushes the folder, so that the rename itself survives a power cut. False when any step failed;
// the old file is then left as it was and the temporary removed. The file has the given mode once
// in place (the temporary is its owner's alone until then).
bool replaceFileWhole(const std::string& path, const std::string& bytes, mode_t mode = 0600);
