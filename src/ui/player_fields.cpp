#include "ui/player_fields.h"

namespace {

constexpr std::size_t kShownOfKey = 4;
constexpr const char* kMaskDots = "••••••••";
constexpr const char* kNoBreakSpace = "\u00a0";

bool blankByte(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

FieldStatus fieldRefusal(const std::string& value) {
    if (value.size() > kMaxFieldBytes) {
        return FieldStatus::TooLong;
    }
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == ' ' || c == '\t') {
            return FieldStatus::InnerBlank;
        }
        if (byte < 0x20 || byte == 0x7f) {
            return FieldStatus::ControlCharacter;
        }
    }
    // A no-break space copied from a web page is a blank as much as a space.
    if (value.find(kNoBreakSpace) != std::string::npos) {
        return FieldStatus::InnerBlank;
    }
    return FieldStatus::Quiet;
}

std::string maskedValue(const std::string& value) {
    if (value.empty()) {
        return value;
    }
    // Four characters, not four bytes: a key is ASCII, but a pasted value may be anything.
    std::size_t end = 0;
    for (std::size_t shown = 0; end < value.size() && shown < kShownOfKey; ++shown) {
        ++end;
        while (end < value.size() && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) {
            ++end;
        }
    }
    return value.substr(0, end) + kMaskDots;
}

std::string withoutOuterBlanks(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && blankByte(text[begin])) {
        ++begin;
    }
    while (end > begin && blankByte(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}
