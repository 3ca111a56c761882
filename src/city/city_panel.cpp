#include "city/city_panel.h"

#include "city/panel_words.h"
#include "ui/layout.h"
#include "ui/widgets.h"

#include <string>
#include <vector>

namespace {

constexpr SDL_Color kHeadingColour = kTitleColour;

// A failed refresh's line, and the first message line, go on over up to three lines where one
// would run past its area: every reason and message of our own fits whole, the longest (a refused
// key named by its place in the player's home) included. Only what a feed or the player's folder
// makes long can still be cut.
constexpr std::size_t kFailureLines = 3;
constexpr std::size_t kFirstMessageLines = 3;  // above the second message line
constexpr std::size_t kClockLines = 2;  // the clock's difference, above the player's own line

SDL_Rect at(int x, int y) {
    return placeAt(x, y);
}

// What every drawing of the panel needs.
struct Canvas {
    DrawList& list;
    SDL_Surface* screen;
    CityPanel& panel;
    const FontSet& fonts;
    const TownLines& lines;
};

// A text at (x, y), from the images the last frames kept.
void drawText(Canvas& canvas, const std::string& text, SDL_Rect pos, TTF_Font* font, SDL_Color colour,
              int maxWidth = 0) {
    drawCachedText(canvas.list, canvas.panel.texts, font, text, colour, pos, maxWidth);
}

// A line from x to at most the column `right`, cut with "…" where it would pass it. Realistic
// figures never need it: it is for what a feed makes long.
void drawLine(Canvas& canvas, const std::string& text, int x, int y, TTF_Font* font, SDL_Color colour,
              int right) {
    drawText(canvas, text, at(x, y), font, colour, right - x + 1);
}

// Lines that follow one another down from (x, y), one step apart.
void drawLines(Canvas& canvas, const std::vector<std::string>& lines, int x, int y, int step,
               TTF_Font* font, SDL_Color colour) {
    for (const std::string& line : lines) {
        drawText(canvas, line, at(x, y), font, colour);
        y += step;
    }
}

// Lines that follow one another down from (x, y), each within the column `right`.
void drawWrapped(Canvas& canvas, const std::string& text, int x, int y, int step, TTF_Font* font,
                 SDL_Color colour, int right, std::size_t maxLines) {
    drawLines(canvas, wrapText(font, text, right - x + 1, maxLines), x, y, step, font, colour);
}

// The town's name is cut before its day, which is kept whole.
// A town's name too long for the heading face shrinks to the panel face first; only a name too long
// for that too is cut, its day kept.
void drawTitle(Canvas& canvas, const std::string& titleLine, std::size_t nameEnd, TTF_Font* heading) {
    const std::string town = titleLine.substr(0, nameEnd);
    const std::string tail = titleLine.substr(nameEnd);
    const int width = kHeadingRight - kTownTitlePos.x + 1;
    TTF_Font* const font = fitsWidth(heading, titleLine, width) ? heading : canvas.fonts.panelFont.get();
    drawText(canvas, fitText(font, town, width, tail), kTownTitlePos, font, kHeadingColour);
}

// The lines of a note (a failure, a held request) over a town, in the heading face when it fits its
// line, else wrapped in the panel's face.
FailureLines townNoteLines(const FontSet& fonts, const std::string& line);

// The note over a town, drawn; returns how many lines it took.
std::size_t drawTownFailure(Canvas& canvas, const std::string& line) {
    const FailureLines failure = townNoteLines(canvas.fonts, line);
    const int step = failure.font == canvas.fonts.panelHeadingFont.get() ? kHeadingLineStep : kMessageLineStep;
    drawLines(canvas, failure.lines, kRefreshLinePos.x, kRefreshLinePos.y, step, failure.font, kHeadingColour);
    return failure.lines.size();
}

// Blended over what lies under it when played, which only a changed area of the frame does.
void drawBox(Canvas& canvas, PanelBox box, const SDL_Rect& place) {
    if (!drawTranslucentBox(canvas.list, canvas.screen, canvas.panel.boxSurfaces[box], place,
                            canvas.panel.panelBoxColor)) {
        canvas.panel.drawingFailure = SDL_GetError();
    }
}

void drawBox(Canvas& canvas, PanelBox box) {
    drawBox(canvas, box, kPanelBoxes[box]);
}

SDL_Color dangerColour(Danger danger) {
    switch (danger) {
    case Danger::Safe:
        return kSafeColour;
    case Danger::AtRisk:
        return kAtRiskColour;
    case Danger::Overrun:
        break;
    }
    return kOverrunColour;
}

int textWidth(TTF_Font* font, const std::string& text) {
    int width = 0;
    return text.empty() || TTF_SizeUTF8(font, text.c_str(), &width, nullptr) != 0 ? 0 : width;
}

// The label in white, the figures after it in the danger's colour, their unit in white when the
// whole line fits the column.
void drawWatchtowerLine(Canvas& canvas, const WatchtowerLine& line, int y) {
    TTF_Font* font = canvas.fonts.panelFont.get();
    int x = kPanelTextX;
    drawLine(canvas, line.label, x, y, font, kWhite, kLeftBoxTextRight);
    x += textWidth(font, line.label);
    const SDL_Color colour = line.danger ? dangerColour(*line.danger) : kWhite;
    drawLine(canvas, line.figures, x, y, font, colour, kLeftBoxTextRight);
    x += textWidth(font, line.figures);
    if (x + textWidth(font, line.unit) - 1 <= kLeftBoxTextRight) {
        drawLine(canvas, line.unit, x, y, font, kWhite, kLeftBoxTextRight);
    }
}

void drawMessageLayout(Canvas& canvas, const CityState& city) {
    const TownLines& report = canvas.lines;
    TTF_Font* font = canvas.fonts.panelFont.get();
    drawWrapped(canvas, report.messageLines[0], kFirstMessagePos.x, kFirstMessagePos.y, kMessageLineStep,
                font, kWhite, kWindowTextRight, kFirstMessageLines);
    drawLine(canvas, report.messageLines[1], kSecondMessagePos.x, kSecondMessagePos.y, font, kWhite,
             kWindowTextRight);
    drawLine(canvas, report.messageLines[2], kThirdMessagePos.x, kThirdMessagePos.y, font, kWhite,
             kWindowTextRight);
    if (city.refreshing) {
        drawLine(canvas, refreshingLine(), kMessageFailurePos.x, kMessageFailurePos.y, font, kWhite,
                 kWindowTextRight);
    } else if (const std::string note = refreshNoteLine(city); !note.empty()) {
        drawLines(canvas, wrapText(font, note, kWindowTextRight - kMessageFailurePos.x + 1, kFailureLines),
                  kMessageFailurePos.x, kMessageFailurePos.y, kMessageLineStep, font, kWhite);
    } else if (city.gameClock.shown) {
        drawWrapped(canvas, clockDifferenceLine(*city.gameClock.shown), kMessageFailurePos.x, kMessageFailurePos.y, kMessageLineStep,
                    font, kWhite, kWindowTextRight, kFailureLines);
    }
}

// The first half of the names (rounded down) in the first column, the rest in the second. Lines
// that would start below the window are not rendered: with a thousand citizens they are most.
void drawCitizenNames(Canvas& canvas, const TownFacts& town, const std::string& playerName) {
    const std::vector<std::string>& lines = canvas.lines.citizenLines;
    const int count = town.citizenCount;
    if (count <= 0) {
        return;
    }
    const int lastOfFirstColumn = count / 2 - 1;
    int x = kCitizensHeadingPos.x;
    int y = kCitizensHeadingPos.y;
    int right = kFirstColumnRight;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        y += kCitizenLineStep;
        if (y < canvas.screen->h) {
            const bool outside = i < town.citizens.size() && town.citizens[i].outside;
            const bool player = !playerName.empty() && i < town.citizens.size() && town.citizens[i].name &&
                                *town.citizens[i].name == playerName;
            const SDL_Color colour = player ? kPlayerNameColour : outside ? kOutsideColour : kWhite;
            drawLine(canvas, lines[i], x, y, canvas.fonts.panelFont.get(), colour, right);
        }
        if (static_cast<int>(i) == lastOfFirstColumn) {
            x += kCitizenColumnStep;
            y = kCitizensHeadingPos.y;
            right = kCitizensTextRight;
        }
    }
}

