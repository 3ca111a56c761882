/*
 * Tests for the screen widgets and text helpers. Rows and images are recorded into a DrawList,
 * then played onto the window, and read back pixel by pixel. The fixture first paints the whole
 * window kGround, so any pixel still that colour was left untouched by the draw. Text tests
 * measure with the real faces: fitText cuts a line with "…", wrapText breaks into lines, and
 * fitsWidth tests a width. Picture loading and the translucent box cache are covered too.
 */
#include "test_support.h"

#include "city/town_facts.h"
#include "ui/clock_words.h"
#include "ui/widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The ground every test starts from; a pixel still equal to it shows that nothing was drawn there.
const SDL_Color kGround{70, 5, 5, 0};

// A window under the dummy driver and the row faces, without the rest of the start-up.
class Widgets : public FacesAndWindow {
protected:
    void SetUp() override {
        FacesAndWindow::SetUp();
        // Stops when the base set-up failed fatally, so the fill below never runs without a window
        // to fill.
        if (HasFatalFailure()) {
            return;
        }
        SDL_FillRect(screen, nullptr, mapColour(screen, kGround));
    }
};

// With base y 150, the icon and label sit on that y at x 15 and 45. The grey box starts 4 pixels
// higher (146), at x 320, 100 by 22, and the value text is placed 10 pixels inside it.
TEST_F(Widgets, CountdownRowTakesItsPlacesFromTheBaseY) {
    CountdownRow row;
    buildCountdownRow(row, screen, fonts.rowFont.get(), 150, "small_gather.gif",
                      searchRowLabel(), kWhite);
    EXPECT_EQ(row.iconPos.x, 15);
    EXPECT_EQ(row.iconPos.y, 150);
    EXPECT_EQ(row.labelPos.x, 45);
    EXPECT_EQ(row.labelPos.y, 150);
    EXPECT_EQ(row.boxRect.x, 320);
    EXPECT_EQ(row.boxRect.y, 146);
    EXPECT_EQ(row.boxRect.w, 100);
    EXPECT_EQ(row.boxRect.h, 22);
    EXPECT_EQ(row.valuePos.x, 330);
    EXPECT_EQ(row.valuePos.y, 146);
    EXPECT_TRUE(row.icon);
    EXPECT_TRUE(row.label);
    // Building a row makes no value text; only the icon and label are rendered at build time.
    EXPECT_FALSE(row.valueText);
}

TEST_F(Widgets, RowWithoutIconOrLabelDrawsOnlyItsGreyBox) {
    CountdownRow row;
    // Empty file and label names leave both pointers empty rather than failing, and the box alone
    // is drawn.
    buildCountdownRow(row, screen, fonts.rowFont.get(), 210, "", "", kWhite);
    EXPECT_FALSE(row.icon);
    EXPECT_FALSE(row.label);
    DrawList list;
    drawCountdownRow(list, row);
    playDrawList(list, screen, nullptr);
    // The box spans x 320 to 419 and y 206 (210 - 4) to 227 (206 + 22 - 1). The checks just past
    // each side must stay ground.
    EXPECT_TRUE(sameColour(pixelAt(screen, 320, 206), kBoxGrey));
    EXPECT_TRUE(sameColour(pixelAt(screen, 419, 227), kBoxGrey));
    EXPECT_TRUE(sameColour(pixelAt(screen, 420, 206), kGround));
    EXPECT_TRUE(sameColour(pixelAt(screen, 319, 206), kGround));
    // Row y 212 runs through the box, so every pixel left of x 320 must still be ground.
    for (int x = 0; x < 320; ++x) {  // where an icon or a label would be
        ASSERT_TRUE(sameColour(pixelAt(screen, x, 212), kGround)) << "x " << x;
    }
}

