// Where everything of the window stands and in which colour: the one table that drawing, press
// zones and tests read. A position changed here moves the picture and its zone together.
#pragma once

#include <SDL.h>

#include <cstddef>

// A rectangle's zone is strict on all four sides: a press on its first row or column is outside.
constexpr bool insideStrictly(const SDL_Rect& zone, int x, int y) {
    return zone.x < x && x < zone.x + zone.w && zone.y < y && y < zone.y + zone.h;
}

constexpr SDL_Rect placeAt(int x, int y, int w = 0, int h = 0) {
    return SDL_Rect{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                    static_cast<Uint16>(h)};
}

// ---- Colours ------------------------------------------------------------------------------------

constexpr SDL_Color kWhite{255, 255, 255, 0};
constexpr SDL_Color kBlack{0, 0, 0, 0};
constexpr SDL_Color kGround{70, 5, 5, 0};           // under the background picture
constexpr SDL_Color kTitleColour{250, 120, 100, 0};  // the window's title and the panel's headings
constexpr SDL_Color kDateColour{0, 215, 210, 0};
constexpr SDL_Color kPanelBoxColour{0, 215, 210, 0};  // the city panel's translucent boxes
constexpr SDL_Color kEditFrameColour{205, 5, 5, 0};
constexpr SDL_Color kBoxGrey{165, 165, 165, 0};      // a value box
constexpr SDL_Color kBoxEditing{255, 255, 255, 0};   // the search box while a time is typed
constexpr SDL_Color kOutsideColour{255, 165, 0, 0};  // who is outside the walls stands out in orange
// The town's defence against the watchtower's estimate: holds, may not hold, will not hold. Each
// reads on the dark ground and under the boxes' tint, and none is the orange of who is outside.
constexpr SDL_Color kSafeColour{110, 235, 110, 0};
constexpr SDL_Color kAtRiskColour{255, 230, 60, 0};
constexpr SDL_Color kOverrunColour{255, 95, 95, 0};
constexpr SDL_Color kKeyedOut{0, 0, 255, 0};  // pure blue: the see-through colour of the lamps and icons

constexpr Uint8 kBackgroundAlpha = 130;  // the picture over the ground
constexpr Uint8 kPanelBoxAlpha = 50;

// ---- The window ---------------------------------------------------------------------------------

constexpr Sint16 kNarrowWidth = 475;  // the clock area alone
constexpr Sint16 kWideWidth = 968;    // with an open area beside it
constexpr Sint16 kWindowHeight = 480;
constexpr int kBackgroundTileWidth = 640;  // the step of the background, not the picture's width

constexpr SDL_Rect kTitlePos = placeAt(120, 10);
constexpr SDL_Rect kDatePos = placeAt(40, 90);

// ---- The three countdown rows -------------------------------------------------------------------

// A row's icon stands at (kRowIconX, y); its label at kRowLabelX; its value box a little higher, the
// value text inside the box.
constexpr int kRowIconX = 15;
constexpr int kRowLabelX = 45;
constexpr int kValueBoxX = 320;
constexpr int kValueBoxRise = 4;
constexpr int kValueBoxWidth = 100;
constexpr int kValueBoxHeight = 22;
constexpr int kValueTextX = 330;

constexpr int kSearchRowY = 150;
constexpr int kAttackRowY = 180;
constexpr int kDayNightRowY = 210;

constexpr SDL_Rect valueBoxOfRow(int rowY) {
    return placeAt(kValueBoxX, rowY - kValueBoxRise, kValueBoxWidth, kValueBoxHeight);
}
constexpr SDL_Rect kSearchBox = valueBoxOfRow(kSearchRowY);
constexpr int kEditFrameThickness = 3;

// The reset button beside the search box, the size of its picture (img/res_rec.gif).
constexpr SDL_Rect kResetButton = placeAt(kValueBoxX + 110, kSearchRowY, 16, 16);

// ---- The option rows ----------------------------------------------------------------------------

// Row i of the options' table: its lamp at (kLampX, kFirstOptionY + i * kOptionStep), its label
// beside it. Both lamp pictures are kLampSize square; the press zone is wider than the lamp.
constexpr int kLampX = 15;
constexpr int kOptionLabelX = 45;
constexpr int kFirstOptionY = 305;
constexpr int kOptionStep = 20;
constexpr int kLampSize = 18;
constexpr int kLampZoneWidth = 32;