void drawDataLayout(Canvas& canvas, const CityState& city) {
    const TownLines& report = canvas.lines;
    TTF_Font* heading = canvas.fonts.panelHeadingFont.get();
    TTF_Font* font = canvas.fonts.panelFont.get();

    drawTitle(canvas, report.titleLine, report.titleNameEnd, heading);
    const int x = kPanelTextX;
    drawLine(canvas, report.dateLine, x, kTownDatePos.y, heading, kHeadingColour, kHeadingRight);
    int ownerY = kOwnerLineY;
    if (city.refreshing) {
        drawLine(canvas, refreshingLine(), x, kRefreshLinePos.y, heading, kHeadingColour, kHeadingRight);
    } else if (const std::string note = refreshNoteLine(city); !note.empty()) {
        if (drawTownFailure(canvas, note) > 2) {
            ownerY = kOwnerLineBelowFailureY;
        }
    } else if (city.gameClock.shown) {
        // In the refresh label's place until the next answer; two lines of the panel's face.
        drawWrapped(canvas, clockDifferenceLine(*city.gameClock.shown), x, kRefreshLinePos.y, kMessageLineStep, font, kHeadingColour,
                    kHeadingRight, kClockLines);
    } else {
        drawLine(canvas, report.refreshLabel, x, kRefreshLinePos.y, heading, kHeadingColour, kHeadingRight);
    }
    const bool outside = city.town.ownerPlace == OwnerPlace::Outside;
    drawLine(canvas, report.ownerLine, x, ownerY, heading, outside ? kOutsideColour : kWhite, kHeadingRight);

    drawBox(canvas, GateBox);
    if (!drawCachedText(canvas.list, canvas.panel.texts, font, report.gateLine, kWhite, kGatePos)) {
        canvas.panel.drawingFailure = "SDL_UpperBlit: passed a NULL surface";
    }

    const LeftColumn column = leftColumn(static_cast<int>(report.watchtowerLines.size()));
    const int step = column.step;
    drawBox(canvas, WaterBox, column.waterBox);
    int y = column.waterTitleY;
    drawLine(canvas, report.waterHeading, x, y, font, kWhite, kLeftBoxTextRight);
    drawLine(canvas, report.waterLine, x, y += step, font, kWhite, kLeftBoxTextRight);
    drawLine(canvas, report.jerrycanLine, x, y += step, font, kWhite, kLeftBoxTextRight);

    drawBox(canvas, DefenceBox, column.defenceBox);
    y = column.defenceTotalY;
    drawLine(canvas, report.defenceTotalLine, x, y, font, kWhite, kLeftBoxTextRight);
    for (const std::string& line : report.defenceLines) {
        drawLine(canvas, line, x, y += step, font, kWhite, kLeftBoxTextRight);
    }
    // After the total's parts, which its colon announces: the attack the total will meet.
    for (const WatchtowerLine& line : report.watchtowerLines) {
        drawWatchtowerLine(canvas, line, y += step);
    }

    drawBox(canvas, BankBox, column.bankBox);
    y = column.bankTitleY;
    drawLine(canvas, report.bankHeading, x, y, font, kWhite, kLeftBoxTextRight);
    for (const std::string& line : report.bankLines) {
        drawLine(canvas, line, x, y += step, font, kWhite, kLeftBoxTextRight);
    }

    drawBox(canvas, CitizensBox);
    drawLine(canvas, report.citizensLine, kCitizensHeadingPos.x, kCitizensHeadingPos.y, font, kWhite,
             kCitizensTextRight);
    drawCitizenNames(canvas, city.town, city.playerName);
}

}  // namespace