TEST_F(Widgets, OptionRowLampHasTransparentBlueAndSitsBelowItsY) {
    OptionRow row;
    // Option row index 1 puts the lamp at y 325. The checks fix that placement and the x offsets
    // 15 and 45 shared with countdown rows.
    buildOptionRow(row, 1, fonts.optionFont.get(), kWhite, "Le piston-verrou est construit");
    EXPECT_EQ(row.lampPos.x, 15);
    EXPECT_EQ(row.lampPos.y, 325);
    EXPECT_EQ(row.labelPos.x, 45);
    EXPECT_EQ(row.labelPos.y, 325);
    ASSERT_TRUE(row.lampOff && row.lampOn);
    ASSERT_EQ(shownLamp(row), row.lampOff.get()) << "an option starts off";
    // The hit zone needs the lamp's height before anything is drawn.
    EXPECT_EQ(row.lampPos.h, row.lampOff->h);
    // Both lamp faces have the same height, so the hit zone holds whichever is shown.
    EXPECT_EQ(row.lampPos.h, row.lampOn->h);

    DrawList list;
    drawImage(list, shownLamp(row), row.lampPos.x, row.lampPos.y);
    playDrawList(list, screen, nullptr);
    SurfacePtr plain = loadBmp("img/item_lamp.bmp");
    ASSERT_TRUE(plain);
    int blue = 0;
    int drawn = 0;
    for (int y = 0; y < plain->h; ++y) {
        for (int x = 0; x < plain->w; ++x) {
            const SDL_Color source = pixelAt(plain.get(), x, y);
            const SDL_Color shown = pixelAt(screen, 15 + x, 325 + y);
            // Pure blue in the bitmap is the transparent key: those pixels must leave the ground
            // showing, and every other pixel must be copied exactly.
            if (source.r == 0 && source.g == 0 && source.b == 255) {
                ++blue;
                ASSERT_TRUE(sameColour(shown, kGround)) << x << "," << y;
            } else {
                ++drawn;
                ASSERT_TRUE(sameColour(shown, source)) << x << "," << y;
            }
        }
    }
    // Both counts above zero prove that the bitmap has both kinds of pixel, so each branch of the
    // check really ran.
    EXPECT_GT(blue, 0);
    EXPECT_GT(drawn, 0);
}

TEST_F(Widgets, FilledRectTakesHeightBeforeWidth) {
    const SDL_Color white{255, 255, 255, 0};
    DrawList list;
    // Arguments after the position are height then width: 220 tall and 1 wide gives a vertical
    // line from y 10 to 229, and x 454 and 456 stay ground.
    drawFilledRect(list, 455, 10, 220, 1, mapColour(screen, white));
    playDrawList(list, screen, nullptr);
    EXPECT_TRUE(sameColour(pixelAt(screen, 455, 10), white));
    EXPECT_TRUE(sameColour(pixelAt(screen, 455, 229), white));
    EXPECT_TRUE(sameColour(pixelAt(screen, 455, 230), kGround));
    EXPECT_TRUE(sameColour(pixelAt(screen, 454, 100), kGround));
    EXPECT_TRUE(sameColour(pixelAt(screen, 456, 100), kGround));
}

// An image is recorded at its whole size, past the window's edge too, and played only within the
// area asked for.
TEST_F(Widgets, ARecordedImageCoversItsWholeSizeAndIsPlayedWithinTheArea) {
    SurfacePtr square = createSurface(16, 16);
    SDL_FillRect(square.get(), nullptr, SDL_MapRGB(square->format, 255, 255, 255));
    DrawList list;
    // The op keeps the full 16 by 16 at 470,470 even where that runs past the window's edge.
    ASSERT_TRUE(drawImage(list, square.get(), 470, 470));
    ASSERT_EQ(list.ops.size(), 1u);
    EXPECT_EQ(list.ops[0].rect.x, 470);
    EXPECT_EQ(list.ops[0].rect.w, 16);
    EXPECT_EQ(list.ops[0].rect.h, 16);
    // The area ends at x 472, so only columns 470 and 471 of the square may appear.
    const SDL_Rect area{0, 0, 472, 480};
    playDrawList(list, screen, &area);
    EXPECT_TRUE(sameColour(pixelAt(screen, 471, 479), kWhite));
    EXPECT_TRUE(sameColour(pixelAt(screen, 472, 479), kGround));
    EXPECT_TRUE(sameColour(pixelAt(screen, 469, 479), kGround));
    // Playing within an area must restore the screen's clip, or later draws would be cut to the
    // area.
    EXPECT_EQ(screen->clip_rect.w, screen->w) << "the screen is left unclipped";
}

TEST_F(Widgets, AMissingImageIsNotRecorded) {
    DrawList list;
    EXPECT_FALSE(drawImage(list, nullptr, 0, 0));
    EXPECT_TRUE(list.ops.empty());
}

