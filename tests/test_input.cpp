// Presses and keys as the loop hands them over, on the program's real start-up.
#include "app/main_loop.h"
#include "test_support.h"
#include "ui/input.h"
#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

class Input : public ::testing::Test {
protected:
    void SetUp() override { state = startHeadless(onAPlainDay(14, 10, 5)); }
    void TearDown() override { shutDown(*state); }

    void click(int x, int y) { clickAt(*state, x, y); }

    void key(SDLKey sym) {
        state->event = SDL_Event{};
        state->event.type = SDL_KEYDOWN;
        state->event.key.keysym.sym = sym;
        dispatchEvent(*state);
    }

    void type(const std::string& digits) {
        for (char digit : digits) {
            key(static_cast<SDLKey>(digit));
        }
    }

    // The clock moves on, as it does between passes.
    void wait(int seconds) {
        stepTestClock(state->clock, int64_t{1000} * seconds);
        state->now = clockNow(state->clock);
    }

    unsigned clicks() const { return state->sounds.playCounts[static_cast<int>(SoundId::Click)]; }

    // Presses at (x, y), each said to switch the option (and click) or not.
    struct PressCase {
        int x, y;
        bool switches;
    };
    void expectPressesSwitch(const std::vector<PressCase>& cases, const bool& option) {
        for (const PressCase& c : cases) {
            const bool before = option;
            const unsigned soundsBefore = clicks();
            click(c.x, c.y);
            EXPECT_EQ(option != before, c.switches) << c.x << "," << c.y;
            EXPECT_EQ(clicks(), soundsBefore + (c.switches ? 1 : 0));
        }
    }

    // Where the next Tick places the caret.
    int caretX() {
        runTick(*state);
        return state->window.caretPos.x;
    }
    // Right after the text in the digit face, from the value's x.
    int after(const std::string& text) const {
        int width = 0;
        TTF_SizeUTF8(state->fonts.digitFont.get(), text.c_str(), &width, nullptr);
        return 330 + width;
    }

    std::unique_ptr<AppState> state;
};

// The value box: 320 < x < 420 and 146 < y < 168.
TEST_F(Input, ValueBoxIsStrictOnEverySide) {
    struct Case {
        int x, y;
        bool enters;
    };
    const std::vector<Case> cases = {
        {320, 150, false}, {420, 150, false}, {350, 146, false}, {350, 168, false},
        {321, 147, true},  {419, 167, true},  {319, 150, false}, {350, 169, false},
    };
    for (const Case& c : cases) {
        click(c.x, c.y);
        EXPECT_EQ(state->input.editMode, c.enters) << c.x << "," << c.y;
        if (state->input.editMode) {
            key(SDLK_ESCAPE);
        }
    }
    EXPECT_EQ(clicks(), 0u) << "entering the box is silent";
}

TEST_F(Input, EnteringWhitensTheBoxAndEndingGreysIt) {
    auto boxColour = [&] {
        const SDL_Color c = pixelAt(state->window.searchRow.box.get(), 50, 10);
        return std::vector<int>{c.r, c.g, c.b};
    };
    EXPECT_EQ(boxColour(), (std::vector<int>{165, 165, 165}));
    click(350, 150);
    EXPECT_EQ(boxColour(), (std::vector<int>{255, 255, 255}));
    click(350, 150);
    EXPECT_TRUE(state->input.editMode) << "a second press in the box goes on with the entry";
    click(200, 400);
    EXPECT_FALSE(state->input.editMode);
    EXPECT_EQ(boxColour(), (std::vector<int>{165, 165, 165}));
}

// The reset button: 430 < x < 446 and 150 < y < 150 + the button's height, known before any Tick.
TEST_F(Input, ResetZoneTakesTheButtonsHeight) {
    const int h = state->window.resetPos.h;
    ASSERT_GT(h, 0);
    struct Case {
        int x, y;
        bool resets;
    };
    const std::vector<Case> cases = {
        {431, 151, true},  {445, 149 + h, true}, {430, 151, false},
        {446, 151, false}, {431, 150, false},    {431, 150 + h, false},
    };
    for (const Case& c : cases) {
        wait(7);
        const unsigned before = clicks();
        click(c.x, c.y);
        if (c.resets) {
            EXPECT_EQ(state->clockState.searchTarget, state->now + 7200) << c.x << "," << c.y;
            EXPECT_EQ(clicks(), before + 1);
        } else {
            EXPECT_NE(state->clockState.searchTarget, state->now + 7200) << c.x << "," << c.y;
            EXPECT_EQ(clicks(), before);
        }
    }
}

