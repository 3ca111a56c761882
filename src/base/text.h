// Small helpers over texts read from the player's files.
#pragma once

#include <string>

// The text without the blanks (spaces, tabs, line ends) around it.
std::string trimmed(const std::string& text);
