// Presses and keys as the loop hands them over, on the program's real start-up.
#include "app/main_loop.h"
#include "player/settings.h"
#include "temp_folder.h"
#include "test_support.h"
#include "ui/input.h"
#include "ui/layout.h"
#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Where the tests press, read from the layout table.
struct Point {
    int x, y;
};
constexpr Point centreOf(const SDL_Rect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}
constexpr Point kInSearchBox = centreOf(kSearchBox);
constexpr Point kOnReset = centreOf(kResetButton);
constexpr Point lampAt(std::size_t row) {
    return centreOf(lampOfRow(row));
}
constexpr Point kOnUpperArrow{kArrowColumnRight - 7, kUpperArrow.y};
constexpr Point kOnLowerArrow{kArrowColumnRight - 7, kLowerArrow.y};
constexpr Point kInPanel{kRefreshAreaLeft + 100, kHalfHeight + 60};
// Between the rows and the credits: no zone of any kind.
constexpr Point kNowhere{kRowLabelX + 155, kFirstOptionY + 95};
constexpr int kValueX = kValueTextX;  // where the caret of an empty entry stands

// An action as a test expects it: its kind, and the option of a switch.
struct Said {
    Said(ActionKind k, Option o = Option{}) : kind(k), option(o) {}
    ActionKind kind;
    Option option;
    bool operator==(const Said& other) const { return kind == other.kind && option == other.option; }
};
void PrintTo(const Said& said, std::ostream* out) {
    *out << "kind " << static_cast<int>(said.kind) << " option " << static_cast<int>(said.option);
}
Said switches(Option option) {
    return {ActionKind::ToggleOption, option};
}

class Input : public ::testing::Test {
protected:
    void SetUp() override { state = startHeadless(onAPlainDay(14, 10, 5)); }
    void TearDown() override { shutDown(*state); }

    void click(int x, int y) { clickAt(*state, x, y); }
    void click(Point p) { clickAt(*state, p.x, p.y); }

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
        return kValueX + width;
    }

    std::unique_ptr<AppState> state;
};

// What a press means, over the layout table alone: no window.
std::vector<Said> pressKinds(InputState input, int x, int y) {
    std::vector<Said> kinds;
    for (const InputAction& action : handlePress(input, x, y)) {
        kinds.push_back({action.kind, action.option});
    }
    return kinds;
}

// Every zone is strict on its four sides: its first row and column, and the row and column just
// past it, are outside; the corners just inside are in.
struct ZoneCase {
    const char* what;
    SDL_Rect zone;
    Said says;
};
void PrintTo(const ZoneCase& c, std::ostream* out) {
    *out << c.what << " at " << c.zone.x << "," << c.zone.y << " " << c.zone.w << "x" << c.zone.h << ", says ";
    PrintTo(c.says, out);
}
class ZoneEdges : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(ZoneEdges, AreStrictOnEverySide) {
    const ZoneCase c = GetParam();
    const SDL_Rect& z = c.zone;
    const int midX = z.x + z.w / 2;
    const int midY = z.y + z.h / 2;
    const std::vector<Said> says{c.says};
    for (const Point inside : {Point{z.x + 1, z.y + 1}, Point{z.x + z.w - 1, z.y + z.h - 1}}) {
        EXPECT_EQ(pressKinds(InputState{}, inside.x, inside.y), says) << inside.x << "," << inside.y;
    }
    for (const Point outside : {Point{z.x, midY}, Point{z.x + z.w, midY}, Point{midX, z.y},
                                Point{midX, z.y + z.h}, Point{z.x - 1, midY}, Point{midX, z.y + z.h + 1}}) {
        EXPECT_EQ(pressKinds(InputState{}, outside.x, outside.y), std::vector<Said>{})
            << outside.x << "," << outside.y;
    }
}

// The window's zones, and every option's lamp from the options' table, each named by its key: a lamp's
// zone is wider than its picture, as tall.
std::vector<ZoneCase> windowZones() {
    std::vector<ZoneCase> zones{ZoneCase{"SearchBox", kSearchBox, ActionKind::StartEntry},
                                ZoneCase{"ResetButton", kResetButton, ActionKind::RearmSearch}};
    for (std::size_t row = 0; row < kOptionCount; ++row) {
        zones.push_back(ZoneCase{kOptionRows[row].key, lampZoneOfRow(row), switches(kOptionRows[row].option)});
    }
    return zones;
}

