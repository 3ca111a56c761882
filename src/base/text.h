// Small operations on texts read from the player's files.
#pragma once

#include <string>

// The text without the blanks (spaces, tabs, line and page ends) at either end.
inline std::string trimmed(const std::string& text) {
    const char* const blanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}
