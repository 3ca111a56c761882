// What start-up takes from the player's folder: where their files are and how the clock names them.
#include "app/player_notes.h"
#include "player/settings.h"
#include "app/startup.h"
#include "temp_folder.h"
#include "test_support.h"
#include "ui/layout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// An installed clock's folder deep in the player's home.
struct PlayerHome {
    TempFolder home;
    std::string folder = home / ".local/share/gloamwatch";
    PlayerHome() { fs::create_directories(folder); }
};

TEST(PlayerFolderInUse, TheKeyIsNamedFromTheHomeAndOpenedWhereItIs) {
    struct Case {
        std::string folder, home, shown;
    };
    const Case cases[] = {
        {"/home/ana/.local/share/gloamwatch", "/home/ana", "~/.local/share/gloamwatch/apikey_fr.txt"},
        {"/srv/jeux/gloamwatch", "/home/ana", "/srv/jeux/gloamwatch/apikey_fr.txt"},
        {"data", "/home/ana", "data/apikey_fr.txt"},
    };
    for (const Case& c : cases) {
        AppState state;
        usePlayerFolder(state, c.folder, c.home);
        EXPECT_EQ(state.city.paths.key, c.folder + "/apikey_fr.txt");
        EXPECT_EQ(state.city.paths.keyShown, c.shown);
        EXPECT_EQ(state.city.paths.feed, c.folder + "/city_fr.xml");
    }
}

// The panel's messages that send the player to their key name it as they would type it; the file
// itself is read and made at its real place.
TEST(PlayerFolderInUse, ThePanelNamesTheKeyUnderTheHome) {
    ScopedWorkDir work;
    PlayerHome player;
    auto state = std::make_unique<AppState>();
    setTestClock(state->clock, onAPlainDay(14, 0, 0));
    usePlayerFolder(*state, player.folder, player.home.path.string());
    std::ofstream(player.folder + "/city_fr.xml") << "<hordes><error code=\"invalid_keys\"/></hordes>";
    startUp(*state);
    // Nothing of the feed is read before the first frame: the worker reads it once that is shown.
    EXPECT_TRUE(state->city.firstReadingPending);
    EXPECT_EQ(state->city.readingsTaken, 0u);
    EXPECT_EQ(state->city.town.status, TownStatus::NoFeed);
    ASSERT_TRUE(awaitFeedReading(*state));
    EXPECT_GE(state->frame.presents, 1u);
    EXPECT_EQ(shownLines(state->city).messageLines[0],
              feedErrorMessage("invalid_keys", "~/.local/share/gloamwatch/apikey_fr.txt"));

    fs::remove(player.folder + "/city_fr.xml");
    serveFeedFrom(*state, "http://127.0.0.1:9");  // never asked: there is no key to send
    showPanel(*state, PanelMode::City);
    clickAt(*state, kRefreshAreaLeft + 100, kHalfHeight + 60);
    ASSERT_TRUE(awaitRefresh(*state));
    EXPECT_EQ(state->city.lastRefresh.outcome.result, RefreshResult::NoKey);
    EXPECT_EQ(state->city.paths.keyShown, "~/.local/share/gloamwatch/apikey_fr.txt") << "the key named where the player finds it";
    EXPECT_TRUE(fs::is_regular_file(player.folder + "/apikey_fr.txt"));
    EXPECT_FALSE(fs::exists(work.dir / "data/apikey_fr.txt"));
    shutDown(*state);
}

}  // namespace