// The scavenger lamp at (15, 305): 15 < x < 47 whatever the picture's width, and the picture's
// height below 305, before any Tick has drawn it.
TEST_F(Input, LampZoneIs32WideAndAsTallAsTheLamp) {
    const int h = state->window.fouineurRow.lampPos.h;
    ASSERT_GT(h, 0);
    expectPressesSwitch({{16, 306, true}, {46, 306, true}, {15, 306, false}, {16, 305, false},
                         {16, 304 + h, true}, {16, 305 + h, false}},
                        state->input.optionFouineur);
}

// The label answers as its lamp does, at the lamp's height, from x 45 to the end of its words.
TEST_F(Input, AnOptionsLabelSwitchesItAsItsLampDoes) {
    const OptionRow& row = state->window.pistonRow;
    ASSERT_TRUE(row.label);
    const int h = row.lampPos.h;
    const int end = 45 + row.label->w;
    expectPressesSwitch({{47, 326, true}, {200, 326, true}, {end - 1, 326, true}, {end, 326, false},
                         {200, 325, false}, {200, 324 + h, true}, {200, 325 + h, false}},
                        state->input.optionPiston);
}

// Two pictures read the same way are the same picture when their pixels are.
bool samePicture(SDL_Surface* a, SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h || a->pitch != b->pitch ||
        a->format->BitsPerPixel != b->format->BitsPerPixel) {
        return false;
    }
    const auto* pa = static_cast<const Uint8*>(a->pixels);
    const auto* pb = static_cast<const Uint8*>(b->pixels);
    const size_t rowBytes = static_cast<size_t>(a->w) * a->format->BytesPerPixel;
    for (int y = 0; y < a->h; ++y) {
        if (!std::equal(pa + y * a->pitch, pa + y * a->pitch + rowBytes, pb + y * b->pitch)) {
            return false;
        }
    }
    return true;
}

TEST_F(Input, SwitchedLampShowsTheOtherPictureAndKeepsAZone) {
    SurfacePtr onLamp = loadLamp(true);
    SurfacePtr offLamp = loadLamp(false);
    ASSERT_TRUE(onLamp && offLamp);
    ASSERT_FALSE(samePicture(onLamp.get(), offLamp.get()));
    EXPECT_TRUE(samePicture(state->window.fouineurRow.lamp.get(), offLamp.get()));

    click(16, 306);
    ASSERT_TRUE(state->input.optionFouineur);
    ASSERT_TRUE(state->window.fouineurRow.lamp);
    EXPECT_TRUE(samePicture(state->window.fouineurRow.lamp.get(), onLamp.get()));
    EXPECT_EQ(state->window.fouineurRow.lampPos.w, onLamp->w);
    EXPECT_EQ(state->window.fouineurRow.lampPos.h, onLamp->h);

    click(16, 306);
    EXPECT_FALSE(state->input.optionFouineur) << "the new lamp's zone answers too";
    EXPECT_TRUE(samePicture(state->window.fouineurRow.lamp.get(), offLamp.get()));
}

TEST_F(Input, ScavengerRearmsFromNowAndPistonMovesNoTarget) {
    click(16, 306);
    EXPECT_TRUE(state->input.optionFouineur);
    EXPECT_EQ(state->clockState.searchTarget, onAPlainDay(15, 40, 5));
    click(16, 306);
    EXPECT_FALSE(state->input.optionFouineur);
    EXPECT_EQ(state->clockState.searchTarget, onAPlainDay(16, 10, 5));

    wait(60);
    const unsigned before = clicks();
    click(16, 326);
    EXPECT_TRUE(state->input.optionPiston);
    EXPECT_FALSE(state->input.optionFouineur);
    EXPECT_EQ(state->clockState.searchTarget, onAPlainDay(16, 10, 5));
    EXPECT_EQ(clicks(), before + 1);
}