INSTANTIATE_TEST_SUITE_P(Window, ZoneEdges, ::testing::ValuesIn(windowZones()),
                         [](const auto& info) { return std::string(info.param.what); });

// Every row of the options' table: a key of its own, a label on the window, a lamp and a label that
// switch it at its row's place, and a value saved under its key that comes back from settings.txt.
TEST_F(Input, EveryOptionIsSwitchedAtItsPlaceAndComesBackFromTheFile) {
    std::set<std::string> keys;
    TempFolder temp;
    const std::string path = temp / "settings.txt";
    for (std::size_t row = 0; row < kOptionCount; ++row) {
        const OptionEntry& entry = kOptionRows[row];
        SCOPED_TRACE(entry.key);
        EXPECT_TRUE(keys.insert(entry.key).second) << "two options share a key";
        EXPECT_EQ(optionRow(entry.option), row);
        EXPECT_EQ(state->input.options[entry.option], entry.initial);
        ASSERT_TRUE(state->window.optionRows[row].label);
        EXPECT_EQ(state->input.optionLabelWidths[row], state->window.optionRows[row].label->w);
        const SDL_Rect lamp = lampZoneOfRow(row);
        click(lamp.x + 1, lamp.y + 1);
        EXPECT_EQ(state->input.options[entry.option], !entry.initial) << "its lamp";
        click(optionLabelOfRow(row).x + 2, lamp.y + 1);
        EXPECT_EQ(state->input.options[entry.option], entry.initial) << "its label";

        Settings settings;
        settings.options[entry.option] = !entry.initial;
        ASSERT_TRUE(saveSettings(path, settings));
        std::ifstream file(path);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("\n" + std::string(entry.key) + (entry.initial ? "=0\n" : "=1\n")), std::string::npos)
            << text;
        EXPECT_TRUE(loadSettings(path) == settings);
    }
}

// The pictures the zones stand for are the table's size, so a zone covers what is drawn.
TEST_F(Input, PicturesHaveTheSizeOfTheirZones) {
    const SurfacePtr onLamp = loadLamp(true);
    const SurfacePtr offLamp = loadLamp(false);
    ASSERT_TRUE(onLamp && offLamp && state->window.resetButton);
    for (SDL_Surface* lamp : {onLamp.get(), offLamp.get()}) {
        EXPECT_EQ(lamp->w, kLampSize);
        EXPECT_EQ(lamp->h, lampZoneOfRow(0).h);
    }
    EXPECT_EQ(state->window.resetButton->w, kResetButton.w);
    EXPECT_EQ(state->window.resetButton->h, kResetButton.h);
}

TEST_F(Input, EnteringWhitensTheBoxAndEndingGreysIt) {
    auto boxColour = [&] {
        const SDL_Color c = pixelAt(state->window.searchRow.box.get(), 50, 10);
        return std::vector<int>{c.r, c.g, c.b};
    };
    EXPECT_EQ(boxColour(), (std::vector<int>{kBoxGrey.r, kBoxGrey.g, kBoxGrey.b}));
    click(kInSearchBox);
    EXPECT_EQ(boxColour(), (std::vector<int>{kBoxEditing.r, kBoxEditing.g, kBoxEditing.b}));
    click(kInSearchBox);
    EXPECT_TRUE(state->input.editMode) << "a second press in the box goes on with the entry";
    click(kNowhere);
    EXPECT_FALSE(state->input.editMode);
    EXPECT_EQ(boxColour(), (std::vector<int>{kBoxGrey.r, kBoxGrey.g, kBoxGrey.b}));
    EXPECT_EQ(clicks(), 0u) << "entering the box and leaving it are silent";
}

TEST_F(Input, ResetRearmsFromNowWithAClick) {
    wait(7);
    click(kOnReset);
    EXPECT_EQ(state->clockState.searchTarget, state->now + 7200);
    EXPECT_EQ(clicks(), 1u);
}

