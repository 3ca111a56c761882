#include "base/careful_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
};

CarefulRead failed(ReadProblem problem, int error = 0) {
    CarefulRead result;
    result.problem = problem;
    result.error = error;
    return result;
}

}  // namespace

CarefulRead readFileCarefully(const std::string& path, std::size_t limit, PastTheLimit pastTheLimit) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? failed(ReadProblem::Missing) : failed(ReadProblem::Failed, errno);
    }
    const FdCloser closer{fd};
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        return failed(ReadProblem::Failed, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return failed(ReadProblem::NotAFile);
    }
    const bool refuse = pastTheLimit == PastTheLimit::Refuse;
    if (refuse && static_cast<unsigned long long>(info.st_size) > limit) {
        return failed(ReadProblem::TooLarge);
    }
    CarefulRead result;
    // Room for the whole file at once: a feed of megabytes grown block by block would be copied
    // and its memory touched anew at every doubling.
    result.bytes.reserve(std::min<unsigned long long>(static_cast<unsigned long long>(info.st_size), limit) + 1);
    char block[65536];
    // One byte past the limit tells a file that grew while it was read from one that fits.
    while (result.bytes.size() <= limit) {
        const std::size_t wanted = std::min(sizeof block, limit + 1 - result.bytes.size());
        const ssize_t got = read(fd, block, wanted);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failed(ReadProblem::Failed, errno);
        }
        if (got == 0) {
            return result;
        }
        result.bytes.append(block, static_cast<std::size_t>(got));
    }
    if (refuse) {
        return failed(ReadProblem::TooLarge);
    }
    result.bytes.resize(limit);
    return result;
}