// The two rows below the game's options start lit, switch their own flag only, and click.
TEST_F(Input, AutoRefreshAndNotificationRowsSwitchTheirOwnOption) {
    const time_t target = state->clockState.searchTarget;
    EXPECT_TRUE(state->input.optionAutoRefresh);
    EXPECT_TRUE(state->input.optionNotifications);
    const SurfacePtr lit = loadLamp(true);
    const SurfacePtr unlit = loadLamp(false);
    ASSERT_TRUE(lit && unlit);
    const int cx = lit->w / 2, cy = lit->h / 2;
    ASSERT_FALSE(sameColour(pixelAt(lit.get(), cx, cy), pixelAt(unlit.get(), cx, cy)));
    for (const OptionRow* row : {&state->window.autoRefreshRow, &state->window.notificationsRow}) {
        EXPECT_TRUE(sameColour(pixelAt(row->lamp.get(), cx, cy), pixelAt(lit.get(), cx, cy)))
            << "shown lit from the start";
    }

    click(16, 346);
    EXPECT_FALSE(state->input.optionAutoRefresh);
    EXPECT_TRUE(state->input.optionNotifications);
    click(16, 366);
    EXPECT_FALSE(state->input.optionNotifications);
    click(16, 346);
    EXPECT_TRUE(state->input.optionAutoRefresh);
    EXPECT_FALSE(state->input.optionFouineur);
    EXPECT_FALSE(state->input.optionPiston);
    EXPECT_EQ(state->clockState.searchTarget, target);
    EXPECT_EQ(clicks(), 3u);
    EXPECT_EQ(state->window.autoRefreshRow.lampPos.y, 345);
    EXPECT_EQ(state->window.notificationsRow.lampPos.y, 365);
}

TEST_F(Input, TypedEntryOfMoreThanSixCharactersIsAppliedFromNow) {
    click(350, 150);
    type("013000");
    EXPECT_EQ(state->input.typedText, "01:30:00");
    EXPECT_EQ(caretX(), after("01:30:00"));
    wait(3);
    click(200, 400);
    EXPECT_FALSE(state->input.editMode);
    EXPECT_EQ(state->clockState.searchTarget, state->now + 5400);
    EXPECT_EQ(clicks(), 0u);
}

// An entry the clock cannot arm as the box shows it is refused where the player looks: the box
// says so for two seconds, then the countdown that went on all along is back.
TEST_F(Input, AnEntryItCannotUseIsRefusedInTheBoxAndTheCountdownGoesOn) {
    for (const char* typed : {"0130", "130", "45", "019900", "000099", "012345678"}) {
        const time_t target = state->clockState.searchTarget;
        click(350, 150);
        type(typed);
        click(200, 400);
        EXPECT_FALSE(state->input.editMode) << typed;
        EXPECT_EQ(state->clockState.searchTarget, target) << typed;
        EXPECT_EQ(state->input.typedText, "") << typed;
        runTick(*state);
        EXPECT_EQ(state->window.searchRow.valueShown, "6\u00a0chiffres\u00a0!") << typed;
        for (int i = 0; i < 8; ++i) {
            runTick(*state);
        }
        EXPECT_EQ(state->window.searchRow.valueShown, state->clockState.searchText) << typed;
        EXPECT_EQ(state->input.refusalTicks, 0) << typed;
    }
}

TEST(TypedTime, UsableOnlyAsTheBoxShowsIt) {
    for (const char* text : {"01:30:00", "01:30:0", "00:00:01", "99:59:59"}) {
        EXPECT_TRUE(typedTimeUsable(text)) << text;
    }
    for (const char* text : {"", "01:30:", "1", "01:60:00", "01:00:60", "01:99:99", "01:23:456"}) {
        EXPECT_FALSE(typedTimeUsable(text)) << text;
    }
}

TEST_F(Input, SecondEntryStartsEmptyWithTheCaretAt330) {
    click(350, 150);
    EXPECT_EQ(caretX(), 330);
    type("013000");
    click(200, 400);
    click(350, 150);
    EXPECT_EQ(state->input.typedText, "");
    EXPECT_EQ(state->input.caretText, " ");
    EXPECT_EQ(caretX(), 330);
    type("1");
    EXPECT_EQ(state->input.typedText, "1");
    EXPECT_EQ(caretX(), after("1"));
    EXPECT_GT(after("1"), 330);
}

