#include "city/answer_limits.h"

#include "base/text.h"

#include <algorithm>

namespace {

// A header's value in the last answer, or nullptr.
const char* answerHeader(CURL* handle, const char* name) {
    curl_header* header = nullptr;
    if (curl_easy_header(handle, name, 0, CURLH_HEADER, -1, &header) != CURLHE_OK || header == nullptr) {
        return nullptr;
    }
    return header->value;
}

// A whole number written alone, or -1.
long long plainNumber(const char* text) {
    if (text == nullptr) {
        return -1;
    }
    const std::string value = trimmed(text);
    if (value.empty() || value.size() > 18 ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return -1;
    }
    return std::stoll(value);
}

}  // namespace

ServerLimits answerLimits(CURL* handle, long status) {
    ServerLimits limits;
    limits.refused = status == 429 || status == 503;
    if (const char* retryAfter = answerHeader(handle, "Retry-After")) {
        // Seconds, or an HTTP date.
        const long long seconds = plainNumber(retryAfter);
        if (seconds >= 0) {
            limits.retryAfterSeconds = static_cast<long>(std::min<long long>(seconds, 1L << 30));
        } else if (const time_t at = curl_getdate(retryAfter, nullptr); at > 0) {
            limits.retryAt = at;
        }
    }
    // MyHordes gives an instant, in seconds since the epoch, not a count of seconds.
    if (const long long at = plainNumber(answerHeader(handle, "X-RateLimit-Retry-After")); at > 0) {
        limits.retryAt = std::max(limits.retryAt, static_cast<time_t>(at));
    }
    const long long remaining = plainNumber(answerHeader(handle, "X-RateLimit-Remaining"));
    limits.remaining = static_cast<long>(std::min<long long>(remaining, 1L << 30));
    return limits;
}
