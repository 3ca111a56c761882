// Reading a file that the player, or anything else, may have replaced with something that is not
// a file. A FIFO or a device would hold the open or the read, and the clock with it, until some
// writer came: the file is opened without waiting, refused unless it is a plain file before a byte
// is read, and read no further than a limit.
#pragma once

#include <cstddef>
#include <string>

enum class ReadProblem { None, Missing, NotAFile, TooLarge, Failed };

// A file larger than the limit: refused, or its first bytes kept (a file whose first line is all
// that counts).
enum class PastTheLimit { Refuse, KeepTheStart };

struct CarefulRead {
    ReadProblem problem = ReadProblem::None;
    int error = 0;       // errno when the problem is Failed
    std::string bytes;   // the file, or its first `limit` bytes; empty unless the problem is None
};

CarefulRead readFileCarefully(const std::string& path, std::size_t limit,
                              PastTheLimit pastTheLimit = PastTheLimit::Refuse);
