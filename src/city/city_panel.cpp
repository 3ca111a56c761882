#include "city/city_panel.h"

#include "app/app_state.h"

#include <string>
#include <vector>

namespace {

constexpr SDL_Color kHeadingColour{250, 120, 100, 0};
constexpr int kCitizenLineStep = 20;
constexpr int kCitizenColumnStep = 100;
constexpr int kRightMargin = 5;

SDL_Rect at(int x, int y) {
    return SDL_Rect{static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
}

std::string refreshFailureLine(const std::string& reason) {
    return "[Échec de l'actualisation : " + reason + "]";
}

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
void drawFailureLine(AppState& state, SDL_Rect pos, TTF_Font* font, SDL_Color colour) {
    const int width = state.windowWidth - pos.x - kRightMargin;
    for (const std::string& line : wrappedLines(font, refreshFailureLine(state.refreshFailure), width)) {
        drawTextAt(state.screen, line, pos, font, colour);
        pos.y = static_cast<Sint16>(pos.y + TTF_FontLineSkip(font));
    }
}

void drawBox(AppState& state, int x, int y, int width, int height) {
    SDL_Rect pos = at(x, y);
    drawTranslucentBox(state.screen, state.panelBoxSurface, pos, width, height, state.panelBoxColor);
}

void drawMessageLayout(AppState& state) {
    const CityReport& report = state.cityReport;
    TTF_Font* font = state.fonts.panelFont.get();
    drawTextAt(state.screen, report.messageLines[0], at(560, 200), font, kWhite);
    drawTextAt(state.screen, report.messageLines[1], at(600, 250), font, kWhite);
    drawTextAt(state.screen, report.messageLines[2], at(600, 265), font, kWhite);
    if (!state.refreshFailure.empty()) {
        drawFailureLine(state, at(600, 285), font, kWhite);
    }
}

// The first half of the names (rounded down) in the first column, the rest in the second. Lines
// that would start below the window are not rendered: with a thousand citizens they are most.
void drawCitizenNames(AppState& state) {
    const CityReport& report = state.cityReport;
    const int count = report.citizenCount;
    if (count <= 0) {
        return;
    }
    const int lastOfFirstColumn = count / 2 - 1;
    int x = 720;
    int y = 40;
    for (std::size_t i = 0; i < report.citizenNames.size(); ++i) {
        y += kCitizenLineStep;
        if (y < state.windowHeight) {
            drawTextAt(state.screen, "- " + report.citizenNames[i], at(x, y), state.fonts.panelFont.get(),
                       kWhite);
        }
        if (static_cast<int>(i) == lastOfFirstColumn) {
            x += kCitizenColumnStep;
            y = 40;
        }
    }
}

void drawDataLayout(AppState& state) {
    const CityReport& report = state.cityReport;
    TTF_Font* heading = state.fonts.panelHeadingFont.get();
    TTF_Font* font = state.fonts.panelFont.get();

    drawTextAt(state.screen, report.titleLine, at(500, 10), heading, kHeadingColour);
    drawTextAt(state.screen, report.dateLine, at(500, 40), heading, kHeadingColour);
    if (state.refreshFailure.empty()) {
        drawTextAt(state.screen, report.refreshLabel, at(500, 70), heading, kHeadingColour);
    } else {
        drawFailureLine(state, at(500, 70), heading, kHeadingColour);
    }

    drawBox(state, 495, 130, 200, 25);
    SDL_Rect gatePos = at(500, 135);
    guardedBlit(report.gateImage.get(), state.screen, gatePos);

    drawBox(state, 495, 165, 200, 65);
    drawTextAt(state.screen, "Nos réserves d'eau :", at(500, 170), font, kWhite);
    drawTextAt(state.screen, report.waterLine, at(500, 190), font, kWhite);
    drawTextAt(state.screen, report.jerrycanLine, at(500, 210), font, kWhite);

    drawBox(state, 495, 240, 200, 85);
    drawTextAt(state.screen, report.defenceTotalLine, at(500, 245), font, kWhite);
    for (std::size_t i = 0; i < report.defenceLines.size(); ++i) {
        drawTextAt(state.screen, report.defenceLines[i], at(500, 265 + 20 * static_cast<int>(i)), font,
                   kWhite);
    }

    drawBox(state, 495, 335, 200, 125);
    drawTextAt(state.screen, "Contenu de la banque :", at(500, 340), font, kWhite);
    for (std::size_t i = 0; i < report.bankLines.size(); ++i) {
        drawTextAt(state.screen, report.bankLines[i], at(500, 360 + 20 * static_cast<int>(i)), font,
                   kWhite);
    }

    drawBox(state, 715, 35, 210, 425);
    drawTextAt(state.screen, report.citizensLine, at(720, 40), font, kWhite);
    drawCitizenNames(state);
}

}  // namespace

void drawCityPanel(AppState& state) {
    if (state.cityReport.status == ReportStatus::Ready) {
        drawDataLayout(state);
    } else {
        drawMessageLayout(state);
    }
}
