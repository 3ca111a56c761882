// The comparison of two frames' recorded drawings: where it says the window may differ, and that
// playing the new list only there gives the frame a whole repaint gives, whatever is drawn.
#include "test_support.h"

#include "ui/draw_list.h"
#include "ui/widgets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Fits the ints into the rectangle's 16-bit fields: signed for x and y, unsigned for w and h.
// Every value these tests pass fits those ranges.
SDL_Rect rect(int x, int y, int w, int h) {
    return SDL_Rect{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
}

// Lists of fills alone: each op is a rectangle and a colour, which is all the comparison reads.
DrawList fills(const std::vector<std::pair<SDL_Rect, Uint32>>& ops) {
    DrawList list;
    for (const auto& op : ops) {
        drawFill(list, op.first, op.second);
    }
    return list;
}

TEST(DrawList, ChangedAreasAreTheRectanglesOfWhatOneFrameDrawsAndNotTheOther) {
    const SDL_Rect ground = rect(0, 0, 475, 480);
    const SDL_Rect a = rect(10, 10, 50, 20);
    const SDL_Rect b = rect(100, 200, 30, 30);
    struct Case {
        const char* name;
        DrawList before;
        DrawList now;
        std::vector<SDL_Rect> areas;
    };
    const Case cases[] = {
        {"the same drawing", fills({{ground, 1}, {a, 2}, {b, 3}}), fills({{ground, 1}, {a, 2}, {b, 3}}), {}},
        {"one colour changed", fills({{ground, 1}, {a, 2}, {b, 3}}), fills({{ground, 1}, {a, 2}, {b, 4}}), {b}},
        {"one thing moved: both places", fills({{ground, 1}, {a, 2}}), fills({{ground, 1}, {rect(10, 300, 50, 20), 2}}),
         {a, rect(10, 300, 50, 20)}},
        {"a thing gone", fills({{ground, 1}, {a, 2}, {b, 3}}), fills({{ground, 1}, {b, 3}}), {a}},
        {"a thing new", fills({{ground, 1}, {b, 3}}), fills({{ground, 1}, {a, 2}, {b, 3}}), {a}},
        {"overlapping changes joined", fills({{ground, 1}, {a, 2}}), fills({{ground, 1}, {rect(40, 20, 50, 20), 2}}),
         {rect(10, 10, 80, 30)}},
        {"held to the window", fills({{ground, 1}, {rect(460, 470, 40, 40), 2}}), fills({{ground, 1}}),
         {rect(460, 470, 15, 10)}},
        {"outside the window: nothing", fills({{ground, 1}, {rect(500, 10, 40, 40), 2}}), fills({{ground, 1}}), {}},
        {"things apart from each other, drawn in another order", fills({{ground, 1}, {a, 2}, {b, 3}}),
         fills({{ground, 1}, {b, 3}, {a, 2}}), {}},
    };
    for (const Case& c : cases) {
        // The window is 475 by 480, the size of ground, so areas are held to it. In "held to the
        // window", (460,470,40,40) keeps only 475-460=15 by 480-470=10. In "overlapping changes
        // joined", a (x 10..60, y 10..30) and (40,20,50,20) (x 40..90, y 20..40) become one
        // rectangle, x 10..90 and y 10..40, which is (10,10,80,30).
        const std::vector<SDL_Rect> areas = changedAreas(c.before, c.now, 475, 480);
        EXPECT_EQ(describeRects(areas), describeRects(c.areas)) << c.name;
    }
}

TEST(DrawList, AnImageIsKnownByItsIdentityAndItsLook) {
    SurfacePtr one = createSurface(20, 10);
    SurfacePtr other = createSurface(20, 10);
    auto listOf = [](SDL_Surface* image, Uint64 look) {
        DrawList list;
        // Every list holds one image at (5,5), so the cases differ only in the surface pointer and
        // the look value passed with it.
        drawImage(list, image, 5, 5, look);
        return list;
    };
    EXPECT_TRUE(changedAreas(listOf(one.get(), 7), listOf(one.get(), 7), 475, 480).empty());
    // The old and new image stand on the same rectangle, so the change yields a single area rather
    // than two.
    EXPECT_EQ(changedAreas(listOf(one.get(), 7), listOf(one.get(), 8), 475, 480).size(), 1u) << "its words changed";
    EXPECT_EQ(changedAreas(listOf(one.get(), 7), listOf(other.get(), 7), 475, 480).size(), 1u) << "another image";
    // A look made from text changes when either the string or the colour changes, so a redrawn
    // label with new words counts as a different image.
    EXPECT_NE(lookOfText("12:00:01", SDL_Color{0, 0, 0, 0}), lookOfText("12:00:02", SDL_Color{0, 0, 0, 0}));
    EXPECT_NE(lookOfText("12:00:01", SDL_Color{0, 0, 0, 0}), lookOfText("12:00:01", SDL_Color{255, 0, 0, 0}));
}

class DrawListPixels : public FacesAndWindow {
protected:
    // Copies row by row because a row of the surface spans pitch bytes, which may be more than
    // w*4. Each pixel is read as four bytes.
    std::vector<Uint32> pixels() const {
        std::vector<Uint32> out(static_cast<std::size_t>(screen->w * screen->h));
        for (int y = 0; y < screen->h; ++y) {
            std::memcpy(&out[static_cast<std::size_t>(y * screen->w)],
                        static_cast<const Uint8*>(screen->pixels) + y * screen->pitch,
                        static_cast<std::size_t>(screen->w) * 4);
        }
        return out;
    }
};

// Option rows past the table's three, drawn as any row is: switching the lamp of any of them,
// the fifth too, is found, painted and leaves the frame a whole repaint gives. Nothing of the
// options' place is written down anywhere but in their drawing.
TEST_F(DrawListPixels, AnyOptionRowsLampSwitchedIsRepaintedWhereverItStands) {
    constexpr std::size_t kRows = 5;
    std::vector<OptionRow> rows(kRows);
    for (std::size_t i = 0; i < kRows; ++i) {
        buildOptionRow(rows[i], i, fonts.optionFont.get(), kWhite, "Option " + std::to_string(i + 1));
    }
    const Uint32 ground = SDL_MapRGB(screen->format, 70, 5, 5);
    // Builds the list from the rows' current state on each call. Between two recordings, only the
    // switched row's lamp, chosen by shownLamp from lit, can differ.
    auto record = [&]() {
        DrawList list;
        drawFill(list, rect(0, 0, screen->w, screen->h), ground);
        for (const OptionRow& row : rows) {
            drawImage(list, shownLamp(row), row.lampPos.x, row.lampPos.y);
            drawImage(list, row.label.get(), row.labelPos.x, row.labelPos.y);
        }
        return list;
    };
    for (std::size_t switched = 0; switched < kRows; ++switched) {
        SCOPED_TRACE("row " + std::to_string(switched + 1));
        DrawList before = record();
        // A whole repaint of the old list sets the baseline that old captures.
        playDrawList(before, screen, nullptr);
        const std::vector<Uint32> old = pixels();
        rows[switched].lit = !rows[switched].lit;
        DrawList now = record();
        const std::vector<SDL_Rect> areas = changedAreas(before, now, screen->w, screen->h);
        ASSERT_FALSE(areas.empty());
        for (const SDL_Rect& area : areas) {
            // Plays the new list clipped to each changed area in turn, as a partial repaint would.
            playDrawList(now, screen, &area);
        }
        const std::vector<Uint32> partial = pixels();
        // A whole repaint over the same screen. If partial equals whole, the areas cover every
        // pixel the change touched.
        playDrawList(now, screen, nullptr);
        const std::vector<Uint32> whole = pixels();
        EXPECT_EQ(partial, whole) << describeRects(areas);
        long differing = 0;
        long uncovered = 0;
        for (int y = 0; y < screen->h; ++y) {
            for (int x = 0; x < screen->w; ++x) {
                const std::size_t at = static_cast<std::size_t>(y * screen->w + x);
                // Counts only pixels the switch really changed, and among them those that no area
                // covers. A zero differing count would mean the lit and unlit lamps draw alike,
                // which makes the test meaningless.
                if (old[at] == whole[at]) {
                    continue;
                }
                ++differing;
                bool covered = false;
                for (const SDL_Rect& a : areas) {
                    covered = covered || (x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h);
                }
                uncovered += covered ? 0 : 1;
            }
        }
        EXPECT_GT(differing, 0) << "the lamps look alike";
        EXPECT_EQ(uncovered, 0) << describeRects(areas);
        // Only the lamp's row: nothing of the other rows is painted again.
        for (const SDL_Rect& a : areas) {
            // Each area must lie in the switched row's band, one kOptionStep tall with 5 pixels of
            // margin, so no other row is repainted.
            EXPECT_GE(a.y, rows[switched].lampPos.y - 5);
            EXPECT_LE(a.y + a.h, rows[switched].lampPos.y + kOptionStep + 5);
        }
        // Switches the lamp back, so each pass starts from the same all-initial rows and changes
        // exactly one.
        rows[switched].lit = !rows[switched].lit;
    }
}

}  // namespace