namespace {

// The panel as the player left it, the city panel, the spare area or none, comes back at start-up
// with the window's width; a change of panel is written at once.
TEST(SettingsInUse, TheOpenPanelComesBackAtStartUp) {
    ScopedWorkDir work;
    PlayerHome player;
    const std::string settingsPath = player.folder + "/settings.txt";
    for (const PanelMode mode : {PanelMode::Settings, PanelMode::City, PanelMode::Collapsed}) {
        SCOPED_TRACE(panelName(mode));
        Settings saved;
        keepPanelMode(saved, mode);
        ASSERT_TRUE(saveSettings(settingsPath, saved));
        auto state = std::make_unique<AppState>();
        setTestClock(state->clock, onAPlainDay(14, 0, 0));
        usePlayerFolder(*state, player.folder, player.home.path.string());
        startUp(*state);
        EXPECT_EQ(state->input.panelMode, mode);
        EXPECT_EQ(state->window.screen->w, mode == PanelMode::Collapsed ? kNarrowWidth : kWideWidth);
        // The lower arrow: the spare area opens from the city panel or closed, and closes itself.
        clickAt(*state, kArrowX + 8, kLowerArrow.y);
        const PanelMode switched = mode == PanelMode::Settings ? PanelMode::Collapsed : PanelMode::Settings;
        EXPECT_EQ(state->input.panelMode, switched);
        EXPECT_EQ(savedPanelMode(loadSettings(settingsPath)), switched);
        shutDown(*state);
    }
}

// A settings file that cannot be written costs the player the memory of the choice, never the
// clock: said once, not at every press.
TEST(SettingsInUse, AFailedSaveIsSaidOnce) {
    ScopedWorkDir work;
    auto state = startHeadless(onAPlainDay(14, 0, 0));
    state->settingsPath = (work.dir / "player" / "settings.txt").string();  // the folder does not exist
    const SDL_Rect lamp = lampOfRow(0);  // the fouineur's
    testing::internal::CaptureStderr();
    for (int press = 0; press < 3; ++press) {
        clickAt(*state, lamp.x + 1, lamp.y + 1);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("Options non enregistrées"), std::string::npos) << said;
    EXPECT_TRUE(state->running);
    shutDown(*state);
}

// Past the first frame nothing ends the clock but the player: a width the display refuses leaves
// the window as it was, the panel that needed the room closed, said once on standard error and
// once on the window; the next switch that the display allows opens the panel.
TEST(WindowInUse, AWidthTheDisplayRefusesKeepsTheOldWindowAndIsSaidOnce) {
    ScopedWorkDir work;
    auto state = startHeadless(onAPlainDay(14, 0, 0));
    runPass(*state);
    state->refusedWindowWidth = kWideWidth;
    testing::internal::CaptureStderr();
    for (int press = 0; press < 3; ++press) {
        clickAt(*state, kUpperArrow.x + 5, kUpperArrow.y + 5);
        runPass(*state);
        EXPECT_TRUE(state->running);
        ASSERT_NE(state->window.screen, nullptr);
        EXPECT_EQ(state->window.screen->w, kNarrowWidth);
        EXPECT_EQ(state->window.windowWidth, kNarrowWidth);
        EXPECT_EQ(state->input.panelMode, PanelMode::Collapsed);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(std::to_string(kWideWidth)), std::string::npos) << said;
    EXPECT_EQ(state->window.noteText, playerNoteText(PlayerNote::WindowKept, state->settingsShown));
    EXPECT_GT(state->window.noteUntil, state->now);

    state->refusedWindowWidth = 0;
    clickAt(*state, kUpperArrow.x + 5, kUpperArrow.y + 5);
    runPass(*state);
    EXPECT_EQ(state->window.screen->w, kWideWidth);
    EXPECT_EQ(state->input.panelMode, PanelMode::City);
    EXPECT_TRUE(state->running);
    shutDown(*state);
}

// A window that cannot be made again at any width leaves nothing to show the clock in: the loop
// stops, with an error status, instead of drawing into no window.
TEST(WindowInUse, NoWindowAtAllStopsTheLoop) {
    ScopedWorkDir work;
    auto state = startHeadless(onAPlainDay(14, 0, 0));
    runPass(*state);
    state->refusedWindowWidth = -1;  // every width
    testing::internal::CaptureStderr();
    clickAt(*state, kUpperArrow.x + 5, kUpperArrow.y + 5);
    runPass(*state);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(state->running);
    EXPECT_EQ(state->exitStatus, 1);
    EXPECT_EQ(state->window.screen, nullptr);
    EXPECT_NE(said.find("s'arrête"), std::string::npos) << said;
    shutDown(*state);
}

}  // namespace