TEST_F(Input, PressOnALampWhileEditingEndsTheEntryAndSwitches) {
    click(350, 150);
    type("004500");
    wait(2);
    click(16, 326);
    EXPECT_FALSE(state->input.editMode);
    EXPECT_TRUE(state->input.optionPiston);
    EXPECT_EQ(state->clockState.searchTarget, state->now + 2700);
    EXPECT_EQ(clicks(), 1u);
}

TEST_F(Input, PressWhileEditingOnlyEndsTheEntry) {
    click(350, 150);
    const time_t target = state->clockState.searchTarget;
    wait(5);
    click(431, 151);  // the reset button
    EXPECT_FALSE(state->input.editMode);
    EXPECT_EQ(state->clockState.searchTarget, target);
    click(350, 150);
    click(459, 100);  // the upper arrow
    EXPECT_FALSE(state->input.editMode);
    EXPECT_EQ(state->input.panelMode, PanelMode::Collapsed);
    EXPECT_EQ(clicks(), 0u);
}

TEST_F(Input, ShiftAndKeysWithoutACharacterAppendNothing) {
    click(350, 150);
    for (SDLKey k : {SDLK_LSHIFT, SDLK_RSHIFT, SDLK_UP, SDLK_F1, SDLK_DELETE, SDLK_TAB, SDLK_KP_PLUS,
                     SDLK_NUMLOCK}) {
        key(k);
        EXPECT_EQ(state->input.typedText, "") << "key " << k;
        EXPECT_EQ(caretX(), 330) << "key " << k;
    }
    key(SDLK_LSHIFT);
    key(SDLK_0);
    key(SDLK_RSHIFT);
    key(SDLK_1);
    EXPECT_EQ(state->input.typedText, "01:");
    EXPECT_EQ(caretX(), after("01:"));
}

TEST_F(Input, KeypadDigitsTypeTheirDigit) {
    click(350, 150);
    for (SDLKey k : {SDLK_KP0, SDLK_KP1, SDLK_KP3, SDLK_KP0, SDLK_KP0, SDLK_KP9}) {
        key(k);
    }
    EXPECT_EQ(state->input.typedText, "01:30:09");
}

// Only digits enter the box: the README's example typed with its spaces is the entry it promises.
TEST_F(Input, LettersSpacesAndSignsEnterNothing) {
    click(350, 150);
    type("a:;.-+Z");
    key(SDLK_SPACE);
    EXPECT_EQ(state->input.typedText, "");
    EXPECT_EQ(caretX(), 330);
    type("0 1 3 0 0 0");
    EXPECT_EQ(state->input.typedText, "01:30:00");
    key(SDLK_RETURN);
    EXPECT_EQ(state->clockState.searchTarget, state->now + 5400);
}

TEST_F(Input, BackspaceTakesTheColonAlongWithItsCharacter) {
    struct Case {
        std::string typed;
        int backspaces;
        std::string left;
    };
    const std::vector<Case> cases = {
        {"", 1, ""},           {"0", 1, ""},        {"00", 1, "0"},       {"000", 1, "00:"},
        {"0130", 1, "01:3"},   {"01300", 1, "01:30:"}, {"013000", 3, "01:3"}, {"013000", 6, ""},
        {"013000", 9, ""},
    };
    for (const Case& c : cases) {
        click(350, 150);
        type(c.typed);
        for (int i = 0; i < c.backspaces; ++i) {
            key(SDLK_BACKSPACE);
        }
        EXPECT_EQ(state->input.typedText, c.left) << c.typed << " less " << c.backspaces;
        EXPECT_EQ(caretX(), after(c.left)) << c.typed << " less " << c.backspaces;
        key(SDLK_ESCAPE);
    }
}

TEST_F(Input, TypingAfterBackspaceAddsTheColonAgain) {
    click(350, 150);
    type("00");
    key(SDLK_BACKSPACE);
    type("5");
    EXPECT_EQ(state->input.typedText, "05:");
    EXPECT_EQ(caretX(), after("05:"));
}