constexpr SDL_Rect lampOfRow(std::size_t row) {
    return placeAt(kLampX, kFirstOptionY + static_cast<int>(row) * kOptionStep, kLampSize, kLampSize);
}
constexpr SDL_Rect lampZoneOfRow(std::size_t row) {
    return placeAt(kLampX, kFirstOptionY + static_cast<int>(row) * kOptionStep, kLampZoneWidth, kLampSize);
}
constexpr SDL_Rect optionLabelOfRow(std::size_t row) {
    return placeAt(kOptionLabelX, kFirstOptionY + static_cast<int>(row) * kOptionStep);
}

// ---- The credits --------------------------------------------------------------------------------

// The three lines at the foot of the window, in the credit face, white.
struct CreditLine {
    const char* text;
    SDL_Rect pos;
};
inline constexpr CreditLine kCreditLines[] = {
    {"Conçu et écrit par les auteurs de Gloamwatch", placeAt(130, 420)},
    {"Logiciel libre sous licence MIT\u00a0: modifiez-le, partagez-le", placeAt(80, 435)},
    {"Remarques et idées\u00a0: ouvrez un ticket sur le dépôt de Gloamwatch", placeAt(80, 450)},
};
constexpr int kCreditRightEdge = 455;  // the credit lines stop short of the separators
// A note for the player stands in place of the credits, from further left, in a colour of its own.
constexpr int kNoteX = 40;
constexpr SDL_Color kNoteColour{255, 200, 80, 0};

// ---- The edge: separators and arrows ------------------------------------------------------------

// The upper half of the edge belongs to the city panel, the lower half to the settings page. Each half
// has a separator (at the clock area's right edge while its area is open, just left of the arrows
// otherwise) and an arrow a quarter of the window down from the half's top.
constexpr int kOpenSeparatorX = 475;
constexpr int kClosedSeparatorX = 455;
constexpr int kSeparatorInset = 10;  // from the half's top and bottom
constexpr int kHalfHeight = kWindowHeight / 2;
constexpr SDL_Rect upperSeparatorAt(int x) {
    return placeAt(x, kSeparatorInset, 1, kHalfHeight - 2 * kSeparatorInset);
}
constexpr SDL_Rect lowerSeparatorAt(int x) {
    return placeAt(x, kHalfHeight + kSeparatorInset, 1, kHalfHeight - 2 * kSeparatorInset);
}
constexpr int kArrowX = 458;
constexpr SDL_Rect kUpperArrow = placeAt(kArrowX, kWindowHeight / 4);
constexpr SDL_Rect kLowerArrow = placeAt(kArrowX, 3 * (kWindowHeight / 4));
constexpr const char* kArrowClosed = "img/h_arrow.gif";
constexpr const char* kArrowOpen = "img/h_arrow_left.gif";

// The arrows' press zones: the column 458 < x <= 477, strict at the top and the middle; the lower
// zone goes down to the window's foot.
constexpr int kArrowColumnLeft = kArrowX;  // strict
constexpr int kArrowColumnRight = 477;  // inclusive
constexpr bool inUpperArrowZone(int x, int y) {
    return kArrowColumnLeft < x && x <= kArrowColumnRight && 0 < y && y < kHalfHeight;
}
constexpr bool inLowerArrowZone(int x, int y) {
    return kArrowColumnLeft < x && x <= kArrowColumnRight && kHalfHeight < y;
}

// ---- The city panel -----------------------------------------------------------------------------

// A press anywhere right of x 500 and below y 0 refreshes the town while the panel is open.
// The right and bottom bounds lie past the window's edges, as they always have.
constexpr int kRefreshAreaLeft = 500;     // strict
constexpr int kRefreshAreaRight = 999;    // inclusive
constexpr int kRefreshAreaBottom = 499;   // inclusive
constexpr bool inRefreshArea(int x, int y) {
    return kRefreshAreaLeft < x && x <= kRefreshAreaRight && 0 < y && y <= kRefreshAreaBottom;
}

// The five translucent boxes: the gate, the water, the defences, the bank, the citizens.
enum PanelBox : std::size_t { GateBox, WaterBox, DefenceBox, BankBox, CitizensBox, kPanelBoxCount };
inline constexpr SDL_Rect kPanelBoxes[kPanelBoxCount] = {
    placeAt(495, 130, 200, 25), placeAt(495, 165, 200, 65), placeAt(495, 240, 200, 85),
    placeAt(495, 335, 200, 125), placeAt(715, 35, 210, 425),
};