TEST_F(Widgets, APictureThatDoesNotLoadStopsTheProgramNamingIt) {
    // Each EXPECT_EXIT runs in a child process; the threadsafe style starts that child afresh
    // instead of forking the running test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScopedWorkDir work;
    std::ofstream("data/broken.gif") << "not a picture at all";
    std::ofstream("data/broken.bmp") << "BM not a bitmap";
    struct Case {
        const char* path;
        const char* message;  // a regular expression
    };
    const Case cases[] = {
        {"img/absent.gif", "^Impossible de charger l'image \"img/absent\\.gif\" : No such file or directory\n$"},
        {"img/absent.bmp", "^Impossible de charger l'image \"img/absent\\.bmp\" : .+\n$"},
        {"data/broken.gif", "^Impossible de charger l'image \"data/broken\\.gif\" : .+\n$"},
        {"data/broken.bmp", "^Impossible de charger l'image \"data/broken\\.bmp\" : .+\n$"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(loadPicture(c.path), ::testing::ExitedWithCode(1), c.message) << c.path;
    }
    // The program's own pictures load, each through the loader its kind needs.
    for (const char* path : {"img/h_arrow.gif", "img/fond_ecran.jpg", "img/item_lamp.bmp"}) {
        EXPECT_TRUE(loadPicture(path)) << path;
    }
}

// Empty text is width 0 without calling the font library; the height is not asked for.
int widthOf(TTF_Font* font, const std::string& text) {
    int width = 0;
    if (!text.empty()) {
        TTF_SizeUTF8(font, text.c_str(), &width, nullptr);
    }
    return width;
}


TEST_F(Widgets, FitTextCutsAtACharacterAndEndsWithAnEllipsis) {
    TTF_Font* font = fonts.panelFont.get();
    struct Case {
        std::string text;
        std::string tail;
        int maxWidth;
        bool cut;
    };
    // Each case either fits, and comes back as text plus tail unchanged, or is cut. The multi-byte
    // letters check that a cut never splits a UTF-8 sequence.
    const std::vector<Case> cases = {
        {"- karming", "", 98, false},
        {"- andrewfletcher53andrewfletcher53", "", 98, true},
        {"- ÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉ", "", 98, true},   // two bytes a letter
        {"- ŒÀŸéèêëŒÀŸéèêëŒÀŸéèêëŒÀŸéèêë", "", 60, true},
        {"- €€€€€€€€€€€€€€€€€€€€€€", "", 50, true},     // three bytes a letter
        {"Forêt des Âmes", " (Jour 12)", 206, false},
        {"Les Contrées Oubliées du Grand Désert", " (Jour 12)", 206, true},
        {"Les Contrées Oubliées", " (Jour 12)", 100, true},
        {"word    then spaces", "", 60, true},
    };
    // The ellipsis is U+2026, three bytes in UTF-8, so the ending's byte length includes them.
    const std::string ellipsis = "…";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + c.tail + " in " + std::to_string(c.maxWidth));
        const std::string fitted = fitText(font, c.text, c.maxWidth, c.tail);
        EXPECT_LE(widthOf(font, fitted), c.maxWidth);
        EXPECT_TRUE(validUtf8(fitted));
        if (!c.cut) {
            EXPECT_EQ(fitted, c.text + c.tail);
            continue;
        }
        const std::string ending = ellipsis + c.tail;
        ASSERT_GT(fitted.size(), ending.size());
        ASSERT_EQ(fitted.substr(fitted.size() - ending.size()), ending);
        const std::string kept = fitted.substr(0, fitted.size() - ending.size());
        EXPECT_EQ(c.text.compare(0, kept.size(), kept), 0) << "the start of the text, unchanged";
        EXPECT_NE(kept.back(), ' ') << "no blank before the ellipsis";
        // Not cut shorter than it must: one more character would not fit.
        std::size_t next = kept.size() + 1;
        // This steps past continuation bytes (top bits 10) to the end of the next whole character.
        // For example, if the next letter is É (C3 89), next lands on 89 and moves one byte
        // further.
        while (next < c.text.size() && (static_cast<unsigned char>(c.text[next]) & 0xC0) == 0x80) {
            ++next;
        }
        // A space after the cut may be dropped without the kept text being too short, so the
        // one-more-character check is skipped then.
        if (c.text[kept.size()] != ' ') {
            EXPECT_GT(widthOf(font, c.text.substr(0, next) + ending), c.maxWidth);
        }
    }
    // A tail too long for the width is cut with the rest; nothing fits in less than the ellipsis.
    const std::string both = fitText(font, "Ville", 40, " (Jour 123456789)");
    EXPECT_LE(widthOf(font, both), 40);
    EXPECT_EQ(both.substr(0, 5), "Ville");
    // At width 2 not even the ellipsis fits, so the result is empty.
    EXPECT_EQ(fitText(font, "Ville", 2), "");
}