TEST_F(Input, NineCharactersAtMost) {
    click(350, 150);
    type("0123456789");
    EXPECT_EQ(state->input.typedText, "01:23:456");
    // Nine digits reach the box's right edge; the caret stays inside it, over the last one.
    const int x = caretX();
    ASSERT_TRUE(state->window.caretImage);
    EXPECT_EQ(x, 420 - state->window.caretImage->w);
    EXPECT_GT(after("01:23:456"), x);
    key(SDLK_BACKSPACE);
    EXPECT_EQ(state->input.typedText, "01:23:45");
}

TEST_F(Input, ReturnAndKeypadEnterApplyEscapeDrops) {
    for (SDLKey ending : {SDLK_RETURN, SDLK_KP_ENTER}) {
        wait(10);
        click(350, 150);
        type("002000");
        key(ending);
        EXPECT_FALSE(state->input.editMode);
        EXPECT_EQ(state->clockState.searchTarget, state->now + 1200) << "key " << ending;
        EXPECT_EQ(state->input.typedText, "");
        EXPECT_EQ(caretX(), 330);
    }
    wait(10);
    const time_t target = state->clockState.searchTarget;
    click(350, 150);
    type("002000");
    key(SDLK_ESCAPE);
    EXPECT_FALSE(state->input.editMode);
    EXPECT_EQ(state->clockState.searchTarget, target);
    EXPECT_EQ(state->input.typedText, "");
    EXPECT_EQ(state->input.caretText, " ");
    EXPECT_EQ(caretX(), 330);
    EXPECT_EQ(clicks(), 0u);
}

TEST_F(Input, KeysOutsideAnEntryAreIgnored) {
    type("0130");
    EXPECT_EQ(state->input.typedText, "");
    EXPECT_EQ(caretX(), 330);
}

// Each key press counts once, however many Ticks follow it; the Ticks only blink the caret and show
// the typed text.
TEST_F(Input, KeyIsAppliedOnceAndTicksBlinkTheCaret) {
    click(350, 150);
    type("1");
    std::vector<std::string> carets;
    for (int i = 0; i < 3; ++i) {
        runTick(*state);
        carets.push_back(state->input.caretText);
        EXPECT_EQ(state->input.typedText, "1");
        EXPECT_EQ(state->clockState.searchText, "1");
    }
    EXPECT_EQ(carets, (std::vector<std::string>{"|", " ", "|"}));
    click(200, 400);
    runTick(*state);
    EXPECT_EQ(state->input.caretText, " ");
    EXPECT_NE(state->clockState.searchText, "1") << "the countdown is back";
}

// The whole road of a one-second entry, as the loop runs it: the Tick of the second has already come
// and gone when Return applies 00:00:01, and SearchOver still plays, once.
TEST_F(Input, TypedOneSecondEndsWithSearchOverOnce) {
    auto searchOvers = [&] { return state->sounds.playCounts[static_cast<int>(SoundId::SearchOver)]; };
    stepTestClock(state->clock, 100);
    runTick(*state);
    click(350, 150);
    type("000001");
    key(SDLK_RETURN);
    EXPECT_EQ(state->clockState.searchTarget, onAPlainDay(14, 10, 6));
    std::vector<std::string> shown;
    for (int i = 0; i < 12; ++i) {
        stepTestClock(state->clock, 250);
        runTick(*state);
        shown.push_back(state->clockState.searchText);
    }
    EXPECT_EQ(searchOvers(), 1u);
    EXPECT_EQ(shown[0], "00:00:01");
    EXPECT_EQ(shown[3], "00:00:00");
    EXPECT_EQ(shown[4], "02:00:00");
}

struct PanelCase {
    PanelMode from;
    int y;  // 100: the upper arrow; 300: the lower one
    PanelMode to;
    int width;
};

void PrintTo(const PanelCase& c, std::ostream* out) {
    *out << panelName(c.from) << ", " << (c.y < 240 ? "upper" : "lower") << " arrow -> " << panelName(c.to);
}