namespace {

FailureLines townNoteLines(const FontSet& fonts, const std::string& line) {
    TTF_Font* heading = fonts.panelHeadingFont.get();
    const int x = kRefreshLinePos.x;
    if (fitsWidth(heading, line, kHeadingRight - x + 1)) {
        return FailureLines{heading, {line}};
    }
    TTF_Font* font = fonts.panelFont.get();
    return FailureLines{font, wrapText(font, line, kHeadingRight - x + 1, kFailureLines)};
}

}  // namespace

FailureLines townFailureLines(const FontSet& fonts, const std::string& reason) {
    return townNoteLines(fonts, refreshFailureLine(reason));
}

std::string refreshNoteLine(const CityState& city) {
    return refreshNoteLine(city.heldRequest, city.lastRefresh, city.paths.keyShown);
}

FailureLines messageFailureLines(const FontSet& fonts, const std::string& reason) {
    TTF_Font* font = fonts.panelFont.get();
    return FailureLines{font, wrapText(font, refreshFailureLine(reason), kWindowTextRight - kMessageFailurePos.x + 1,
                                       kFailureLines)};
}

void drawCityPanel(DrawList& list, SDL_Surface* screen, CityPanel& panel, const FontSet& fonts,
                   const CityState& city) {
    if (!panel.worded || panel.worded->reading != city.readingsTaken || panel.worded->keyShown != city.paths.keyShown ||
        panel.worded->keySet != city.keySet) {
        panel.worded = CityPanel::WordedTown{city.readingsTaken, city.paths.keyShown, city.keySet,
                                             townLines(city.town, city.paths.keyShown, city.keySet)};
    }
    Canvas canvas{list, screen, panel, fonts, panel.worded->lines};
    panel.drawingFailure.clear();
    if (panel.boxesScreen != screen) {
        panel.boxSurfaces = {};
        panel.boxesScreen = screen;
    }
    if (city.firstReadingPending) {
        // For the few milliseconds before the file is read, words of a missing town would be wrong.
    } else if (city.town.status == TownStatus::Ready) {
        drawDataLayout(canvas, city);
    } else {
        drawMessageLayout(canvas, city);
    }
    sweepTextCache(panel.texts);
}
