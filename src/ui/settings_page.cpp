/*
 * Builds the settings page's texts and records its drawing. It walks the fields in table order and
 * draws each one's label, hint and filled box, then the value that box shows. That value is the
 * text being typed, the saved value, or the empty field's words, with keys masked. Below the
 * fields come a status line about the last action, the paste instructions, the version and the
 * standing line. Every text is drawn through the page's text cache, which is swept once, after the
 * last draw.
 */
#include "ui/settings_page.h"

#include "ui/layout.h"
#include "ui/widgets.h"

#include <string>

namespace {

constexpr const char* kPageHeading = "Réglages de l'horloge";
constexpr const char* kHowToPaste =
    "Cliquez dans un champ, puis collez (Ctrl+V ou clic du milieu) ou tapez\u00a0; Entrée enregistre, "
    "Échap annule.";
// Both blocks wrap to at most two lines; wrapText ends the second with "…" when the text runs
// longer.
constexpr std::size_t kHowToLines = 2;
constexpr std::size_t kStatusLines = 2;

// Routing every text through page.texts marks its image used, so the sweep at the end of
// drawSettingsPage can drop texts no longer drawn.
void drawText(DrawList& list, SettingsPage& page, const std::string& text, SDL_Rect pos, TTF_Font* font,
              SDL_Color colour, int maxWidth = 0) {
    drawCachedText(list, page.texts, font, text, colour, pos, maxWidth);
}

}  // namespace

FieldShown fieldShown(const SettingsPage& page, const InputState& input, std::size_t row) {
    const PlayerFieldRow& field = kPlayerFields[row];
    // While this row is being edited, the typed text replaces the saved one; any other
    // fieldEditing value falls through to the saved value.
    if (input.fieldEditing == static_cast<int>(row)) {
        return {field.masked ? maskedValue(input.fieldText) : input.fieldText, false};
    }
    const std::string& value = page.saved[row];
    // An empty saved value shows the row's whenEmpty words, flagged as placeholder so the box
    // draws them in kFieldEmptyText.
    if (value.empty()) {
        return {field.whenEmpty, true};
    }
    return {field.masked ? maskedValue(value) : value, false};
}

