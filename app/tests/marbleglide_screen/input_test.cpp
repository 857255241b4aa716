// Keys, leaving the program, the end of a press and the frame pacing.
#include "games/marbleglide/input.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace vorrel_games::games::marbleglide;
using engine::KeyCode;
using P = MarblePhase;

namespace {

// Drives the input functions directly with made-up keys, window events and times, then checks the
// intents they push and the flags they leave on Mg. Each KeyCase is one frame of keyboard state
// together with the expected key_down and intents. The later tests cover pausing when the program
// loses the player, when a pointer press ends, and how long the screen must keep drawing. Nothing
// here applies an intent, so a pushed Start or Pause leaves the phase as it was.
struct KeyCase {
    P phase;
    std::vector<KeyCode> held;
    std::vector<KeyCode> pressed;
    bool outline = false;
    bool untouched = false;
    bool key_down = false;
    std::vector<IntentKind> pushed;
};

}  // namespace

TEST(MarbleKeys, keys_press_start_pause_and_leave_by_phase) {
    using K = IntentKind;
    // While rolling, a held key counts as the press, except for arrows, Shift, Tab or anything
    // held together with Super. In Ready a key must be newly pressed, and it then both starts the
    // run and sets key_down. Escape closes the shop in Shop, but asks to go back in Rolling and
    // NightFell.
    const KeyCase cases[] = {
        {P::Rolling, {KeyCode::Space}, {}, false, false, true, {}},
        {P::Rolling, {KeyCode::Space}, {}, true, false, false, {}},  // the outline has Space
        {P::Rolling, {KeyCode::KeyA}, {}, true, false, true, {}},
        {P::Rolling, {KeyCode::ArrowLeft, KeyCode::ShiftLeft, KeyCode::Tab}, {}, false, false, false, {}},
        {P::Rolling, {KeyCode::Unidentified}, {}, false, false, true, {}},
        {P::Rolling, {KeyCode::SuperLeft, KeyCode::KeyA}, {}, false, false, false, {}},
        {P::Rolling, {KeyCode::SuperLeft, KeyCode::KeyP}, {KeyCode::KeyP}, false, false, false, {K::Pause}},
        {P::Paused, {KeyCode::KeyP}, {KeyCode::KeyP}, false, false, false, {K::KeepRolling}},
        {P::Paused, {KeyCode::KeyA}, {KeyCode::KeyA}, false, false, false, {}},
        {P::Ready, {KeyCode::KeyA}, {KeyCode::KeyA}, false, false, true, {K::Start}},
        {P::Ready, {KeyCode::Tab}, {KeyCode::Tab}, false, false, false, {}},
        {P::Ready, {KeyCode::SuperRight, KeyCode::KeyA}, {KeyCode::KeyA}, false, false, false, {}},
        {P::Ready, {KeyCode::Enter}, {KeyCode::Enter}, true, false, false, {}},  // the button's
        {P::Ready, {KeyCode::Space}, {KeyCode::Space}, true, false, false, {}},
        // A lone Space the focus rules ignore on an untouched auto-focused button.
        {P::Ready, {KeyCode::Space}, {KeyCode::Space}, true, true, true, {K::Start}},
        {P::Ready, {KeyCode::Enter}, {KeyCode::Enter}, true, true, false, {}},
        {P::Shop, {KeyCode::KeyA}, {KeyCode::KeyA}, false, false, false, {}},
        {P::Shop, {}, {KeyCode::Escape}, false, false, false, {K::CloseShop}},
        {P::Rolling, {KeyCode::Space}, {KeyCode::Escape}, false, false, true, {K::Back}},
        {P::NightFell, {}, {KeyCode::Escape}, false, false, false, {K::Back}},
    };
    int i = 0;
    for (const KeyCase& c : cases) {
        Mg mg;
        mg.phase = c.phase;
        // The row that presses Escape while rolling begins with a press already under way. The
        // empty check has to come before pressed[0] is read.
        mg.key_down = c.phase == P::Rolling && !c.pressed.empty() && c.pressed[0] == KeyCode::Escape;
        std::vector<MarbleIntent> out;
        read_keyboard(mg, {c.held, c.pressed, c.outline, c.untouched}, out);
        std::vector<IntentKind> kinds;
        // Only the kinds are compared, so a change to an intent's other fields would go unnoticed
        // here.
        for (const auto& m : out) kinds.push_back(m.kind);
        EXPECT_EQ(kinds, c.pushed) << "case " << i;
        EXPECT_EQ(mg.key_down, c.key_down) << "case " << i;
        ++i;
    }
}

