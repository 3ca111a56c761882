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

// The start of a UTF-8 text of at most maxCharacters characters, never cut inside a character.
// A byte that continues no character counts as one, as a font's measure would take it.
inline std::string firstCharacters(const std::string& text, std::size_t maxCharacters) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (characters == maxCharacters) {
                return text.substr(0, i);
            }
            ++characters;
        }
    }
    return text;
}
