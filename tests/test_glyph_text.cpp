#include "test_support.h"

#include "ui/glyph_text.h"
#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Size, layout and every byte of the rows (the padding at a row's end aside).
std::string differenceOf(const SDL_Surface* composed, const SDL_Surface* whole) {
    if (composed == nullptr || whole == nullptr) {
        return composed == whole ? "" : "one image missing";
    }
    if (composed->w != whole->w || composed->h != whole->h) {
        return "size " + std::to_string(composed->w) + "x" + std::to_string(composed->h) + " against " +
               std::to_string(whole->w) + "x" + std::to_string(whole->h);
    }
    const SDL_PixelFormat* a = composed->format;
    const SDL_PixelFormat* b = whole->format;
    if (a->BytesPerPixel != b->BytesPerPixel || a->Rmask != b->Rmask || a->Gmask != b->Gmask ||
        a->Bmask != b->Bmask || a->Amask != b->Amask || (composed->flags & SDL_SRCALPHA) != (whole->flags & SDL_SRCALPHA)) {
        return "another pixel format";
    }
    for (int y = 0; y < composed->h; ++y) {
        if (std::memcmp(static_cast<const Uint8*>(composed->pixels) + y * composed->pitch,
                        static_cast<const Uint8*>(whole->pixels) + y * whole->pitch,
                        static_cast<std::size_t>(composed->w) * 4) != 0) {
            return "row " + std::to_string(y) + " differs";
        }
    }
    return "";
}

class GlyphText : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0);
        openFontSet(fonts);
    }
    void TearDown() override {
        closeFontSet(fonts);
        TTF_Quit();
    }

    // Composes the texts one after the other into one image, as a line showing them in turn does,
    // each checked against SDL_ttf's rendering of the whole text.
    void expectEachAsRenderedWhole(TTF_Font* font, SDL_Color colour, const std::vector<std::string>& texts) {
        GlyphSet set;
        SurfacePtr image;
        std::string shown;
        for (const std::string& text : texts) {
            composeText(set, font, colour, image, shown, text);
            EXPECT_EQ(shown, text);
            SurfacePtr whole(TTF_RenderUTF8_Blended(font, text.c_str(), colour));
            EXPECT_EQ(differenceOf(image.get(), whole.get()), "") << "« " << text << " »";
        }
    }

    FontSet fonts;
};

// Every second of a day's date lines, across a change of day, month and year: the digits turn one
// at a time, all of them at midnight, and the line's width moves with the digits' own widths.
TEST_F(GlyphText, TheDateLineIsTheOneRenderedWhole) {
    useParisTime();
    std::vector<std::string> lines;
    for (const time_t start : {localInstant(2026, 12, 31, 23, 58, 50), localInstant(2027, 2, 28, 9, 59, 55),
                               localInstant(2026, 8, 15, 12, 0, 0)}) {
        for (time_t t = start; t < start + 140; ++t) {
            lines.push_back(formatDateLine(t));
        }
    }
    // Every weekday and every month's name, at the turn of a day.
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= 7; ++day) {
            const time_t start = localInstant(2027, month, day, 23, 59, 58);
            for (time_t t = start; t < start + 3; ++t) {
                lines.push_back(formatDateLine(t));
            }
        }
    }
    expectEachAsRenderedWhole(fonts.digitFont.get(), kDateColour, lines);
}

// Countdowns running down through every digit in each place, and the texts typed in the search
// box, which grow and shrink by a digit.
TEST_F(GlyphText, TheCountdownsAndTypedTimesAreTheOnesRenderedWhole) {
    std::vector<std::string> texts;
    for (int s = 3 * 3600 + 2 * 60 + 5; s >= 3 * 3600 + 2 * 60 + 5 - 700; s -= 7) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
        texts.push_back(text);
    }
    for (const char* typed : {"1", "12", "123", "1234", "12345", "123456", "12345", "0", "00:00:00", "99:59:59",
                              "11:11:11", "--:--:--", "10:00"}) {
        texts.push_back(typed);
    }
    expectEachAsRenderedWhole(fonts.digitFont.get(), kBlack, texts);
}

// The clock composes only the digit face's lines; the composing itself holds for a face whose
// letters lean over their neighbours, each with its own bearing: what the old letter covered left
// of the new one is cleared, what a kept letter reaches right of it is kept. (Faces with kerning
// pairs, the title's, and a first letter with a negative bearing in the credits' script face are
// not laid as SDL_ttf lays them: those texts are rendered whole.)
TEST_F(GlyphText, LettersWithTheirOwnBearingsAreTheOnesRenderedWhole) {
    expectEachAsRenderedWhole(fonts.rowFont.get(), kWhite,
                              {"Attaque dans :", "Attaque imminente !", "Levée du jour :", "Nuit : 12:00:01"});
    expectEachAsRenderedWhole(fonts.creditFont.get(), kWhite,
                              {"Wolf j", "Wolf T", "Wolf f", "Wolf W", "Wolf jj", "Wolf j", "été à Noël"});
}

// A text the glyphs cannot give (a character beyond the basic plane) is rendered whole, and the
// line composes again from the ground after it.
TEST_F(GlyphText, WhatCannotBeComposedIsRenderedWhole) {
    expectEachAsRenderedWhole(fonts.digitFont.get(), kBlack, {"12:00:00", "12:00:\xF0\x9F\x98\x80", "12:00:01", ""});
}

// An image the line did not compose itself (the refusal, in another face) is never taken for one
// of its own: nothing of it is kept.
TEST_F(GlyphText, AnImageFromElsewhereIsNotReused) {
    GlyphSet set;
    SurfacePtr image;
    std::string shown;
    composeText(set, fonts.digitFont.get(), kBlack, image, shown, "12:34:56");
    image = renderText(fonts.optionFont.get(), "12:34:5x", kBlack);
    shown = "12:34:5x";
    composeText(set, fonts.digitFont.get(), kBlack, image, shown, "12:34:57");
    SurfacePtr whole(TTF_RenderUTF8_Blended(fonts.digitFont.get(), "12:34:57", kBlack));
    EXPECT_EQ(differenceOf(image.get(), whole.get()), "");
}

}  // namespace