// The panel's text columns. Texts keep 2 px inside their boxes: the left boxes end at x 694, the
// citizens' box at 924, and a name of the first column stops 2 px short of the second. The heading
// lines stay clear of the citizens' box (x 715), the message lines inside the window.
constexpr int kPanelTextX = 500;
constexpr int kLeftBoxTextRight = 692;
constexpr int kHeadingRight = 705;
constexpr int kWindowTextRight = 965;

constexpr SDL_Rect kTownTitlePos = placeAt(kPanelTextX, 10);
constexpr SDL_Rect kTownDatePos = placeAt(kPanelTextX, 40);
constexpr SDL_Rect kRefreshLinePos = placeAt(kPanelTextX, 70);  // or a failure, or a refresh under way
constexpr int kHeadingLineStep = 20;
// The player's own line, and where it stands below a failure of three lines (70, 85, 100): a line
// lower, short of a full step so that its letters end above the gate's box at y 130.
constexpr int kOwnerLineY = 100;
constexpr int kOwnerLineBelowFailureY = 114;
constexpr SDL_Rect kGatePos = placeAt(kPanelTextX, 135);

constexpr int kWaterTitleY = 170;  // then the water and jerrycan lines, a step apart
constexpr int kDefenceTotalY = 245;
constexpr int kBankTitleY = 340;
constexpr int kBoxLineStep = 20;

// The left boxes below the gate's: the water's, the defence's, the bank's. Each starts kBoxInset
// left of and above its first line and holds its lines a step apart; the next box starts kBoxGap
// below. A town of the original format draws them as they always stood (the boxes of kPanelBoxes).
// A MyHordes town adds the watchtower's lines to the defence box: the three boxes then draw their
// lines closer, so that the bank's still ends inside the window with all of them.
constexpr int kBoxInset = 5;
constexpr int kBoxGap = 10;
constexpr int kLeftBoxWidth = 200;
constexpr int kCompactBoxLineStep = 17;
constexpr int kWaterLines = 3;
constexpr int kDefenceLines = 4;  // the total and its three parts, before the watchtower's
constexpr int kBankLines = 6;

struct LeftColumn {
    int step;
    int waterTitleY, defenceTotalY, bankTitleY;  // each box's first line
    SDL_Rect waterBox, defenceBox, bankBox;
};

constexpr SDL_Rect leftBoxAt(int firstLineY, int lines, int step) {
    return placeAt(kPanelTextX - kBoxInset, firstLineY - kBoxInset, kLeftBoxWidth, kBoxInset + lines * step);
}

constexpr LeftColumn leftColumn(int watchtowerLines) {
    const int step = watchtowerLines > 0 ? kCompactBoxLineStep : kBoxLineStep;
    const int defenceLines = kDefenceLines + watchtowerLines;
    const int defenceY = kWaterTitleY + kWaterLines * step + kBoxGap + kBoxInset;
    const int bankY = defenceY + defenceLines * step + kBoxGap + kBoxInset;
    return LeftColumn{step,
                      kWaterTitleY,
                      defenceY,
                      bankY,
                      leftBoxAt(kWaterTitleY, kWaterLines, step),
                      leftBoxAt(defenceY, defenceLines, step),
                      leftBoxAt(bankY, kBankLines, step)};
}
// Without the watchtower's lines, the column is the boxes' table.
static_assert(leftColumn(0).defenceTotalY == kDefenceTotalY && leftColumn(0).bankTitleY == kBankTitleY);
static_assert(leftColumn(0).bankBox.y == kPanelBoxes[BankBox].y && leftColumn(0).bankBox.h == kPanelBoxes[BankBox].h);
static_assert(leftColumn(0).waterBox.h == kPanelBoxes[WaterBox].h && leftColumn(0).defenceBox.h == kPanelBoxes[DefenceBox].h);
// The most the watchtower adds (tonight's, what it means, tomorrow's): the bank's box still ends
// inside the window.
constexpr int kMostWatchtowerLines = 3;
static_assert(leftColumn(kMostWatchtowerLines).bankBox.y + leftColumn(kMostWatchtowerLines).bankBox.h < kWindowHeight);