TEST_F(Widgets, WrapTextBreaksBetweenWordsAndCutsTheLastLine) {
    TTF_Font* font = fonts.panelHeadingFont.get();
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"[Actualiser les données]", {"[Actualiser les données]"}},
        {"[Échec de l'actualisation : serveur injoignable]",
         {"[Échec de l'actualisation :", "serveur injoignable]"}},
        {"[Échec de l'actualisation : dossier data/ inaccessible]",
         {"[Échec de l'actualisation :", "dossier data/ inaccessible]"}},
    };
    for (const Case& c : cases) {
        // At width 206 and at most two lines, each break falls between words, never inside one.
        EXPECT_EQ(wrapText(font, c.text, 206, 2), c.lines);
    }
    const std::vector<std::string> cut =
        wrapText(font, "[Échec de l'actualisation : une raison bien trop longue pour deux lignes]", 206, 2);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0], "[Échec de l'actualisation :");
    // When text remains after the last allowed line, that line ends in the three-byte "…" and
    // still fits the width.
    EXPECT_EQ(cut[1].substr(cut[1].size() - 3), "…");
    EXPECT_LE(widthOf(font, cut[1]), 206);
    // A single word with no space and no '/' is never split across lines, so only one line comes
    // back.
    EXPECT_EQ(wrapText(font, "Unmotbienplusquetroplongpourtenirsurunelignedecettelargeur", 100, 2).size(), 1u);
}

// The font library measures a text on the stack: a name of ten megabytes ended the clock. Nothing
// longer than a box can hold is measured, and the cut still ends with "…".
TEST_F(Widgets, ATextFarLongerThanItsBoxIsCutBeforeItIsMeasured) {
    TTF_Font* font = fonts.panelFont.get();
    std::string huge;
    for (int i = 0; i < 5 * 1024 * 1024; ++i) {
        huge += i % 2 == 0 ? "\xC3\xA9" : " ";  // é and spaces: ten megabytes, many words
    }
    // Timing starts after the text is built, so only fitText, wrapText and fitsWidth count toward
    // the 500 ms bound.
    const auto started = std::chrono::steady_clock::now();
    const std::string fitted = fitText(font, huge, 206, " (Jour 5)");
    const std::vector<std::string> lines = wrapText(font, huge, 206, 3);
    EXPECT_FALSE(fitsWidth(font, huge, 206));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
    EXPECT_LE(widthOf(font, fitted), 206);
    EXPECT_EQ(fitted.substr(fitted.size() - std::string("… (Jour 5)").size()), "… (Jour 5)");
    ASSERT_EQ(lines.size(), 3u);
    // Three lines are asked for and three come back, the last cut with "…" because most of the
    // text is left over.
    EXPECT_EQ(lines[2].substr(lines[2].size() - 3), "…");
    EXPECT_TRUE(fitsWidth(font, "Ville", 206));
}

// The reader cuts a name to a number of characters; on the screen it is still cut with "…", never
// shown whole when it was not: each bound passes what its line holds of the face's narrowest
// character.
TEST_F(Widgets, TheReadersBoundsPassWhatTheirLinesHold) {
    const auto narrowest = [](TTF_Font* font) {
        // The start value is far above any advance, so the first real glyph replaces it.
        int least = 1 << 20;
        for (Uint16 c = 0x20; c < 0x17F; ++c) {
            int advance = 0;
            // This scans Basic Latin and Latin Extended-A, skipping DEL and any character the face
            // lacks (a non-zero return) or that has no advance.
            if (c != 0x7F && TTF_GlyphMetrics(font, c, nullptr, nullptr, nullptr, nullptr, &advance) == 0 && advance > 0) {
                least = std::min(least, advance);
            }
        }
        return least;
    };
    // The +1 counts both end pixels of the title's span as inclusive.
    const int title = kHeadingRight - kTownTitlePos.x + 1;
    for (TTF_Font* font : {fonts.panelHeadingFont.get(), fonts.panelFont.get()}) {
        // For example, if the title spans 200 pixels and the narrowest advance is 4, 50 characters
        // fit, so the reader's limit must exceed 50. A name the reader cuts is then still too wide
        // and gets "…".
        EXPECT_GT(kMaxTownNameCharacters, static_cast<std::size_t>(title / narrowest(font)));
    }
    // The citizen bound must pass the wider of the two columns; the second column is measured from
    // its own start, one kCitizenColumnStep further right.
    const int column = std::max(kFirstColumnRight - kCitizensHeadingPos.x, kCitizensTextRight - kCitizensHeadingPos.x -
                                                                              kCitizenColumnStep) + 1;
    EXPECT_GT(kMaxCitizenNameCharacters, static_cast<std::size_t>(column / narrowest(fonts.panelFont.get())));
}