class PanelSwitch : public Input, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelSwitch, FollowsTheArrowPressed) {
    const PanelCase c = GetParam();
    showPanel(*state, c.from);
    click(470, c.y);
    EXPECT_EQ(state->input.panelMode, c.to);
    EXPECT_EQ(state->window.windowWidth, c.width);
    EXPECT_EQ(state->window.screen->w, c.width);
    EXPECT_EQ(state->window.screen->h, 480);
    EXPECT_EQ(clicks(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    EveryPanel, PanelSwitch,
    ::testing::Values(PanelCase{PanelMode::Collapsed, 100, PanelMode::City, 968},
                      PanelCase{PanelMode::Collapsed, 300, PanelMode::Spare, 968},
                      PanelCase{PanelMode::Spare, 100, PanelMode::City, 968},
                      PanelCase{PanelMode::Spare, 300, PanelMode::Collapsed, 475},
                      PanelCase{PanelMode::City, 100, PanelMode::Collapsed, 475},
                      PanelCase{PanelMode::City, 300, PanelMode::Spare, 968}),
    [](const auto& info) {
        return std::string(panelName(info.param.from)) + (info.param.y < 240 ? "Upper" : "Lower");
    });

// The arrow column: 458 < x <= 477; the upper arrow 0 < y < 240, the lower one from 241.
TEST_F(Input, ArrowColumnBounds) {
    struct Case {
        int x, y;
        PanelMode to;
    };
    const std::vector<Case> cases = {
        {459, 100, PanelMode::City},      {458, 100, PanelMode::Collapsed},
        {478, 100, PanelMode::Collapsed}, {470, 240, PanelMode::Collapsed},
        {470, 0, PanelMode::Collapsed},   {470, 239, PanelMode::City},
        {470, 241, PanelMode::Spare},     {470, 479, PanelMode::Spare},
    };
    for (const Case& c : cases) {
        showPanel(*state, PanelMode::Collapsed);
        const unsigned before = clicks();
        click(c.x, c.y);
        EXPECT_EQ(state->input.panelMode, c.to) << c.x << "," << c.y;
        EXPECT_EQ(clicks(), before + (c.to == PanelMode::Collapsed ? 0 : 1)) << c.x << "," << c.y;
    }
}

TEST_F(Input, RightEdgeOfTheArrowColumnIsInclusive) {
    showPanel(*state, PanelMode::Spare);
    click(477, 300);
    EXPECT_EQ(state->input.panelMode, PanelMode::Collapsed);
}

// The refresh downloads on the worker, and the loop clicks when it is over; with a key to send and
// nothing listening on the address, it fails at once.
class Refresh : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(kApiKeyFile) << "cle\n";
        state = startHeadless(onAPlainDay(14, 10, 5));
        serveFeedFrom(*state, "http://127.0.0.1:9");
        showPanel(*state, PanelMode::City);
    }
    void TearDown() override { shutDown(*state); }

    void click(int x, int y) { clickAt(*state, x, y); }
    unsigned clicks() const { return state->sounds.playCounts[static_cast<int>(SoundId::Click)]; }
    // Time passes between two presses, as it does between passes of the loop.
    void wait(int seconds) {
        stepTestClock(state->clock, int64_t{1000} * seconds);
        state->now = clockNow(state->clock);
    }

    ScopedWorkDir workDir;  // the refresh writes under data/
    std::unique_ptr<AppState> state;
};

TEST_F(Refresh, PressInTheCityPanelDownloadsOnce) {
    click(600, 300);
    EXPECT_TRUE(state->city.refreshing);
    ASSERT_TRUE(awaitRefresh(*state));
    EXPECT_EQ(clicks(), 1u) << "the click comes with the outcome";
    EXPECT_EQ(state->city.refreshFailure, "serveur injoignable, vérifiez votre connexion puis réessayez");
    EXPECT_EQ(state->input.panelMode, PanelMode::City);
}

// One download at a time, and never two requests within ten seconds of each other.
TEST_F(Refresh, APressWhileOneRunsOrWithinTenSecondsIsIgnored) {
    click(600, 300);
    click(600, 300);  // while the first runs
    ASSERT_TRUE(awaitRefresh(*state));
    EXPECT_EQ(clicks(), 1u);
    wait(9);
    click(600, 300);
    EXPECT_FALSE(state->city.refreshing) << "nine seconds after the last request";
    wait(1);
    click(600, 300);
    EXPECT_TRUE(state->city.refreshing) << "ten seconds after";
    ASSERT_TRUE(awaitRefresh(*state));
    EXPECT_EQ(clicks(), 2u);
}