// The citizens: a heading, then two columns of names a step apart below it.
constexpr SDL_Rect kCitizensHeadingPos = placeAt(720, 40);
constexpr int kCitizenLineStep = 20;
constexpr int kCitizenColumnStep = 100;
constexpr int kFirstColumnRight = 817;
constexpr int kCitizensTextRight = 922;
constexpr SDL_Color kPlayerNameColour{255, 230, 120, 0};  // the name the player marked as theirs
// Name i of count: the first half (rounded down) in the first column, the rest in the second. Its
// press zone is its line, as wide as its column, as tall as a step.
constexpr SDL_Rect citizenLineOf(int i, int count) {
    const int firstColumn = count / 2;
    const int column = i < firstColumn ? 0 : 1;
    const int line = column == 0 ? i : i - firstColumn;
    return placeAt(kCitizensHeadingPos.x + column * kCitizenColumnStep,
                   kCitizensHeadingPos.y + (line + 1) * kCitizenLineStep, kCitizenColumnStep - 2,
                   kCitizenLineStep);
}
// The name a press at (x, y) lands on, among the `names` that have a line; -1 for none.
constexpr int citizenAt(int x, int y, int count, int names) {
    if (count <= 0 || x <= kCitizensHeadingPos.x || y <= kCitizensHeadingPos.y + kCitizenLineStep - 1) {
        return -1;
    }
    const int column = (x - kCitizensHeadingPos.x) / kCitizenColumnStep;
    const int line = (y - kCitizensHeadingPos.y - kCitizenLineStep) / kCitizenLineStep;
    const int i = column == 0 ? line : column == 1 ? count / 2 + line : -1;
    if (i < 0 || i >= names || i >= count || (column == 0 && line >= count / 2)) {
        return -1;
    }
    return insideStrictly(citizenLineOf(i, count), x, y) ? i : -1;
}

// Without a town: the message lines, then a failure or the refresh under way.
constexpr SDL_Rect kFirstMessagePos = placeAt(560, 200);
constexpr SDL_Rect kSecondMessagePos = placeAt(600, 250);
constexpr SDL_Rect kThirdMessagePos = placeAt(600, 265);
constexpr SDL_Rect kMessageFailurePos = placeAt(600, 285);
constexpr int kMessageLineStep = 15;

// ---- The settings page --------------------------------------------------------------------------

// A heading, then one field per row of the fields' table: its label, a hint of where to find the
// value, and its box, in which the value is shown and typed. Below them what the last action did,
// how to paste, and at the foot the version and the program's standing.
constexpr SDL_Rect kSettingsHeadingPos = placeAt(500, 10);
constexpr int kFieldX = 500;
constexpr int kFirstFieldY = 48;
constexpr int kFieldStep = 80;
constexpr int kFieldHintDrop = 18;
constexpr int kFieldBoxDrop = 36;
constexpr int kFieldBoxWidth = 440;
constexpr int kFieldBoxHeight = 24;
constexpr int kFieldTextInset = 6;
constexpr int kSettingsTextRight = 955;

constexpr SDL_Rect fieldLabelOfRow(std::size_t row) {
    return placeAt(kFieldX, kFirstFieldY + static_cast<int>(row) * kFieldStep);
}
constexpr SDL_Rect fieldHintOfRow(std::size_t row) {
    return placeAt(kFieldX, kFirstFieldY + static_cast<int>(row) * kFieldStep + kFieldHintDrop);
}
constexpr SDL_Rect fieldBoxOfRow(std::size_t row) {
    return placeAt(kFieldX - 3, kFirstFieldY + static_cast<int>(row) * kFieldStep + kFieldBoxDrop, kFieldBoxWidth,
                   kFieldBoxHeight);
}
constexpr SDL_Rect fieldTextOfRow(std::size_t row) {
    return placeAt(kFieldX - 3 + kFieldTextInset, kFirstFieldY + static_cast<int>(row) * kFieldStep + kFieldBoxDrop + 4);
}
constexpr SDL_Rect kFieldStatusPos = placeAt(500, 366);
constexpr SDL_Rect kFieldHowToPos = placeAt(500, 402);
constexpr int kSettingsLineStep = 15;
constexpr SDL_Rect kVersionPos = placeAt(500, 437);
constexpr SDL_Rect kStandingPos = placeAt(500, 455);

constexpr SDL_Color kFieldBoxColour = kBoxGrey;
constexpr SDL_Color kFieldEditingColour = kBoxEditing;
constexpr SDL_Color kFieldEmptyText{90, 90, 90, 0};   // a field left empty says what it stands for
constexpr SDL_Color kFieldStatusColour{255, 200, 80, 0};
