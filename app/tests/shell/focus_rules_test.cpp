/*
 * Checks the keyboard focus rules as plain functions, with no app or window. A test hands navigate
 * a list of entries, the present focus state, the keys of one frame and a context, and gets back
 * the next state plus the id to activate, if there is one. Nothing is remembered between calls, so
 * multi-step cases feed the returned state into the next call.
 */
#include "vorrel_games/desktop/focus_rules.hpp"

#include <gtest/gtest.h>

using namespace vorrel_games::desktop;

namespace {

// Six picker tiles in a 2-column grid, ids 10..15 for games 0..5.
std::vector<FocusEntry> picker_tiles() {
    std::vector<FocusEntry> e;
    for (uint8_t g = 0; g < 6; ++g) {
        // Even games sit at x 100 and odd ones at x 300; the integer division g / 2 gives rows at
        // y 200, 350 and 500. Game 5 becomes id 15 at (300, 500).
        e.push_back({10u + g, g % 2 == 0 ? 100.f : 300.f, 200.f + 150.f * (g / 2), g});
    }
    return e;
}

FocusContext picker(uint8_t game = 0, float now = 10) {
    return {true, game, false, now};
}
FocusContext game_screen(float now = 10) {
    return {false, 0, false, now};
}

FocusState shown_on(uint64_t id) {
    FocusState s;
    s.entity = id;
    s.shown = true;
    return s;
}

}  // namespace

// With nothing focused, the first key merely shows where the focus is: Down does not go on to the
// row below and Enter does not start the game. Game 3 is current, so the outline lands on id 13.
TEST(FocusRules, first_key_on_the_picker_lands_on_the_current_game_tile) {
    FocusKeys tab;
    tab.tab = true;
    FocusKeys enter;
    enter.enter = true;
    FocusKeys down;
    down.down = true;
    for (const FocusKeys& k : {tab, enter, down}) {
        const auto out = navigate(picker_tiles(), FocusState{}, k, picker(3));
        EXPECT_EQ(out.state.entity, 13u);
        EXPECT_TRUE(out.state.shown);
        EXPECT_FALSE(out.activate);
    }
    // A second Enter activates.
    const auto again = navigate(picker_tiles(), shown_on(13), enter, picker(3));
    EXPECT_EQ(again.activate, 13u);
}

TEST(FocusRules, tab_wraps_both_ways_and_reshows_where_it_was) {
    FocusKeys tab;
    tab.tab = true;
    EXPECT_EQ(navigate(picker_tiles(), shown_on(15), tab, picker()).state.entity, 10u);
    FocusKeys back = tab;
    back.shift_held = true;
    EXPECT_EQ(navigate(picker_tiles(), shown_on(10), back, picker()).state.entity, 15u);
    // The place is kept while the outline is hidden. Tab then shows 12 again instead of moving on
    // to 13.
    FocusState hidden = shown_on(12);
    hidden.shown = false;
    const auto out = navigate(picker_tiles(), hidden, tab, picker());
    EXPECT_EQ(out.state.entity, 12u);
    EXPECT_TRUE(out.state.shown);
    // Off the picker with nothing focused: first forwards, last backwards.
    EXPECT_EQ(navigate(picker_tiles(), FocusState{}, back, game_screen()).state.entity, 15u);
}

// The y centres 10.4 and 10.6 round to rows 10 and 11. Row 10 holds 4 (x 5.5) and 2 (x 20), row 11
// holds 3 (x 10) and 1 (x 50), which gives 4, 2, 3, 1.
TEST(FocusRules, reading_order_rounds_centres) {
    std::vector<FocusEntry> e = {
        {1, 50, 10.6f, {}}, {2, 20, 10.4f, {}}, {3, 10, 10.6f, {}}, {4, 5.5f, 10.4f, {}}};
    sort_reading_order(e);
    std::vector<uint64_t> ids;
    for (auto& x : e) ids.push_back(x.id);
    EXPECT_EQ(ids, (std::vector<uint64_t>{4, 2, 3, 1}));
}