std::string fieldStatusText(FieldStatus status, std::size_t row) {
    // The label sits between guillemets joined by no-break spaces, which wrapText does not treat
    // as break points, since it breaks only at ' ' or '/'.
    const std::string name = std::string("«\u00a0") + kPlayerFields[row].label + "\u00a0»";
    const std::string limit = std::to_string(kMaxFieldBytes);
    switch (status) {
    case FieldStatus::Quiet:
        return "";
    case FieldStatus::Editing:
        return name + "\u00a0: Entrée pour enregistrer, Échap pour annuler.";
    case FieldStatus::Pasting:
        return name + "\u00a0: lecture du presse-papiers…";
    case FieldStatus::PasteEmpty:
        return "Le presse-papiers est vide\u00a0: copiez la valeur sur MyHordes, puis collez-la ici.";
    case FieldStatus::Saved:
        return name + " enregistré.";
    case FieldStatus::Cancelled:
        return name + "\u00a0: rien n'a changé.";
    case FieldStatus::InnerBlank:
        return name + " refusé\u00a0: un espace dans la valeur\u00a0; collez-la sans espace.";
    case FieldStatus::ControlCharacter:
        return name + " refusé\u00a0: la valeur contient un caractère de contrôle (saut de ligne, tabulation…).";
    case FieldStatus::TooLong:
        return name + " refusé\u00a0: plus de " + limit + " octets, ce n'est pas la bonne valeur.";
    case FieldStatus::AddressRefused:
        return name + " refusé\u00a0: donnez une adresse https://… (http:// seulement pour cette machine).";
    case FieldStatus::NotWritten:
        return name + " non enregistré\u00a0: le fichier " + playerFileName(kPlayerFields[row].file) +
               " ne peut être écrit dans le dossier de vos fichiers.";
    case FieldStatus::NoFolder:
        return name + " non enregistré\u00a0: le dossier de vos fichiers n'a pu être créé (voir le message au "
                      "lancement).";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

std::string versionLine(const std::string& version) {
    return "Gloamwatch " + version;
}

std::string standingLine() {
    return "Gloamwatch n'est pas un programme officiel de MyHordes.";
}

void drawSettingsPage(DrawList& list, SDL_Surface* screen, SettingsPage& page, const FontSet& fonts,
                      const InputState& input) {
    TTF_Font* heading = fonts.panelHeadingFont.get();
    TTF_Font* font = fonts.panelFont.get();
    // The +1 counts both the left and the right edge pixel.
    const int width = kSettingsTextRight - kFieldX + 1;
    drawText(list, page, kPageHeading, kSettingsHeadingPos, heading, kTitleColour);
    for (std::size_t row = 0; row < kPlayerFieldCount; ++row) {
        const PlayerFieldRow& field = kPlayerFields[row];
        drawText(list, page, field.label, fieldLabelOfRow(row), heading, kTitleColour, width);
        drawText(list, page, field.hint, fieldHintOfRow(row), font, kWhite, width);
        const bool editing = input.fieldEditing == static_cast<int>(row);
        const SDL_Rect box = fieldBoxOfRow(row);
        drawFill(list, box, mapColour(screen, editing ? kFieldEditingColour : kFieldBoxColour));
        const FieldShown shown = fieldShown(page, input, row);
        // The inset is taken on both sides; for example, a box 300 wide with an inset of 5 leaves
        // 290 pixels for the text.
        const int textWidth = box.w - 2 * kFieldTextInset;
        SDL_Rect textPos = fieldTextOfRow(row);
        // While typing, the end of a long value is what matters: it is shown, cut at its start.
        std::string text = shown.text;
        int drawnWidth = 0;
        // Whole characters are dropped from the front until the text plus a caret '|' fits
        // textWidth. The loop also stops if TTF_SizeUTF8 fails or the text runs out.
        if (editing) {
            int whole = 0;
            while (!text.empty() && TTF_SizeUTF8(font, (text + "|").c_str(), &whole, nullptr) == 0 &&
                   whole > textWidth) {
                // Continuation bytes (10xxxxxx) are skipped, so a multi-byte UTF-8 character is
                // removed whole.
                std::size_t cut = 1;
                while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
                    ++cut;
                }
                text.erase(0, cut);
            }
        }
        if (!text.empty()) {
            drawText(list, page, text, textPos, font, shown.placeholder ? kFieldEmptyText : kBlack, textWidth);
            // The caret goes one pixel past this width. With an empty text it stays 0, and the
            // caret stands at the text's start.
            TTF_SizeUTF8(font, text.c_str(), &drawnWidth, nullptr);
        }
        if (editing && input.fieldCaret) {
            SDL_Rect caretPos = textPos;
            caretPos.x = static_cast<Sint16>(textPos.x + drawnWidth + 1);
            drawText(list, page, "|", caretPos, font, kBlack);
        }
    }
    // The default pairs a statusRow of -1 with Quiet, whose text is empty, so row 0 stands in
    // without its name showing.
    const std::size_t statusRow = static_cast<std::size_t>(page.statusRow < 0 ? 0 : page.statusRow);
    const std::string status = fieldStatusText(page.status, statusRow);
    int y = kFieldStatusPos.y;
    for (const std::string& line : wrapText(font, status, width, kStatusLines)) {
        drawText(list, page, line, placeAt(kFieldStatusPos.x, y), font, kFieldStatusColour);
        y += kSettingsLineStep;
    }
    y = kFieldHowToPos.y;
    for (const std::string& line : wrapText(font, kHowToPaste, width, kHowToLines)) {
        drawText(list, page, line, placeAt(kFieldHowToPos.x, y), font, kWhite);
        y += kSettingsLineStep;
    }
    drawText(list, page, versionLine(page.version), kVersionPos, font, kWhite, width);
    drawText(list, page, standingLine(), kStandingPos, font, kWhite, width);
    // The sweep comes last, once every text above has been marked used; images not drawn this
    // frame are freed.
    sweepTextCache(page.texts);
}
