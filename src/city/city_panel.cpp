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
constexpr int kRightMargin = 5;
// Shown where the refresh label or the failure stands while the download runs.
const char* const kRefreshingLine = "[Actualisation en cours…]";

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

// The text cut between words into lines no wider than width; a word wider than that keeps a line
// of its own.
std::vector<std::string> wrappedLines(TTF_Font* font, const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t space = text.find(' ', start);
        const std::size_t end = space == std::string::npos ? text.size() : space;
        const std::string word = text.substr(start, end - start);
        const std::string longer = line.empty() ? word : line + " " + word;
        int longerWidth = 0;
        if (!line.empty() && (TTF_SizeUTF8(font, longer.c_str(), &longerWidth, nullptr) != 0 ||
                              longerWidth > width)) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
        start = end + 1;
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// The failure line goes on below itself rather than past the window's edge: the reasons that
// the feed's error codes give are longer than the panel is wide.
void drawFailureLine(Canvas& canvas, const std::string& reason, SDL_Rect pos, TTF_Font* font,
                     SDL_Color colour) {
    const int width = canvas.screen->w - pos.x - kRightMargin;
    for (const std::string& line : wrappedLines(font, refreshFailureLine(reason), width)) {
        drawTextAt(canvas.screen, line, pos, font, colour);
        pos.y = static_cast<Sint16>(pos.y + TTF_FontLineSkip(font));
    }
}

void drawBox(Canvas& canvas, int x, int y, int width, int height) {
    SDL_Rect pos = at(x, y);
    drawTranslucentBox(canvas.screen, canvas.panel.panelBoxSurface, pos, width, height,
                       canvas.panel.panelBoxColor);
}

void drawMessageLayout(Canvas& canvas, const CityState& city) {
    SDL_Surface* screen = canvas.screen;
    const CityReport& report = city.cityReport;
    TTF_Font* font = canvas.fonts.panelFont.get();
    drawTextAt(screen, report.messageLines[0], at(560, 200), font, kWhite);
    drawTextAt(screen, report.messageLines[1], at(600, 250), font, kWhite);
    drawTextAt(screen, report.messageLines[2], at(600, 265), font, kWhite);
    if (city.refreshing) {
        drawTextAt(screen, kRefreshingLine, at(600, 285), font, kWhite);
    } else if (!city.refreshFailure.empty()) {
        drawFailureLine(canvas, city.refreshFailure, at(600, 285), font, kWhite);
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
    for (std::size_t i = 0; i < report.citizenNames.size(); ++i) {
        y += kCitizenLineStep;
        if (y < canvas.screen->h) {
            const bool outside = i < report.citizensOutside.size() && report.citizensOutside[i];
            drawTextAt(canvas.screen, "- " + report.citizenNames[i], at(x, y),
                       canvas.fonts.panelFont.get(), outside ? kOutside : kWhite);
        }
        if (static_cast<int>(i) == lastOfFirstColumn) {
            x += kCitizenColumnStep;
            y = 40;
        }
    }
}

void drawDataLayout(Canvas& canvas, const CityState& city) {
    SDL_Surface* screen = canvas.screen;
    const CityReport& report = city.cityReport;
    TTF_Font* heading = canvas.fonts.panelHeadingFont.get();
    TTF_Font* font = canvas.fonts.panelFont.get();

    drawTextAt(screen, report.titleLine, at(500, 10), heading, kHeadingColour);
    drawTextAt(screen, report.dateLine, at(500, 40), heading, kHeadingColour);
    if (city.refreshing) {
        drawTextAt(screen, kRefreshingLine, at(500, 70), heading, kHeadingColour);
    } else if (city.refreshFailure.empty()) {
        drawTextAt(screen, report.refreshLabel, at(500, 70), heading, kHeadingColour);
    } else {
        drawFailureLine(canvas, city.refreshFailure, at(500, 70), heading, kHeadingColour);
    }
    if (report.ownerPlace == OwnerPlace::Outside) {
        drawTextAt(screen, "Vous êtes dehors !", at(500, 100), heading, kOutside);
    } else if (report.ownerPlace == OwnerPlace::InTown) {
        drawTextAt(screen, "Vous êtes en ville", at(500, 100), heading, kWhite);
    }

    drawBox(canvas, 495, 130, 200, 25);
    SDL_Rect gatePos = at(500, 135);
    guardedBlit(report.gateImage.get(), screen, gatePos);

    drawBox(canvas, 495, 165, 200, 65);
    drawTextAt(screen, "Nos réserves d'eau :", at(500, 170), font, kWhite);
    drawTextAt(screen, report.waterLine, at(500, 190), font, kWhite);
    drawTextAt(screen, report.jerrycanLine, at(500, 210), font, kWhite);

    drawBox(canvas, 495, 240, 200, 85);
    drawTextAt(screen, report.defenceTotalLine, at(500, 245), font, kWhite);
    for (std::size_t i = 0; i < report.defenceLines.size(); ++i) {
        drawTextAt(screen, report.defenceLines[i], at(500, 265 + 20 * static_cast<int>(i)), font,
                   kWhite);
    }

    drawBox(canvas, 495, 335, 200, 125);
    drawTextAt(screen, "Contenu de la banque :", at(500, 340), font, kWhite);
    for (std::size_t i = 0; i < report.bankLines.size(); ++i) {
        drawTextAt(screen, report.bankLines[i], at(500, 360 + 20 * static_cast<int>(i)), font,
                   kWhite);
    }

    drawBox(canvas, 715, 35, 210, 425);
    drawTextAt(screen, report.citizensLine, at(720, 40), font, kWhite);
    drawCitizenNames(canvas, report);
}

}  // namespace

void drawCityPanel(SDL_Surface* screen, CityPanel& panel, const FontSet& fonts, const CityState& city) {
    Canvas canvas{screen, panel, fonts};
    if (city.cityReport.status == ReportStatus::Ready) {
        drawDataLayout(canvas, city);
    } else {
        drawMessageLayout(canvas, city);
    }
}