// A path wider than a line goes on after one of its '/' rather than being cut; a short one, and a
// word without '/', are never broken inside.
TEST_F(Widgets, WrapTextBreaksAPathTooWideForALineAfterASlash) {
    TTF_Font* font = fonts.panelFont.get();
    struct Case {
        std::string text;
        std::size_t maxLines;
        std::vector<std::string> lines;
    };
    // Each line is built from the words and path pieces that fit in 206 pixels. A break inside a
    // path falls just after a '/', and a short path stays whole.
    const std::vector<Case> cases = {
        {"[Essai de coupure : ligne assez longue pour aller, vérifiez ~/.local/share/gloamwatch/apikey_fr.txt]",
         3,
         {"[Essai de coupure : ligne assez longue", "pour aller, vérifiez ~/.local/share/",
          "gloamwatch/apikey_fr.txt]"}},
        {"[Essai de coupure : une clé absente dans ~/.local/share/gloamwatch/apikey_fr.txt]", 3,
         {"[Essai de coupure : une clé absente", "dans ~/.local/share/gloamwatch/", "apikey_fr.txt]"}},
        {"[Essai de coupure : ligne assez longue pour aller un peu plus loin, vérifiez data/apikey_fr.txt]", 3,
         {"[Essai de coupure : ligne assez longue", "pour aller un peu plus loin, vérifiez", "data/apikey_fr.txt]"}},
        // Out of lines, the path is cut as any text is.
        {"[Essai de coupure : une clé absente dans ~/.local/share/gloamwatch/apikey_fr.txt]", 2,
         {"[Essai de coupure : une clé absente", "dans ~/.local/share/gloamwatch/api…"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = wrapText(font, c.text, 206, c.maxLines);
        EXPECT_EQ(lines, c.lines);
        for (const std::string& line : lines) {
            EXPECT_LE(widthOf(font, line), 206) << line;
        }
    }
}

TEST_F(Widgets, TranslucentBoxesKeepTheirSurfaceAndLetTheGroundShow) {
    SurfacePtr slot;
    const Uint32 cyan = SDL_MapRGB(screen->format, 0, 215, 210);
    DrawList list;
    // An empty slot is filled with a new surface the size of the box.
    ASSERT_TRUE(drawTranslucentBox(list, screen, slot, SDL_Rect{10, 10, 200, 25}, cyan));
    SDL_Surface* before = slot.get();
    ASSERT_NE(before, nullptr);
    // The list is played once, after only the first box was recorded, so each pixel of that box is
    // blended over the ground a single time.
    playDrawList(list, screen, nullptr);
    ASSERT_TRUE(drawTranslucentBox(list, screen, slot, SDL_Rect{12, 40, 200, 25}, cyan));
    EXPECT_EQ(slot.get(), before) << "a box of the same size is made once";
    // A box of another size replaces the slot's surface with one of the new size.
    ASSERT_TRUE(drawTranslucentBox(list, screen, slot, SDL_Rect{495, 130, 30, 40}, cyan));
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->w, 30);
    EXPECT_EQ(slot->h, 40);
    // Alpha 50 of 255 over the ground: mostly ground, a little cyan.
    const SDL_Color mixed = pixelAt(screen, 20, 20);
    // The expected value is ground + (cyan - ground) * 50 / 255. Red: 70 - 3500/255 gives 70 - 13
    // = 57; green: 5 + 10500/255 gives 5 + 41 = 46. A tolerance of 2 allows for rounding in the
    // blend.
    EXPECT_NEAR(mixed.r, 70 + (0 - 70) * 50 / 255, 2);
    EXPECT_NEAR(mixed.g, 5 + (215 - 5) * 50 / 255, 2);
    EXPECT_NEAR(mixed.b, 5 + (210 - 5) * 50 / 255, 2);
    // x 210 is just past the first box (10 + 200), so it stays ground.
    EXPECT_TRUE(sameColour(pixelAt(screen, 210, 20), kGround));
}

}  // namespace
