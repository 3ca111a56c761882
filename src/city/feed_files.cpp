/*
 * Turns the first line of a small player file into a value: the server address, with trailing
 * slashes dropped and a default when it is empty or unreadable, and whether a key file holds any
 * text.
 */
#include "city/feed_files.h"

#include "base/careful_read.h"
#include "base/text.h"

#include <cerrno>

FirstLine readFirstLine(const std::string& path) {
    // At most 4096 bytes are read, and the start is kept when the file is longer, so a long file
    // still gives its first line; every read problem becomes an errno value.
    const CarefulRead file = readFileCarefully(path, 4096, PastTheLimit::KeepTheStart);
    FirstLine line;
    switch (file.problem) {
    case ReadProblem::None:
        line.text = file.bytes.substr(0, file.bytes.find('\n'));
        break;
    case ReadProblem::TooLarge:  // not with the start kept
        line.error = EFBIG;
        break;
    case ReadProblem::Missing:
        line.error = ENOENT;
        break;
    case ReadProblem::NotAFile:
        line.error = EINVAL;
        break;
    case ReadProblem::Failed:
        line.error = file.error;
        break;
    }
    return line;
}

std::string readFeedBaseAddress(const std::string& path) {
    const FirstLine line = readFirstLine(path);
    std::string address = line.error == 0 ? trimmed(line.text) : "";
    // The feed's path is added with its own slash.
    while (!address.empty() && address.back() == '/') {
        address.pop_back();
    }
    return address.empty() ? kDefaultFeedBaseAddress : address;
}

bool apiKeyPresent(const std::string& path) {
    const FirstLine line = readFirstLine(path);
    return line.error == 0 && !trimmed(line.text).empty();
}
