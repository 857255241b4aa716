/*
 * Checks when the program waits for assets and how often its loop wakes. The load rule and the
 * update settings are compared as plain values; the reset system is then run in a bare app, where
 * it must turn the screen, the current game and the two game sets into one of those settings.
 */
#include "vorrel_games/shell/pacing.hpp"

#include <gtest/gtest.h>

#include "engine/app.hpp"

using namespace vorrel_games;
using engine::LoadState;

// Waiting needs something still on its way and nothing failed. A failure on either side ends the
// wait even while the other side is loading, since that asset would never become complete.
TEST(Pacing, asset_still_loading_follows_its_own_and_its_dependencies_state) {
    struct Case {
        LoadState own, deps;
        bool waiting;
    };
    const Case cases[] = {
        {LoadState::Unknown, LoadState::Unknown, false},  // not from the server
        {LoadState::Failed, LoadState::Loading, false},   // its own load failed
        {LoadState::Loading, LoadState::Loaded, true},
        {LoadState::NotLoaded, LoadState::Loaded, true},
        {LoadState::Loaded, LoadState::Loaded, false},
        {LoadState::Loading, LoadState::Failed, false},  // a dependency failed
        {LoadState::Loading, LoadState::Loading, true},
        {LoadState::Loaded, LoadState::NotLoaded, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(still_loading({c.own, c.deps}), c.waiting) << int(c.own) << " " << int(c.deps);
    }
}

TEST(Pacing, screen_modes_wake_for_user_and_window_events_only) {
    const auto steady = screen_update_settings(true);
    // About 60 wake-ups a second, at the same rate with and without focus. The values are compared
    // exactly, and the start-up interval below is 1 ns longer, so the two literals cannot be
    // swapped.
    EXPECT_EQ(steady.focused_mode, engine::UpdateMode::reactive_low_power(16'666'667e-9));
    EXPECT_EQ(steady.unfocused_mode, steady.focused_mode);
    const auto idle = screen_update_settings(false);
    EXPECT_EQ(idle.focused_mode, engine::UpdateMode::reactive_low_power(5.0));
    // Without focus an idle screen wakes by itself once a minute instead of every 5 s.
    EXPECT_EQ(idle.unfocused_mode, engine::UpdateMode::reactive_low_power(60.0));
    // Until the first screen: device events wake the focused loop too.
    const auto first = startup_update_settings();
    EXPECT_EQ(first.focused_mode, engine::UpdateMode::reactive(16'666'668e-9));
    EXPECT_EQ(first.unfocused_mode, engine::UpdateMode::reactive_low_power(1.0));
}

// Game 1 is both playable and steady, so it gets the fast setting on the game screen but not on
// the picker or the sign-in screen: the screen counts as well as the game.
TEST(Pacing, reset_update_mode_on_each_screen) {
    struct Case {
        Screen screen;
        uint8_t game;
        bool steady;
    };
    const Case cases[] = {{Screen::Game, 1, true},
                          {Screen::Game, 0, false},
                          {Screen::Game, 2, false},
                          {Screen::Picker, 1, false},
                          {Screen::SignIn, 1, false}};
    for (const auto& c : cases) {
        engine::App app;
        // The state is put in directly and the system is run from Update, so no screen transition
        // is needed.
        app.insert_resource(engine::State<Screen>{c.screen});
        app.insert_resource(CurrentGame{c.game});
        // 2 is listed steady but has no screen: its not-yet screen sleeps.
        app.insert_resource(Playable{{{0, 1, 3, 4, 5}}});
        app.insert_resource(SteadyFrames{{{1, 2}}});
        // Starts from settings that equal neither expected result, so a reset that did nothing
        // would fail in each case.
        app.insert_resource(startup_update_settings());
        app.add_systems(engine::Update, engine::system("reset_update_mode", reset_update_mode));
        app.update();
        EXPECT_EQ(app.world().resource<engine::UpdateSettings>(), screen_update_settings(c.steady))
            << int(c.screen) << " " << int(c.game);
    }
}