// The label answers as its lamp does, at the lamp's height, from x 45 to the end of its words.
TEST_F(Input, AnOptionsLabelSwitchesItAsItsLampDoes) {
    const OptionRow& row = state->window.optionRows[optionRow(Option::Piston)];
    ASSERT_TRUE(row.label);
    const int h = kLampSize;
    const int x = kOptionLabelX;
    const int y = lampOfRow(optionRow(Option::Piston)).y;
    const int end = x + row.label->w;
    expectPressesSwitch({{x + 2, y + 1, true}, {x + 155, y + 1, true}, {end - 1, y + 1, true}, {end, y + 1, false},
                         {x + 155, y, false}, {x + 155, y - 1 + h, true}, {x + 155, y + h, false}},
                        state->input.options[Option::Piston]);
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
    const OptionRow& row = state->window.optionRows[optionRow(Option::Fouineur)];
    EXPECT_TRUE(samePicture(shownLamp(row), offLamp.get()));

    click(lampAt(0));
    ASSERT_TRUE(state->input.options[Option::Fouineur]);
    ASSERT_NE(shownLamp(row), nullptr);
    EXPECT_TRUE(samePicture(shownLamp(row), onLamp.get()));

    click(lampAt(0));
    EXPECT_FALSE(state->input.options[Option::Fouineur]) << "the new lamp's zone answers too";
    EXPECT_TRUE(samePicture(shownLamp(row), offLamp.get()));
}

TEST_F(Input, FouineurRearmsFromNowAndPistonMovesNoTarget) {
    click(lampAt(0));
    EXPECT_TRUE(state->input.options[Option::Fouineur]);
    EXPECT_EQ(state->clockState.searchTarget, onAPlainDay(15, 40, 5));
    click(lampAt(0));
    EXPECT_FALSE(state->input.options[Option::Fouineur]);
    EXPECT_EQ(state->clockState.searchTarget, onAPlainDay(16, 10, 5));

    wait(60);
    const unsigned before = clicks();
    click(lampAt(1));
    EXPECT_TRUE(state->input.options[Option::Piston]);
    EXPECT_FALSE(state->input.options[Option::Fouineur]);
    EXPECT_EQ(state->clockState.searchTarget, onAPlainDay(16, 10, 5));
    EXPECT_EQ(clicks(), before + 1);
}

// The row below the game's options starts lit, switches its own flag only, and clicks.
TEST_F(Input, NotificationRowSwitchesItsOwnOption) {
    const time_t target = state->clockState.searchTarget;
    EXPECT_TRUE(state->input.options[Option::Notifications]);
    const SurfacePtr lit = loadLamp(true);
    const SurfacePtr unlit = loadLamp(false);
    ASSERT_TRUE(lit && unlit);
    const int cx = lit->w / 2, cy = lit->h / 2;
    ASSERT_FALSE(sameColour(pixelAt(lit.get(), cx, cy), pixelAt(unlit.get(), cx, cy)));
    const OptionRow& row = state->window.optionRows[optionRow(Option::Notifications)];
    EXPECT_TRUE(sameColour(pixelAt(shownLamp(row), cx, cy), pixelAt(lit.get(), cx, cy))) << "shown lit from the start";

    click(lampAt(2));
    EXPECT_FALSE(state->input.options[Option::Notifications]);
    EXPECT_TRUE(sameColour(pixelAt(shownLamp(row), cx, cy), pixelAt(unlit.get(), cx, cy)));
    click(lampAt(2));
    EXPECT_TRUE(state->input.options[Option::Notifications]);
    EXPECT_FALSE(state->input.options[Option::Fouineur]);
    EXPECT_FALSE(state->input.options[Option::Piston]);
    EXPECT_EQ(state->clockState.searchTarget, target);
    EXPECT_EQ(clicks(), 2u);
}

TEST_F(Input, TypedEntryOfMoreThanSixCharactersIsAppliedFromNow) {
    click(kInSearchBox);
    type("013000");
    EXPECT_EQ(state->input.typedText, "01:30:00");
    EXPECT_EQ(caretX(), after("01:30:00"));
    wait(3);
    click(kNowhere);
    EXPECT_FALSE(state->input.editMode);
    EXPECT_EQ(state->clockState.searchTarget, state->now + 5400);
    EXPECT_EQ(clicks(), 0u);
}

