#include "city/city_panel.h"

#include "ui/widgets.h"

#include <string>
#include <vector>

namespace {

constexpr SDL_Color kHeadingColour{250, 120, 100, 0};
// Who is outside the walls stands out in orange.
constexpr SDL_Color kOutside{255, 165, 0, 0};
constexpr int kCitizenLineStep = 20;
constexpr int kCitizenColumnStep = 100;
// Shown where the refresh label or the failure stands while the download runs.
const char* const kRefreshingLine = "[Actualisation en cours…]";

// The rightmost column each text may reach. Texts keep 2 px inside their boxes: the left boxes end
// at x 694, the citizens' box at 924, and a name of the first column stops 2 px short of the
// second. The heading lines stay clear of the citizens' box (x 715), the message lines inside the
// window.
constexpr int kLeftBoxTextRight = 692;
constexpr int kCitizensTextRight = 922;
constexpr int kFirstColumnRight = 817;
constexpr int kHeadingRight = 705;
constexpr int kWindowTextRight = 965;
// A failed refresh's line, and the first message line, go on over up to three lines where one
// would run past its area: every reason and message of our own fits whole, the longest (a refused
// key named by its place in the player's home) included. Only what a feed or the player's folder
// makes long can still be cut.
constexpr std::size_t kFailureLines = 3;
constexpr std::size_t kFirstMessageLines = 3;  // from y 200, above the second line at 250
constexpr int kHeadingLineStep = 20;
constexpr int kMessageLineStep = 15;
// The player's own line, and where it stands below a failure of three lines (70, 85, 100): a line
// lower, short of a full step so that its letters end above the gate's box at y 130.
constexpr int kOwnerLineY = 100;
constexpr int kOwnerLineBelowFailureY = 114;

SDL_Rect at(int x, int y) {
    return SDL_Rect{static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
}

std::string refreshFailureLine(const std::string& reason) {
    return "[Échec de l'actualisation : " + reason + "]";
}

// What every drawing of the panel needs.
struct Canvas {
    SDL_Surface* screen;
    CityPanel& panel;
    const FontSet& fonts;
};

// A text at (x, y), from the images the last frames kept.
void drawText(Canvas& canvas, const std::string& text, SDL_Rect pos, TTF_Font* font, SDL_Color colour,
              int maxWidth = 0) {
    if (SDL_Surface* image = cachedText(canvas.panel.texts, font, text, colour, maxWidth)) {
        SDL_UpperBlit(image, nullptr, canvas.screen, &pos);
    }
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
void drawTitle(Canvas& canvas, const std::string& titleLine, TTF_Font* heading) {
    const std::size_t day = titleLine.rfind(" (Jour ");
    const std::string town = day == std::string::npos ? titleLine : titleLine.substr(0, day);
    const std::string tail = day == std::string::npos ? std::string() : titleLine.substr(day);
    const int width = kHeadingRight - 500 + 1;
    int whole = 0;
    TTF_Font* font = heading;
    if (TTF_SizeUTF8(heading, titleLine.c_str(), &whole, nullptr) == 0 && whole > width) {
        font = canvas.fonts.panelFont.get();
    }
    drawText(canvas, fitText(font, town, width, tail), at(500, 10), font, kHeadingColour);
}

// The failure over a town, drawn; returns how many lines it took.
std::size_t drawTownFailure(Canvas& canvas, const std::string& reason) {
    const FailureLines failure = townFailureLines(canvas.fonts, reason);
    const int step = failure.font == canvas.fonts.panelHeadingFont.get() ? kHeadingLineStep : kMessageLineStep;
    drawLines(canvas, failure.lines, 500, 70, step, failure.font, kHeadingColour);
    return failure.lines.size();
}

// Nothing is drawn under a box before it but the background, so the box blended once over it is
// the box of every frame.
void drawBox(Canvas& canvas, std::size_t box, int x, int y, int width, int height) {
    SDL_Rect pos = at(x, y);
    SurfacePtr& blended = canvas.panel.boxSurfaces[box];
    if (blended) {
        guardedBlit(blended.get(), canvas.screen, pos);
        return;
    }
    SurfacePtr translucent;
    drawTranslucentBox(canvas.screen, translucent, pos, width, height, canvas.panel.panelBoxColor);
    blended = createSurfaceLike(canvas.screen, width, height);
    SDL_Rect area = at(x, y);
    area.w = static_cast<Uint16>(width);
    area.h = static_cast<Uint16>(height);
    if (blended) {
        SDL_UpperBlit(canvas.screen, &area, blended.get(), nullptr);
    }
}

void drawMessageLayout(Canvas& canvas, const CityState& city) {
    const CityReport& report = city.cityReport;
    TTF_Font* font = canvas.fonts.panelFont.get();
    drawWrapped(canvas, report.messageLines[0], 560, 200, kMessageLineStep, font, kWhite, kWindowTextRight,
                kFirstMessageLines);
    drawLine(canvas, report.messageLines[1], 600, 250, font, kWhite, kWindowTextRight);
    drawLine(canvas, report.messageLines[2], 600, 265, font, kWhite, kWindowTextRight);
    if (city.refreshing) {
        drawLine(canvas, kRefreshingLine, 600, 285, font, kWhite, kWindowTextRight);
    } else if (!city.refreshFailure.empty()) {
        drawLines(canvas, messageFailureLines(canvas.fonts, city.refreshFailure).lines, 600, 285,
                  kMessageLineStep, font, kWhite);
    }
}

// The first half of the names (rounded down) in the first column, the rest in the second. Lines
// that would start below the window are not rendered: with a thousand citizens they are most.
void drawCitizenNames(Canvas& canvas, const CityReport& report) {
    const int count = report.citizenCount;
    if (count <= 0) {
        return;
    }
    const int lastOfFirstColumn = count / 2 - 1;
    int x = 720;
    int y = 40;
    int right = kFirstColumnRight;
    for (std::size_t i = 0; i < report.citizenNames.size(); ++i) {
        y += kCitizenLineStep;
        if (y < canvas.screen->h) {
            const bool outside = i < report.citizensOutside.size() && report.citizensOutside[i];
            drawLine(canvas, "- " + report.citizenNames[i], x, y, canvas.fonts.panelFont.get(),
                     outside ? kOutside : kWhite, right);
        }
        if (static_cast<int>(i) == lastOfFirstColumn) {
            x += kCitizenColumnStep;
            y = 40;
            right = kCitizensTextRight;
        }
    }
}

void drawDataLayout(Canvas& canvas, const CityState& city) {
    SDL_Surface* screen = canvas.screen;
    const CityReport& report = city.cityReport;
    TTF_Font* heading = canvas.fonts.panelHeadingFont.get();
    TTF_Font* font = canvas.fonts.panelFont.get();

    drawTitle(canvas, report.titleLine, heading);
    drawLine(canvas, report.dateLine, 500, 40, heading, kHeadingColour, kHeadingRight);
    int ownerY = kOwnerLineY;
    if (city.refreshing) {
        drawLine(canvas, kRefreshingLine, 500, 70, heading, kHeadingColour, kHeadingRight);
    } else if (city.refreshFailure.empty()) {
        drawLine(canvas, report.refreshLabel, 500, 70, heading, kHeadingColour, kHeadingRight);
    } else if (drawTownFailure(canvas, city.refreshFailure) > 2) {
        ownerY = kOwnerLineBelowFailureY;
    }
    if (report.ownerPlace == OwnerPlace::Outside) {
        drawLine(canvas, "Vous êtes dehors\u00a0!", 500, ownerY, heading, kOutside, kHeadingRight);
    } else if (report.ownerPlace == OwnerPlace::InTown) {
        drawLine(canvas, "Vous êtes en ville", 500, ownerY, heading, kWhite, kHeadingRight);
    }

    drawBox(canvas, 0, 495, 130, 200, 25);
    SDL_Rect gatePos = at(500, 135);
    guardedBlit(report.gateImage.get(), screen, gatePos);

    drawBox(canvas, 1, 495, 165, 200, 65);
    drawLine(canvas, "Nos réserves d'eau :", 500, 170, font, kWhite, kLeftBoxTextRight);
    drawLine(canvas, report.waterLine, 500, 190, font, kWhite, kLeftBoxTextRight);
    drawLine(canvas, report.jerrycanLine, 500, 210, font, kWhite, kLeftBoxTextRight);

    drawBox(canvas, 2, 495, 240, 200, 85);
    drawLine(canvas, report.defenceTotalLine, 500, 245, font, kWhite, kLeftBoxTextRight);
    for (std::size_t i = 0; i < report.defenceLines.size(); ++i) {
        drawLine(canvas, report.defenceLines[i], 500, 265 + 20 * static_cast<int>(i), font, kWhite,
                 kLeftBoxTextRight);
    }

    drawBox(canvas, 3, 495, 335, 200, 125);
    drawLine(canvas, "Contenu de la banque :", 500, 340, font, kWhite, kLeftBoxTextRight);
    for (std::size_t i = 0; i < report.bankLines.size(); ++i) {
        drawLine(canvas, report.bankLines[i], 500, 360 + 20 * static_cast<int>(i), font, kWhite,
                 kLeftBoxTextRight);
    }

    drawBox(canvas, 4, 715, 35, 210, 425);
    drawLine(canvas, report.citizensLine, 720, 40, font, kWhite, kCitizensTextRight);
    drawCitizenNames(canvas, report);
}

}  // namespace

FailureLines townFailureLines(const FontSet& fonts, const std::string& reason) {
    const std::string line = refreshFailureLine(reason);
    TTF_Font* heading = fonts.panelHeadingFont.get();
    int width = 0;
    if (TTF_SizeUTF8(heading, line.c_str(), &width, nullptr) == 0 && 500 + width - 1 <= kHeadingRight) {
        return FailureLines{heading, {line}};
    }
    TTF_Font* font = fonts.panelFont.get();
    return FailureLines{font, wrapText(font, line, kHeadingRight - 500 + 1, kFailureLines)};
}

FailureLines messageFailureLines(const FontSet& fonts, const std::string& reason) {
    TTF_Font* font = fonts.panelFont.get();
    return FailureLines{font, wrapText(font, refreshFailureLine(reason), kWindowTextRight - 600 + 1,
                                       kFailureLines)};
}

void drawCityPanel(SDL_Surface* screen, CityPanel& panel, const FontSet& fonts, const CityState& city) {
    Canvas canvas{screen, panel, fonts};
    if (panel.boxesScreen != screen) {
        panel.boxSurfaces = {};
        panel.boxesScreen = screen;
    }
    if (city.cityReport.status == ReportStatus::Ready) {
        drawDataLayout(canvas, city);
    } else {
        drawMessageLayout(canvas, city);
    }
    sweepTextCache(panel.texts);
}
