/*
 * Reads and writes the request log as one decimal instant per line. Reading accepts CRLF endings
 * and a missing final newline, and skips any line that is not plain digits, keeping the rest in
 * file order. Writing replaces the whole file at once.
 */
#include "city/request_log.h"

#include "base/careful_read.h"
#include "base/whole_file.h"

namespace {

// Sixty instants of eleven characters: anything much larger is no log of ours.
constexpr std::size_t kMaxLogSize = 16 * 1024;

}  // namespace

std::vector<time_t> readRequestLog(const std::string& path) {
    std::vector<time_t> times;
    const CarefulRead file = readFileCarefully(path, kMaxLogSize);
    // Any read problem gives an empty log, as if no request had been made.
    if (file.problem != ReadProblem::None) {
        return times;
    }
    std::size_t start = 0;
    while (start < file.bytes.size()) {
        std::size_t end = file.bytes.find('\n', start);
        if (end == std::string::npos) {
            end = file.bytes.size();
        }
        std::string line = file.bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // At most 18 digits keeps std::stoll inside long long's range. A sign, space or empty line
        // is passed over.
        if (!line.empty() && line.size() <= 18 && line.find_first_not_of("0123456789") == std::string::npos) {
            times.push_back(static_cast<time_t>(std::stoll(line)));
        }
        // Past the last byte when the file has no final newline, which ends the loop.
        start = end + 1;
    }
    return times;
}

bool writeRequestLog(const std::string& path, const std::vector<time_t>& times) {
    std::string text;
    for (const time_t at : times) {
        text += std::to_string(static_cast<long long>(at)) + "\n";
    }
    return replaceFileWhole(path, text, playerFileMode(PlayerFile::RequestLog));
}
