// The options the player switches with a lamp: one row of one table each. Its key and start-up
// value are what settings.txt keeps, its label and row what the window shows and where a press
// switches it; what it changes is carried out where the option is read. A key no row names any more
// (actualisation_auto, of the town once fetched on its own) is a key the file keeps as it stands.
#pragma once

#include <array>
#include <cstddef>

enum class Option { Fouineur, Piston, Notifications };

struct OptionEntry {
    Option option;
    const char* key;    // its line in settings.txt
    bool initial;       // before the player ever switched it
    const char* label;  // beside its lamp; row i of the table stands in the layout's option row i
};

inline constexpr OptionEntry kOptionRows[] = {
    {Option::Fouineur, "fouineur", false, "Je suis fouineur (fouilles réduites à 1h30)"},
    {Option::Piston, "piston_verrou", false, "Le piston-verrou est construit (fermeture des portes à 23h30)"},
    {Option::Notifications, "notifications", true, "Notifications du bureau"},
};
constexpr std::size_t kOptionCount = std::size(kOptionRows);

// The option's row in the table, which is also its row on the screen.
constexpr std::size_t optionRow(Option option) {
    for (std::size_t row = 0; row < kOptionCount; ++row) {
        if (kOptionRows[row].option == option) {
            return row;
        }
    }
    return kOptionCount;
}

constexpr std::array<bool, kOptionCount> initialOptionStates() {
    std::array<bool, kOptionCount> states{};
    for (std::size_t row = 0; row < kOptionCount; ++row) {
        states[row] = kOptionRows[row].initial;
    }
    return states;
}

// Every option's state, each at its start-up value until the player or the saved file says otherwise.
struct Options {
    std::array<bool, kOptionCount> on = initialOptionStates();

    bool operator[](Option option) const { return on[optionRow(option)]; }
    bool& operator[](Option option) { return on[optionRow(option)]; }
    bool operator==(const Options& other) const { return on == other.on; }
};
