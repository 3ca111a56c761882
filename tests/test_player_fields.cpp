// The settings page's fields, each a row of one table, as the player edits them: typed, pasted,
// refused with a reason, saved to their file with its mode, cancelled, a key shown masked; and a
// citizen's name clicked in the city panel as the player's.
#include "app/player_settings.h"
#include "city/feed_download.h"
#include "test_support.h"
#include "ui/layout.h"
#include "ui/settings_page.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

mode_t modeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

void key(AppState& state, SDLKey sym, Uint16 unicode = 0, SDLMod mod = KMOD_NONE) {
    state.event = SDL_Event{};
    state.event.type = SDL_KEYDOWN;
    state.event.key.keysym.sym = sym;
    state.event.key.keysym.unicode = unicode;
    state.event.key.keysym.mod = mod;
    dispatchEvent(state);
}

// Each character as the keyboard gives it with Unicode translation on (ASCII and Latin-1 alike).
void typeText(AppState& state, const std::u16string& text) {
    for (const char16_t c : text) {
        key(state, SDLK_UNKNOWN, static_cast<Uint16>(c));
    }
}

class PlayerFieldsTest : public ::testing::Test {
protected:
    ScopedWorkDir workDir;
    std::unique_ptr<AppState> state;

    void SetUp() override {
        state = startHeadless(onAPlainDay(14, 0, 0));
        usePlayerFolder(*state, "data", "");
        showPanel(*state, PanelMode::Settings);
    }
    void TearDown() override { shutDown(*state); }

    void clickField(PlayerField field) {
        const SDL_Rect box = fieldBoxOfRow(static_cast<std::size_t>(field));
        clickAt(*state, box.x + 20, box.y + box.h / 2);
    }
    std::string path(PlayerField field) const { return fieldPath(*state, field); }
};