TEST(FocusRules, arrows_prefer_straight_lines_and_stay_without_a_target) {
    std::vector<FocusEntry> e = {{1, 0, 0, {}}, {2, 0, 100, {}}, {3, 40, 60, {}}};
    sort_reading_order(e);
    // The result is an index into the sorted list, not an id. Sideways distance counts double, so
    // id 3 scores 140 and loses to id 2 straight below.
    EXPECT_EQ(e[arrow_target(e, 0, 0, 1)].id, 2u);  // 100 beats 60 + 2*40
    std::vector<FocusEntry> row = {{1, 0, 0, {}}, {2, 0.5f, 0, {}}};
    // Getting the starting index back means the focus stays.
    EXPECT_EQ(arrow_target(row, 0, 1, 0), 0u);  // nothing more than 1 px to the right
}

TEST(FocusRules, game_screen_arrows_and_letters_hide_the_outline_but_shift_does_not) {
    FocusKeys left;
    left.left = true;
    // Set along with the arrow, as for a real key press. On a game screen this hides the outline
    // but keeps the entity, so a later Tab can return to it.
    left.other_key = true;
    auto out = navigate(picker_tiles(), shown_on(11), left, game_screen());
    EXPECT_FALSE(out.state.shown);
    EXPECT_EQ(out.state.entity, 11u);

    FocusKeys shift;  // Shift alone sets no other key
    EXPECT_TRUE(navigate(picker_tiles(), shown_on(11), shift, game_screen()).state.shown);

    // With ArrowsMoveFocus the arrows move the focus on any screen.
    FocusContext ctx = game_screen();
    ctx.arrows_move_focus = true;
    // The same keys now move from 11 at x 300 to 10 at x 100 in the same row, although other_key
    // is still set.
    EXPECT_EQ(navigate(picker_tiles(), shown_on(11), left, ctx).state.entity, 10u);
}

TEST(FocusRules, panel_focus_waits_before_enter_and_space_needs_a_move) {
    // Focus is taken at 5.0 s. Enter is ignored 0.3 s later and accepted at 0.5 s, so a key press
    // meant for the game does not answer a panel that has just opened. Space stays blocked even
    // after 4 s, since it waits for a move and not for time.
    const FocusState taken = auto_focus_taken(FocusState{}, 11, 5.0f);
    EXPECT_TRUE(taken.from_panel && taken.panel_untouched && taken.shown);
    FocusKeys enter;
    enter.enter = true;
    enter.other_key = true;
    FocusKeys space;
    space.space = true;
    space.other_key = true;
    EXPECT_FALSE(navigate(picker_tiles(), taken, enter, game_screen(5.3f)).activate);
    EXPECT_EQ(navigate(picker_tiles(), taken, enter, game_screen(5.5f)).activate, 11u);
    EXPECT_FALSE(navigate(picker_tiles(), taken, space, game_screen(9.0f)).activate);

    // From a panel the arrows move the focus, and then Space works.
    FocusKeys right;
    right.right = true;
    // There is nothing to the right of 11, so the focus stays, yet the attempt alone clears
    // panel_untouched. That flag is what held Space back.
    const auto moved = navigate(picker_tiles(), taken, right, game_screen(9.0f));
    EXPECT_EQ(moved.state.entity, 11u);  // 11 is in the right column already
    EXPECT_FALSE(moved.state.panel_untouched);
    EXPECT_EQ(navigate(picker_tiles(), moved.state, space, game_screen(9.1f)).activate, 11u);
}

TEST(FocusRules, empty_list_changes_nothing) {
    FocusKeys tab;
    tab.tab = true;
    // Id 3 is in no list here. Even so the state comes back equal, neither cleared nor hidden.
    const FocusState s = shown_on(3);
    EXPECT_EQ(navigate({}, s, tab, picker()).state, s);
}
