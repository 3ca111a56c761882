// The player's own values the settings page edits: each one a row of one table, with the file it is
// kept in (a row of the player's files, which gives its name and mode), whether the page may show it
// whole, and its words.
#pragma once

#include "base/player_files.h"

#include <cstddef>
#include <string>

enum class PlayerField { ExternalId, AppKey, Server, Pseudo };

struct PlayerFieldRow {
    PlayerField field;
    PlayerFile file;       // its name in the player's folder and its mode once written
    bool masked;           // a key: shown by its first four characters only, never logged
    const char* label;     // the game's own words where it has some
    const char* hint;      // where to find it
    const char* whenEmpty;  // what the page shows for a field left empty
};

inline constexpr PlayerFieldRow kPlayerFields[] = {
    {PlayerField::ExternalId, PlayerFile::Key, true, "ID externe pour les apps",
     "Sur MyHordes\u00a0: Âme > Réglages > Applications externes", "à coller ici"},
    {PlayerField::AppKey, PlayerFile::AppKey, true, "Clé d'application (facultative)",
     "Seulement si le serveur vous en a donné une", "aucune"},
    {PlayerField::Server, PlayerFile::Address, false, "Serveur",
     "MyHordes par défaut, ou l'adresse d'un autre serveur", "MyHordes (https://myhordes.eu)"},
    {PlayerField::Pseudo, PlayerFile::Pseudo, false, "Pseudo (facultatif)",
     "Ou cliquez sur votre nom dans la liste des citoyens de la ville", "aucun"},
};
constexpr std::size_t kPlayerFieldCount = sizeof kPlayerFields / sizeof kPlayerFields[0];

constexpr const PlayerFieldRow& playerFieldRow(PlayerField field) {
    return kPlayerFields[static_cast<std::size_t>(field)];
}

// Longest value a field keeps, in bytes.
constexpr std::size_t kMaxFieldBytes = 256;

// What the page says of a field: nothing, what is going on, or why a value was not kept.
enum class FieldStatus {
    Quiet,
    Editing,
    Pasting,
    PasteEmpty,       // neither selection of the desktop held text
    Saved,
    Cancelled,
    InnerBlank,       // refused: a blank inside the value
    ControlCharacter,  // refused: a control character
    TooLong,          // refused: over kMaxFieldBytes
    AddressRefused,   // refused: no server address the clock may send the key to
    NotWritten,       // the file could not be written
    NoFolder,         // there is no player's folder to write it in
};

// Why a value (already trimmed of its outer blanks) cannot be kept, or Quiet when it can.
FieldStatus fieldRefusal(const std::string& value);

// A key as the page shows it: its first four characters, then dots, whatever its length.
std::string maskedValue(const std::string& value);

// The text without the blanks and line ends around it.
std::string withoutOuterBlanks(const std::string& text);