// Every row of the table: typed, saved to its own file with its mode, read back as the clock reads
// it, and shown whole or masked as the row says.
TEST_F(PlayerFieldsTest, EachFieldIsTypedAndSavedToItsFileWithItsMode) {
    struct Case {
        PlayerField field;
        std::u16string typed;
        std::string saved;
    };
    const Case cases[] = {
        {PlayerField::ExternalId, u"  0123456789abcdef0123456789abcdef ", "0123456789abcdef0123456789abcdef"},
        {PlayerField::AppKey, u"app-KEY-42", "app-KEY-42"},
        {PlayerField::Server, u"https://myhordes.de", "https://myhordes.de"},
        {PlayerField::Pseudo, u"Chlo\u00e9", "Chloé"},
    };
    for (const Case& c : cases) {
        const PlayerFieldRow& row = playerFieldRow(c.field);
        SCOPED_TRACE(playerFileName(row.file));
        clickField(c.field);
        ASSERT_EQ(state->input.fieldEditing, static_cast<int>(c.field));
        typeText(*state, c.typed);
        key(*state, SDLK_RETURN);
        EXPECT_EQ(state->input.fieldEditing, -1);
        EXPECT_EQ(state->settingsPage.status, FieldStatus::Saved);
        EXPECT_EQ(path(c.field), "data/" + std::string(playerFileName(row.file))) << "the file a player already has";
        EXPECT_EQ(fileText(path(c.field)), c.saved + "\n");
        EXPECT_EQ(modeOf(path(c.field)), playerFileMode(row.file));
        const std::string shown = fieldShown(state->settingsPage, state->input, static_cast<std::size_t>(c.field)).text;
        if (row.masked) {
            EXPECT_EQ(shown, c.saved.substr(0, 4) + "••••••••");
            runTick(*state);  // the page drawn: no text it renders holds the key
            for (const auto& entry : state->settingsPage.texts.entries) {
                EXPECT_EQ(entry.first.find(c.saved), std::string::npos);
            }
        } else {
            EXPECT_EQ(shown, c.saved);
        }
    }
    // As the download reads them.
    EXPECT_EQ(readApiKey(state->city.paths.key).key, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(readAppKey(state->city.paths.appKey).key, "app-KEY-42");
    EXPECT_EQ(readFeedBaseAddress(state->city.paths.address), "https://myhordes.de");
    EXPECT_EQ(state->city.playerName, "Chloé");
    EXPECT_TRUE(state->city.keySet);
}

// A refused value is not written, says why, and stays in the box to be mended; Escape then leaves
// the file as it was.
TEST_F(PlayerFieldsTest, ARefusedValueKeepsTheFileAndSaysWhy) {
    std::ofstream(path(PlayerField::ExternalId)) << "old-key\n";
    struct Case {
        PlayerField field;
        std::string typed;
        FieldStatus status;
    };
    const Case cases[] = {
        {PlayerField::ExternalId, "abcd efgh", FieldStatus::InnerBlank},
        {PlayerField::ExternalId, "abcd\u00a0efgh", FieldStatus::InnerBlank},
        {PlayerField::ExternalId, "abcd\tefgh", FieldStatus::InnerBlank},
        {PlayerField::ExternalId, "abcd\x01" "efgh", FieldStatus::ControlCharacter},
        {PlayerField::ExternalId, "abcd\nefgh", FieldStatus::ControlCharacter},
        {PlayerField::ExternalId, std::string(257, 'k'), FieldStatus::TooLong},
        {PlayerField::Server, "ftp://myhordes.eu", FieldStatus::AddressRefused},
        {PlayerField::Server, "http://myhordes.eu", FieldStatus::AddressRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        clickField(c.field);
        state->input.fieldText = c.typed;
        key(*state, SDLK_RETURN);
        EXPECT_EQ(state->settingsPage.status, c.status);
        EXPECT_FALSE(fieldStatusText(c.status, static_cast<std::size_t>(c.field)).empty());
        key(*state, SDLK_ESCAPE);
        EXPECT_EQ(state->input.fieldEditing, -1);
        EXPECT_EQ(state->settingsPage.status, FieldStatus::Cancelled);
    }
    EXPECT_EQ(fileText(path(PlayerField::ExternalId)), "old-key\n");
    EXPECT_FALSE(fs::exists(path(PlayerField::Server)));
    // 256 bytes are kept.
    clickField(PlayerField::AppKey);
    state->input.fieldText = std::string(256, 'k');
    key(*state, SDLK_RETURN);
    EXPECT_EQ(state->settingsPage.status, FieldStatus::Saved);
}

// Typing: Backspace takes back a whole character, shortcuts type nothing, Ctrl+V asks for the
// clipboard, and a press elsewhere cancels. A pasted text loses its surrounding blanks and line end.
TEST_F(PlayerFieldsTest, TypingPastingAndCancelling) {
    clickField(PlayerField::Pseudo);
    typeText(*state, u"Zo\u00e9");
    key(*state, SDLK_BACKSPACE);
    EXPECT_EQ(state->input.fieldText, "Zo");
    key(*state, SDLK_a, u'a', KMOD_LCTRL);
    EXPECT_EQ(state->input.fieldText, "Zo");
    const InputActions paste = handleEditKey(state->input, SDL_keysym{0, SDLK_v, KMOD_LCTRL, u'v'});
    ASSERT_EQ(paste.size(), 1u);
    EXPECT_EQ(paste[0].kind, ActionKind::PasteSelection);
    pasteIntoField(state->input, "  \u00e9 42\r\n");
    EXPECT_EQ(state->input.fieldText, "Zo\u00e9 42");
    // The middle button over another field moves the entry there and pastes.
    const SDL_Rect box = fieldBoxOfRow(static_cast<std::size_t>(PlayerField::Server));
    const InputActions middle = handleMiddlePress(state->input, box.x + 5, box.y + 5);
    ASSERT_EQ(middle.size(), 3u);
    EXPECT_EQ(middle[0].kind, ActionKind::CancelField);
    EXPECT_EQ(middle[1].kind, ActionKind::StartFieldEdit);
    EXPECT_EQ(middle[2].kind, ActionKind::PasteSelection);
    EXPECT_EQ(state->input.fieldEditing, static_cast<int>(PlayerField::Server));
    clickAt(*state, 700, 20);
    EXPECT_EQ(state->input.fieldEditing, -1);
    EXPECT_FALSE(fs::exists(path(PlayerField::Pseudo)));
    EXPECT_FALSE(fs::exists(path(PlayerField::Server)));
}

// Without a player's folder nothing is written anywhere, and the page says so.
TEST_F(PlayerFieldsTest, WithoutAPlayersFolderNothingIsWritten) {
    state->playerFolder.clear();
    clickField(PlayerField::ExternalId);
    typeText(*state, u"abcdef");
    key(*state, SDLK_RETURN);
    EXPECT_EQ(state->settingsPage.status, FieldStatus::NoFolder);
    EXPECT_TRUE(fs::is_empty("data"));
}

// A click on a citizen's name marks it as the player (pseudo.txt), a second click unmarks it; the
// marked name is drawn in the player's colour. A press between the names still refreshes.
TEST_F(PlayerFieldsTest, AClickOnACitizensNameMarksItAsThePlayer) {
    std::string feed =
        "<hordes><headers><game days=\"7\" datetime=\"2026-12-16 14:00:00\"/></headers><data>"
        "<city city=\"Forêt\" door=\"1\" water=\"12\"><defense total=\"50\"/></city><citizens>";
    for (const char* name : {"Abel", "Bérénice", "Cyrano", "Dalia", "Edmond"}) {
        feed += std::string("<citizen name=\"") + name + "\"/>";
    }
    std::ofstream(state->city.paths.feed) << feed << "</citizens></data></hordes>";
    showPanel(*state, PanelMode::City);
    ASSERT_TRUE(awaitFeedReading(*state));
    runTick(*state);

    // Five names: two in the first column, Cyrano first of the second.
    const SDL_Rect line = citizenLineOf(2, 5);
    EXPECT_EQ(line.x, 820);
    EXPECT_EQ(line.y, 60);
    const auto hasPlayerColour = [&] {
        for (int y = line.y; y < line.y + line.h; ++y) {
            for (int x = line.x; x < line.x + line.w; ++x) {
                // The letters' cores, in the player's colour but for the faint tint of the box.
                const SDL_Color c = pixelAt(state->window.screen, x, y);
                if (std::abs(c.r - kPlayerNameColour.r) <= 8 && std::abs(c.g - kPlayerNameColour.g) <= 10 &&
                    std::abs(c.b - kPlayerNameColour.b) <= 12) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_FALSE(hasPlayerColour());
    clickAt(*state, line.x + 10, line.y + 8);
    EXPECT_EQ(fileText(state->city.paths.pseudo), "Cyrano\n");
    EXPECT_FALSE(state->city.refreshing) << "a press on a name is not a refresh";
    ASSERT_TRUE(awaitFeedReading(*state));
    runTick(*state);
    EXPECT_EQ(state->city.playerName, "Cyrano");
    EXPECT_TRUE(hasPlayerColour());

    clickAt(*state, line.x + 10, line.y + 8);
    EXPECT_EQ(fileText(state->city.paths.pseudo), "");
    EXPECT_EQ(state->city.playerName, "");
    runTick(*state);
    EXPECT_FALSE(hasPlayerColour());

    // Below the last name of the first column (Bérénice at y 80) there is no name: a refresh.
    EXPECT_EQ(citizenAt(line.x - 90, 110, 5, 5), -1);
    EXPECT_EQ(citizenAt(722, 70, 5, 5), 0);
    EXPECT_EQ(citizenAt(722, 90, 5, 5), 1);
    EXPECT_EQ(citizenAt(822, 110, 5, 5), 4);
    EXPECT_EQ(citizenAt(822, 130, 5, 5), -1);
    EXPECT_EQ(citizenAt(822, 110, 5, 4), -1) << "a name without its line";
}

}  // namespace