TEST_F(Refresh, AreaStartsRightOf500AndBelow0) {
    struct Case {
        int x, y;
        bool refreshes;
    };
    const std::vector<Case> cases = {
        {500, 300, false}, {501, 300, true}, {600, 0, false}, {600, 1, true}, {967, 479, true},
    };
    for (const Case& c : cases) {
        const unsigned before = clicks();
        wait(10);
        click(c.x, c.y);
        EXPECT_EQ(state->city.refreshing, c.refreshes) << c.x << "," << c.y;
        ASSERT_TRUE(awaitRefresh(*state));
        EXPECT_EQ(clicks(), before + (c.refreshes ? 1 : 0)) << c.x << "," << c.y;
    }
}

TEST_F(Refresh, NothingHappensInTheSpareArea) {
    state->input.panelMode = PanelMode::Spare;
    click(600, 300);
    EXPECT_EQ(clicks(), 0u);
    EXPECT_TRUE(state->city.refreshFailure.empty());
    EXPECT_EQ(state->input.panelMode, PanelMode::Spare);
}

// Input alone: no window, no sound, no clock. It answers with what the press means, in order, and
// changes only its own record.
TEST(InputActions, APressSaysWhatItMeansAndTheShellDoesTheRest) {
    MainWindow window;
    window.searchRow.boxRect = SDL_Rect{320, 146, 100, 22};
    window.searchRow.valuePos = SDL_Rect{330, 146, 0, 0};
    window.resetPos = SDL_Rect{430, 150, 16, 16};
    window.fouineurRow.lampPos = SDL_Rect{15, 305, 18, 18};
    window.pistonRow.lampPos = SDL_Rect{15, 325, 18, 18};

    struct Case {
        const char* what;
        InputState before;
        int x, y;
        std::vector<ActionKind> says;
    };
    InputState collapsed;
    InputState city;
    city.panelMode = PanelMode::City;
    InputState typed;
    typed.editMode = true;
    typed.typedText = "01:30:00";
    InputState typedTooShort = typed;
    typedTooShort.typedText = "01:30:";
    const std::vector<Case> cases = {
        {"box", collapsed, 350, 150, {ActionKind::StartEntry}},
        {"reset", collapsed, 435, 155, {ActionKind::RearmSearch}},
        {"scavenger lamp", collapsed, 20, 310, {ActionKind::ToggleFouineur}},
        {"piston lamp", collapsed, 20, 330, {ActionKind::TogglePiston}},
        {"upper arrow", collapsed, 470, 100, {ActionKind::SwitchPanel}},
        {"city panel", city, 600, 300, {ActionKind::RefreshFeed}},
        {"panel shut", collapsed, 600, 300, {}},
        {"nothing there", collapsed, 200, 400, {}},
        {"entry applied", typed, 200, 400, {ActionKind::ApplyTypedTime, ActionKind::EndEntry}},
        {"entry too short", typedTooShort, 200, 400, {ActionKind::RefuseTypedTime, ActionKind::EndEntry}},
        {"entry ended on a lamp", typed, 20, 330,
         {ActionKind::ApplyTypedTime, ActionKind::EndEntry, ActionKind::TogglePiston}},
    };
    for (const Case& c : cases) {
        InputState input = c.before;
        const InputActions actions = handlePress(input, window, c.x, c.y);
        std::vector<ActionKind> kinds;
        for (const InputAction& action : actions) {
            kinds.push_back(action.kind);
        }
        EXPECT_EQ(kinds, c.says) << c.what;
        EXPECT_TRUE(input.clickLatch) << c.what;
        if (!actions.empty() && actions.front().kind == ActionKind::ApplyTypedTime) {
            EXPECT_EQ(actions.front().duration.hours, 1) << c.what;
            EXPECT_EQ(actions.front().duration.minutes, 30) << c.what;
            EXPECT_EQ(actions.front().duration.seconds, 0.0) << c.what;
            EXPECT_FALSE(input.editMode) << c.what;
            EXPECT_TRUE(input.typedText.empty()) << c.what;
        }
    }

    InputState input;
    handlePress(input, window, 20, 330);
    EXPECT_TRUE(input.optionPiston) << "input keeps the option it switched";
    handlePress(input, window, 470, 100);
    EXPECT_EQ(input.panelMode, PanelMode::City) << "and the panel it opened";
}

}  // namespace