// An entry the clock cannot arm as the box shows it is refused where the player looks: the box
// says so for two seconds, then the countdown that went on all along is back.
TEST_F(Input, AnEntryItCannotUseIsRefusedInTheBoxAndTheCountdownGoesOn) {
    for (const char* typed : {"0130", "130", "45", "019900", "000099", "012345678"}) {
        runTick(*state);  // the blink steps so far counted: the refusal's start at a step's start
        const time_t target = state->clockState.searchTarget;
        click(kInSearchBox);
        type(typed);
        click(kNowhere);
        EXPECT_FALSE(state->input.editMode) << typed;
        EXPECT_EQ(state->clockState.searchTarget, target) << typed;
        EXPECT_EQ(state->input.typedText, "") << typed;
        runTick(*state);
        EXPECT_EQ(state->window.searchRow.valueShown, refusedEntryText()) << typed;
        // Two seconds of blink steps, however many Ticks run meanwhile; the loop wakes at each.
        for (int i = 0; i < 7; ++i) {
            EXPECT_LE(msUntilNextChange(*state, clockNowMs(state->clock)), kBlinkPhaseMs) << typed;
            stepTestClock(state->clock, kBlinkPhaseMs);
            runTick(*state);
            runTick(*state);
            EXPECT_EQ(state->window.searchRow.valueShown, refusedEntryText()) << typed << " step " << i;
        }
        stepTestClock(state->clock, kBlinkPhaseMs);
        runTick(*state);
        EXPECT_EQ(state->window.searchRow.valueShown, state->window.words.searchValue) << typed;
        EXPECT_EQ(state->input.refusalSteps, 0) << typed;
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

TEST_F(Input, SecondEntryStartsEmptyWithTheCaretAtTheValue) {
    click(kInSearchBox);
    EXPECT_EQ(caretX(), kValueX);
    type("013000");
    click(kNowhere);
    click(kInSearchBox);
    EXPECT_EQ(state->input.typedText, "");
    EXPECT_EQ(state->input.caretText, " ");
    EXPECT_EQ(caretX(), kValueX);
    type("1");
    EXPECT_EQ(state->input.typedText, "1");
    EXPECT_EQ(caretX(), after("1"));
    EXPECT_GT(after("1"), kValueX);
}

TEST_F(Input, PressOnALampWhileEditingEndsTheEntryAndSwitches) {
    click(kInSearchBox);
    type("004500");
    wait(2);
    click(lampAt(1));
    EXPECT_FALSE(state->input.editMode);
    EXPECT_TRUE(state->input.options[Option::Piston]);
    EXPECT_EQ(state->clockState.searchTarget, state->now + 2700);
    EXPECT_EQ(clicks(), 1u);
}

TEST_F(Input, PressWhileEditingOnlyEndsTheEntry) {
    click(kInSearchBox);
    const time_t target = state->clockState.searchTarget;
    wait(5);
    click(kOnReset);
    EXPECT_FALSE(state->input.editMode);
    EXPECT_EQ(state->clockState.searchTarget, target);
    click(kInSearchBox);
    click(kOnUpperArrow);
    EXPECT_FALSE(state->input.editMode);
    EXPECT_EQ(state->input.panelMode, PanelMode::Collapsed);
    EXPECT_EQ(clicks(), 0u);
}

TEST_F(Input, ShiftAndKeysWithoutACharacterAppendNothing) {
    click(kInSearchBox);
    for (SDLKey k : {SDLK_LSHIFT, SDLK_RSHIFT, SDLK_UP, SDLK_F1, SDLK_DELETE, SDLK_TAB, SDLK_KP_PLUS,
                     SDLK_NUMLOCK}) {
        key(k);
        EXPECT_EQ(state->input.typedText, "") << "key " << k;
        EXPECT_EQ(caretX(), kValueX) << "key " << k;
    }
    key(SDLK_LSHIFT);
    key(SDLK_0);
    key(SDLK_RSHIFT);
    key(SDLK_1);
    EXPECT_EQ(state->input.typedText, "01:");
    EXPECT_EQ(caretX(), after("01:"));
}

TEST_F(Input, KeypadDigitsTypeTheirDigit) {
    click(kInSearchBox);
    for (SDLKey k : {SDLK_KP0, SDLK_KP1, SDLK_KP3, SDLK_KP0, SDLK_KP0, SDLK_KP9}) {
        key(k);
    }
    EXPECT_EQ(state->input.typedText, "01:30:09");
}

// Only digits enter the box: the README's example typed with its spaces is the entry it promises.
TEST_F(Input, LettersSpacesAndSignsEnterNothing) {
    click(kInSearchBox);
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
        click(kInSearchBox);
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
    click(kInSearchBox);
    type("00");
    key(SDLK_BACKSPACE);
    type("5");
    EXPECT_EQ(state->input.typedText, "05:");
    EXPECT_EQ(caretX(), after("05:"));
}

TEST_F(Input, NineCharactersAtMost) {
    click(kInSearchBox);
    type("0123456789");
    EXPECT_EQ(state->input.typedText, "01:23:456");
    // Nine digits reach the box's right edge; the caret stays inside it, over the last one.
    const int x = caretX();
    ASSERT_TRUE(state->window.caretImage);
    EXPECT_EQ(x, kSearchBox.x + kSearchBox.w - state->window.caretImage->w);
    EXPECT_GT(after("01:23:456"), x);
    key(SDLK_BACKSPACE);
    EXPECT_EQ(state->input.typedText, "01:23:45");
}

TEST_F(Input, ReturnAndKeypadEnterApplyEscapeDrops) {
    for (SDLKey ending : {SDLK_RETURN, SDLK_KP_ENTER}) {
        wait(10);
        click(kInSearchBox);
        type("002000");
        key(ending);
        EXPECT_FALSE(state->input.editMode);
        EXPECT_EQ(state->clockState.searchTarget, state->now + 1200) << "key " << ending;
        EXPECT_EQ(state->input.typedText, "");
        EXPECT_EQ(caretX(), kValueX);
    }
    wait(10);
    const time_t target = state->clockState.searchTarget;
    click(kInSearchBox);
    type("002000");
    key(SDLK_ESCAPE);
    EXPECT_FALSE(state->input.editMode);
    EXPECT_EQ(state->clockState.searchTarget, target);
    EXPECT_EQ(state->input.typedText, "");
    EXPECT_EQ(state->input.caretText, " ");
    EXPECT_EQ(caretX(), kValueX);
    EXPECT_EQ(clicks(), 0u);
}

TEST_F(Input, KeysOutsideAnEntryAreIgnored) {
    type("0130");
    EXPECT_EQ(state->input.typedText, "");
    EXPECT_EQ(caretX(), kValueX);
}

// Each key press counts once, however many Ticks follow it; the Ticks only blink the caret and show
// the typed text.
TEST_F(Input, KeyIsAppliedOnceAndTheCaretBlinksAtEachStep) {
    click(kInSearchBox);
    type("1");
    std::vector<std::string> carets;
    for (int i = 0; i < 3; ++i) {
        stepTestClock(state->clock, kBlinkPhaseMs);
        runTick(*state);
        carets.push_back(state->input.caretText);
        EXPECT_EQ(state->input.typedText, "1");
        EXPECT_EQ(state->window.words.searchValue, "1");
    }
    EXPECT_EQ(carets, (std::vector<std::string>{"|", " ", "|"}));
    click(kNowhere);
    runTick(*state);
    EXPECT_EQ(state->input.caretText, " ");
    EXPECT_NE(state->window.words.searchValue, "1") << "the countdown is back";
}

// The whole road of a one-second entry, as the loop runs it: the Tick of the second has already come
// and gone when Return applies 00:00:01, and SearchOver still plays, once.
TEST_F(Input, TypedOneSecondEndsWithSearchOverOnce) {
    auto searchOvers = [&] { return state->sounds.playCounts[static_cast<int>(SoundId::SearchOver)]; };
    stepTestClock(state->clock, 100);
    runTick(*state);
    click(kInSearchBox);
    type("000001");
    key(SDLK_RETURN);
    EXPECT_EQ(state->clockState.searchTarget, onAPlainDay(14, 10, 6));
    std::vector<std::string> shown;
    for (int i = 0; i < 12; ++i) {
        stepTestClock(state->clock, 250);
        runTick(*state);
        shown.push_back(state->window.words.searchValue);
    }
    EXPECT_EQ(searchOvers(), 1u);
    EXPECT_EQ(shown[0], "00:00:01");
    EXPECT_EQ(shown[3], "00:00:00");
    EXPECT_EQ(shown[4], "02:00:00");
}

struct PanelCase {
    PanelMode from;
    bool upper;  // which arrow
    PanelMode to;
    int width;
};

void PrintTo(const PanelCase& c, std::ostream* out) {
    *out << panelName(c.from) << ", " << (c.upper ? "upper" : "lower") << " arrow -> " << panelName(c.to);
}

class PanelSwitch : public Input, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelSwitch, FollowsTheArrowPressed) {
    const PanelCase c = GetParam();
    showPanel(*state, c.from);
    click(c.upper ? kOnUpperArrow : kOnLowerArrow);
    EXPECT_EQ(state->input.panelMode, c.to);
    EXPECT_EQ(state->window.windowWidth, c.width);
    EXPECT_EQ(state->window.screen->w, c.width);
    EXPECT_EQ(state->window.screen->h, kWindowHeight);
    EXPECT_EQ(clicks(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    EveryPanel, PanelSwitch,
    ::testing::Values(PanelCase{PanelMode::Collapsed, true, PanelMode::City, kWideWidth},
                      PanelCase{PanelMode::Collapsed, false, PanelMode::Settings, kWideWidth},
                      PanelCase{PanelMode::Settings, true, PanelMode::City, kWideWidth},
                      PanelCase{PanelMode::Settings, false, PanelMode::Collapsed, kNarrowWidth},
                      PanelCase{PanelMode::City, true, PanelMode::Collapsed, kNarrowWidth},
                      PanelCase{PanelMode::City, false, PanelMode::Settings, kWideWidth}),
    [](const auto& info) {
        return std::string(panelName(info.param.from)) + (info.param.upper ? "Upper" : "Lower");
    });

// The arrow column: left bound strict, right bound inclusive; the upper arrow strictly inside the
// upper half, the lower one below the middle row.
TEST(InputZones, ArrowColumnBounds) {
    struct Case {
        int x, y;
        PanelMode to;
    };
    const int x = kOnUpperArrow.x;
    const std::vector<Case> cases = {
        {kArrowColumnLeft + 1, kOnUpperArrow.y, PanelMode::City},
        {kArrowColumnLeft, kOnUpperArrow.y, PanelMode::Collapsed},
        {kArrowColumnRight, kOnUpperArrow.y, PanelMode::City},
        {kArrowColumnRight + 1, kOnUpperArrow.y, PanelMode::Collapsed},
        {x, kHalfHeight, PanelMode::Collapsed},
        {x, 0, PanelMode::Collapsed},
        {x, kHalfHeight - 1, PanelMode::City},
        {x, kHalfHeight + 1, PanelMode::Settings},
        {x, kWindowHeight - 1, PanelMode::Settings},
        {kArrowColumnRight, kOnLowerArrow.y, PanelMode::Settings},
    };
    for (const Case& c : cases) {
        InputState input;
        const InputActions actions = handlePress(input, c.x, c.y);
        EXPECT_EQ(input.panelMode, c.to) << c.x << "," << c.y;
        EXPECT_EQ(actions.size(), c.to == PanelMode::Collapsed ? 0u : 1u) << c.x << "," << c.y;
    }
}

// Right of the panel's left bound and below the window's top, only while the city panel is open.
TEST(InputZones, RefreshAreaStartsRightOfItsBoundAndBelowTheTop) {
    struct Case {
        int x, y;
        bool refreshes;
    };
    const std::vector<Case> cases = {
        {kRefreshAreaLeft, kInPanel.y, false}, {kRefreshAreaLeft + 1, kInPanel.y, true},
        {kInPanel.x, 0, false},                {kInPanel.x, 1, true},
        {kWideWidth - 1, kWindowHeight - 1, true},
    };
    for (const Case& c : cases) {
        InputState city;
        city.panelMode = PanelMode::City;
        const std::vector<Said> says =
            c.refreshes ? std::vector<Said>{ActionKind::RefreshFeed} : std::vector<Said>{};
        EXPECT_EQ(pressKinds(city, c.x, c.y), says) << c.x << "," << c.y;
        EXPECT_EQ(pressKinds(InputState{}, c.x, c.y), std::vector<Said>{}) << "panel shut";
    }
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
    void click(Point p) { clickAt(*state, p.x, p.y); }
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
    click(kInPanel);
    EXPECT_TRUE(state->city.refreshing);
    ASSERT_TRUE(awaitRefresh(*state));
    EXPECT_EQ(clicks(), 1u) << "the click comes with the outcome";
    EXPECT_EQ(state->city.lastRefresh.outcome.result, RefreshResult::Unreachable);
    EXPECT_EQ(state->input.panelMode, PanelMode::City);
}

// One download at a time, and never two requests within ten seconds of each other.
TEST_F(Refresh, APressWhileOneRunsOrWithinTenSecondsIsIgnored) {
    click(kInPanel);
    click(kInPanel);  // while the first runs
    ASSERT_TRUE(awaitRefresh(*state));
    EXPECT_EQ(clicks(), 1u);
    wait(9);
    click(kInPanel);
    EXPECT_FALSE(state->city.refreshing) << "nine seconds after the last request";
    wait(1);
    click(kInPanel);
    EXPECT_TRUE(state->city.refreshing) << "ten seconds after";
    ASSERT_TRUE(awaitRefresh(*state));
    EXPECT_EQ(clicks(), 2u);
}

TEST_F(Refresh, NothingHappensInTheSpareArea) {
    state->input.panelMode = PanelMode::Settings;
    click(kInPanel);
    EXPECT_EQ(clicks(), 0u);
    EXPECT_EQ(state->city.lastRefresh.outcome.result, RefreshResult::Done);
    EXPECT_EQ(state->input.panelMode, PanelMode::Settings);
}

// Input alone: no window, no sound, no clock. It answers with what the press means, in order, and
// changes only its own record.
TEST(InputActions, APressSaysWhatItMeansAndTheShellDoesTheRest) {
    struct Case {
        const char* what;
        InputState before;
        Point at;
        std::vector<Said> says;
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
        {"box", collapsed, kInSearchBox, {ActionKind::StartEntry}},
        {"reset", collapsed, kOnReset, {ActionKind::RearmSearch}},
        {"fouineur lamp", collapsed, lampAt(0), {switches(Option::Fouineur)}},
        {"piston lamp", collapsed, lampAt(1), {switches(Option::Piston)}},
        {"upper arrow", collapsed, kOnUpperArrow, {ActionKind::SwitchPanel}},
        {"city panel", city, kInPanel, {ActionKind::RefreshFeed}},
        {"panel shut", collapsed, kInPanel, {}},
        {"nothing there", collapsed, kNowhere, {}},
        {"entry applied", typed, kNowhere, {ActionKind::ApplyTypedTime, ActionKind::EndEntry}},
        {"entry too short", typedTooShort, kNowhere, {ActionKind::RefuseTypedTime, ActionKind::EndEntry}},
        {"entry ended on a lamp", typed, lampAt(1),
         {ActionKind::ApplyTypedTime, ActionKind::EndEntry, switches(Option::Piston)}},
    };
    for (const Case& c : cases) {
        InputState input = c.before;
        const InputActions actions = handlePress(input, c.at.x, c.at.y);
        std::vector<Said> kinds;
        for (const InputAction& action : actions) {
            kinds.push_back({action.kind, action.option});
        }
        EXPECT_EQ(kinds, c.says) << c.what;
        if (!actions.empty() && actions.front().kind == ActionKind::ApplyTypedTime) {
            EXPECT_EQ(actions.front().duration.hours, 1) << c.what;
            EXPECT_EQ(actions.front().duration.minutes, 30) << c.what;
            EXPECT_EQ(actions.front().duration.seconds, 0.0) << c.what;
            EXPECT_FALSE(input.editMode) << c.what;
            EXPECT_TRUE(input.typedText.empty()) << c.what;
        }
    }

    InputState input;
    handlePress(input, lampAt(1).x, lampAt(1).y);
    EXPECT_TRUE(input.options[Option::Piston]) << "input keeps the option it switched";
    handlePress(input, kOnUpperArrow.x, kOnUpperArrow.y);
    EXPECT_EQ(input.panelMode, PanelMode::City) << "and the panel it opened";
}

}  // namespace