TEST(MarbleKeys, leaving_pauses_a_rolling_run_once_and_coming_back_does_not_resume) {
    using engine::AppLifecycle;
    const engine::WindowFocused lost{engine::Entity::placeholder(), false};
    const engine::WindowFocused gained{engine::Entity::placeholder(), true};
    const engine::WindowOccluded hidden{engine::Entity::placeholder(), true};
    EXPECT_TRUE(leaves_the_program({}, std::vector{lost}, {}));
    EXPECT_TRUE(leaves_the_program({}, {}, std::vector{hidden}));
    EXPECT_TRUE(leaves_the_program(std::vector{AppLifecycle::WillSuspend}, {}, {}));
    EXPECT_TRUE(leaves_the_program(std::vector{AppLifecycle::Suspended}, {}, {}));
    // Gaining focus, resuming, running and idling do not count as leaving, so none of them may
    // pause a run.
    EXPECT_FALSE(leaves_the_program(
        std::vector{AppLifecycle::WillResume, AppLifecycle::Running, AppLifecycle::Idle},
        std::vector{gained}, {}));

    Mg mg;
    mg.phase = P::Rolling;
    mg.pointer_down = true;
    EXPECT_TRUE(pause_when_left(mg, true));
    EXPECT_EQ(mg.phase, P::Paused);
    // The hold is dropped along with the pause, so a finger or button held at that moment does not
    // stay recorded as down.
    EXPECT_FALSE(mg.pointer_down);
    // The second call finds the run already paused and reports false, so a caller can tell a new
    // pause from a repeated one.
    EXPECT_FALSE(pause_when_left(mg, true));
    EXPECT_EQ(mg.phase, P::Paused);
}

TEST(MarbleKeys, a_press_lasts_while_the_button_or_any_touch_is_down) {
    Mg mg;
    mg.pointer_down = true;
    // One source still being down is enough to keep the press. It ends only when both flags are
    // false.
    end_pointer_press(mg, false, true);
    EXPECT_TRUE(mg.pointer_down);
    end_pointer_press(mg, true, false);
    EXPECT_TRUE(mg.pointer_down);
    end_pointer_press(mg, false, false);
    EXPECT_FALSE(mg.pointer_down);
}

TEST(MarblePacing, frames_follow_the_phase_and_what_still_moves) {
    // Rolling asks for the same wait with and without focus.
    EXPECT_EQ(marble_update_settings(P::Rolling).focused_mode,
              engine::UpdateMode::reactive_low_power(ROLLING_WAIT_SECS));
    EXPECT_EQ(marble_update_settings(P::Rolling).unfocused_mode,
              engine::UpdateMode::reactive_low_power(ROLLING_WAIT_SECS));
    EXPECT_EQ(marble_update_settings(P::Paused).focused_mode,
              engine::UpdateMode::reactive_low_power(5.0));
    EXPECT_EQ(marble_update_settings(P::Ready).unfocused_mode,
              engine::UpdateMode::reactive_low_power(60.0));

    Mg mg;
    mg.camera_placed = true;
    EXPECT_FALSE(needs_redraw(mg, 100.0f));
    mg.camera_placed = false;
    // A camera not yet placed needs another frame even when nothing else is moving.
    EXPECT_TRUE(needs_redraw(mg, 100.0f));
    mg.camera_placed = true;
    mg.bought = 0;
    mg.bought_at = 10.0f;
    // The flash set at 10.0 still needs frames at 11.5 but not at 11.7, so drawing can rest once
    // it is over.
    EXPECT_TRUE(needs_redraw(mg, 11.5f));
    EXPECT_FALSE(needs_redraw(mg, 11.7f));
    mg.shop_note = ShopNote{"x", 10.0f};
    EXPECT_TRUE(needs_redraw(mg, 13.9f));
    // This is the same instant at which hud_text stops returning the note, so no frames are spent
    // on an empty line.
    EXPECT_FALSE(needs_redraw(mg, 14.0f));
    mg.card = Card{"c", {}, 0.0f};
    // A card asks for frames whatever the clock says, because it carries its own age instead of a
    // start time.
    EXPECT_TRUE(needs_redraw(mg, 100.0f));
}
