// Blockdrop input by road: the keys, the mouse (polled) and touches (observers and
// intents), on fixture boards in the program's app.
#include "screen_fixture.hpp"

using namespace bdt;

namespace {

const std::vector<std::string> EMPTY(7, "........");

uint32_t filled(const rules::Board& b) {
    return rules::filled_cell_count(b);
}

// The step belongs to the move: the mouse is polled, so a position replaced before the next frame
// would go unseen.
void mouse_to(Screen& s, engine::Vec2 at) {
    s.harness->mouse_move(at);
    s.step();
}
// Press and release fall in separate frames, so that polling sees the button both down and up.
void mouse_click(Screen& s) {
    s.harness->mouse_down(engine::MouseButton::Left);
    s.step();
    s.harness->mouse_up(engine::MouseButton::Left);
    s.step();
}

}  // namespace

TEST(BlockdropKeys, escape_closes_the_confirm_row_then_puts_back_then_leaves) {
    Screen s(430, 880, 1.0, game_of(EMPTY, {"dot", "dot", "dot"}));
    s.enter();
    s.press(KeyCode::Digit1);
    ASSERT_TRUE(s.play().held);
    // Set directly, so that the confirm row is up while a shape is held. Each Escape must then
    // undo one layer and leave the next alone.
    s.play().confirm_restart = true;
    s.press(KeyCode::Escape);
    EXPECT_FALSE(s.play().confirm_restart);
    EXPECT_TRUE(s.play().held);
    s.press(KeyCode::Escape);
    EXPECT_FALSE(s.play().held);
    // The ghost's entity has to go together with the held shape, not just be hidden.
    EXPECT_EQ(s.world().query<const bd::GhostRoot>().count(), 0u);
    EXPECT_EQ(s.screen(), vorrel_games::Screen::Game);
    s.press(KeyCode::Escape);
    EXPECT_EQ(s.screen(), vorrel_games::Screen::Picker);
}

TEST(BlockdropKeys, guards_keep_the_keys_off_the_board) {
    // With a panel up, Enter and Space belong to its focused button.
    struct Case {
        const char* name;
        void (*set)(bd::Play&);
        std::vector<KeyCode> keys;
    };
    const Case cases[] = {
        {"no-room offer",
         [](bd::Play& p) { p.over = bd::OVER_NO_ROOM; },
         {KeyCode::Digit1, KeyCode::Numpad2, KeyCode::ArrowDown}},
        {"stuck",
         [](bd::Play& p) { p.game.stuck = true; },
         {KeyCode::Digit1, KeyCode::ArrowDown, KeyCode::Enter, KeyCode::Space}},
        {"confirm row",
         [](bd::Play& p) { p.confirm_restart = true; },
         {KeyCode::Digit3, KeyCode::Numpad1, KeyCode::ArrowDown}},
    };
    // A new screen for each case keeps the state set by one from reaching the next. The state is
    // set after entering, once the play exists.
    for (const Case& c : cases) {
        Screen s(430, 880, 1.0, game_of(EMPTY, {"dot", "dot", "dot"}));
        s.enter();
        c.set(s.play());
        for (KeyCode k : c.keys) s.press(k);
        EXPECT_FALSE(s.play().held) << c.name;
        EXPECT_EQ(s.play().game.placed, 0u) << c.name;
    }
}

TEST(BlockdropKeys, a_shown_focus_outline_owns_enter_but_not_the_arrows) {
    Screen s(430, 880, 1.0, game_of(EMPTY, {"dot", "dot", "dot"}));
    s.enter();
    s.press(KeyCode::Digit1);
    ASSERT_TRUE(s.play().held);
    s.press(KeyCode::Tab);  // the back button takes the focus, outline shown
    ASSERT_TRUE(s.world().resource<vorrel_games::KeyFocus>().shown);
    s.press(KeyCode::ArrowRight);
    // The dot starts at {3, 3} on the empty board, so one step right gives column 4 although the
    // outline is shown.
    EXPECT_EQ(s.play().held->cursor, (bd::RowCol{3, 4}));
    s.press(KeyCode::Tab);
    ASSERT_TRUE(s.world().resource<vorrel_games::KeyFocus>().shown);
    // Only pressed, not released, so the count is read while the key is still down.
    s.harness->key_down(KeyCode::Enter);
    s.step();
    // The focused button took Enter; the shape was not placed.
    EXPECT_EQ(s.play().game.placed, 0u);
    s.harness->key_up(KeyCode::Enter);
    s.step();
}

TEST(BlockdropKeys, placing_picks_up_the_next_shape) {
    struct Case {
        const char* name;
        std::vector<std::string> board;
        std::vector<std::string> tray;
        KeyCode first;
        bd::RowCol placed_at;
        std::optional<uint32_t> next_slot;
    };
    // Every third cell empty: no line is one cell short and no 3 × 3 area is free.
    std::vector<std::string> sparse(7, std::string(8, '#'));
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 8; ++c) {
            if ((r + c) % 3 == 0) sparse[static_cast<size_t>(r)][static_cast<size_t>(c)] = '.';
        }
    }
    // In the first case, the arrow picks up slot 0, and placing it moves on to slot 1. In the
    // second, the only shape is placed, so a new tray is dealt and slot 0 is next. In the third,
    // the dot fills the gap at {3, 3}, and neither 3 by 3 square fits after it. The cells agree
    // with a centred start, halves rounded down: (7 - 1) / 2 = 3 for the dot's row, (7 - 2) / 2 =
    // 2 for the square's.
    const Case cases[] = {
        {"next slot", EMPTY, {"dot", "two-h", "dot"}, KeyCode::ArrowDown, {3, 3}, 1u},
        {"new tray", EMPTY, {"", "", "square-2"}, KeyCode::Digit3, {2, 3}, 0u},
        {"stuck", sparse, {"dot", "square-3", "square-3"}, KeyCode::Digit1, {3, 3}, std::nullopt},
    };
    for (const Case& c : cases) {
        Screen s(430, 880, 1.0, game_of(c.board, c.tray));
        s.enter();
        s.press(c.first);
        ASSERT_TRUE(s.play().held) << c.name;
        const uint32_t before = filled(s.play().game.board);
        s.press(KeyCode::Enter);
        const bd::Play& p = s.play();
        EXPECT_EQ(p.game.placed, 1u) << c.name;
        // The board is stored row by row with 8 cells to a row, so {3, 3} is index 27.
        EXPECT_NE(p.game.board[static_cast<size_t>(c.placed_at.row * 8 + c.placed_at.col)], 0)
            << c.name;
        // A cleared line would take cells away; a higher count shows that the shape was added and
        // stayed.
        EXPECT_GT(filled(p.game.board), before) << c.name;
        if (c.next_slot) {
            ASSERT_TRUE(p.held) << c.name;
            EXPECT_EQ(p.held->slot, *c.next_slot) << c.name;
            EXPECT_TRUE(p.held->cursor) << c.name;
        } else {
            EXPECT_TRUE(p.game.stuck) << c.name;
            EXPECT_FALSE(p.held) << c.name;
        }
    }
}

TEST(BlockdropKeys, a_key_held_misfit_shows_a_red_outline_and_enter_does_nothing) {
    std::vector<std::string> board = EMPTY;
    board[3] = "...#....";
    Screen s(430, 880, 1.0, game_of(board, {"dot", "dot", "dot"}));
    s.enter();
    // Makes the picked-up dot start on the one filled cell, where it cannot fit.
    s.play().last_cursor = bd::RowCol{3, 3};
    s.press(KeyCode::Digit1);
    ASSERT_TRUE(s.play().held);
    const engine::Entity ghost = s.play().held->ghost;
    EXPECT_EQ(s.world().get<engine::Outline>(ghost)->color, engine::Color::srgb_u8(255, 107, 107));
    s.press(KeyCode::Enter);
    EXPECT_EQ(s.play().game.placed, 0u);
    // Moves to {3, 2}, which is empty. The same ghost entity is checked again: its outline turns
    // transparent and is not removed.
    s.press(KeyCode::ArrowLeft);
    EXPECT_EQ(s.world().get<engine::Outline>(ghost)->color, engine::TRANSPARENT);
}

TEST(BlockdropMouse, a_click_carries_and_a_move_past_five_pixels_drags) {
    struct Case {
        engine::Vec2 moved;  // 5.0 px, then sqrt(26) = 5.1 px (whole pixels at scale 1)
        bool carried;
    };
    for (const Case& c : {Case{{3, 4}, true}, Case{{1, 5}, false}}) {
        Screen s(430, 880, 1.0, game_of(EMPTY, {"dot", "dot", "dot"}));
        s.enter();
        const engine::Vec2 at = s.centre(s.slot(0));
        mouse_to(s, at);
        s.harness->mouse_down(engine::MouseButton::Left);
        s.step();
        ASSERT_TRUE(s.play().held);
        mouse_to(s, at + c.moved);
        s.harness->mouse_up(engine::MouseButton::Left);
        s.step();
        // After the short move, the release leaves the shape in hand. After the longer one, it
        // ends a drag over the tray, which puts the shape back. Neither places anything.
        EXPECT_EQ(s.play().held.has_value(), c.carried) << c.moved.x;
        if (c.carried) {
            EXPECT_EQ(s.play().held->drag, bd::DRAG_CARRYING);
        }
        EXPECT_EQ(s.play().game.placed, 0u);
    }
}

TEST(BlockdropMouse, carry_table) {
    struct Case {
        const char* name;
        int target;  // 0..2 a slot, -1 a board cell, -2 off both
        bool placed;
        std::optional<uint32_t> held_after;
    };
    // A placement by mouse leaves the hand empty, unlike one by keys, which picks up the next
    // shape.
    const Case cases[] = {
        {"board drops", -1, true, std::nullopt},
        {"off puts back", -2, false, std::nullopt},
        {"own slot puts back", 0, false, std::nullopt},
        {"other slot takes it", 2, false, 2u},
    };
    for (const Case& c : cases) {
        Screen s(430, 880, 1.0, game_of(EMPTY, {"dot", "two-h", "dot"}));
        s.enter();
        // The first click, on slot 0, lifts its dot and starts the carrying; the second, at the
        // target, decides what becomes of it.
        mouse_to(s, s.centre(s.slot(0)));
        mouse_click(s);
        ASSERT_TRUE(s.play().held) << c.name;
        ASSERT_EQ(s.play().held->drag, bd::DRAG_CARRYING) << c.name;
        engine::Vec2 to;
        if (c.target >= 0) {
            to = s.centre(s.slot(static_cast<uint32_t>(c.target)));
        } else if (c.target == -1) {
            to = s.cell_centre(4, 2);
        } else {
            to = {215, 40 + 860};  // below the tray, beside nothing
            to = {5, 5};
        }
        mouse_to(s, to);
        mouse_click(s);
        EXPECT_EQ(s.play().game.placed, c.placed ? 1u : 0u) << c.name;
        if (c.placed) {
            EXPECT_NE(s.play().game.board[4 * 8 + 2], 0) << c.name;
        }
        // An ASSERT, because the slot check below reads the held shape and needs one to be there.
        ASSERT_EQ(s.play().held.has_value(), c.held_after.has_value()) << c.name;
        if (c.held_after) {
            EXPECT_EQ(s.play().held->slot, *c.held_after) << c.name;
        }
    }
}

TEST(BlockdropMouse, a_press_on_a_slot_replaces_a_key_held_shape_but_not_a_touch_held_one) {
    Screen s(430, 880, 1.0, game_of(EMPTY, {"dot", "two-h", "dot"}));
    s.enter();
    s.press(KeyCode::Digit1);
    mouse_to(s, s.centre(s.slot(1)));
    // The press alone must swap the shapes; the check comes before the button is released.
    s.harness->mouse_down(engine::MouseButton::Left);
    s.step();
    ASSERT_TRUE(s.play().held);
    EXPECT_EQ(s.play().held->slot, 1u);
    s.harness->mouse_up(engine::MouseButton::Left);
    s.step();
    // The release without a move left the shape carried, so it is put back here and the touch
    // starts with an empty hand.
    s.press(KeyCode::Escape);

    // The finger stays down during the whole mouse click below, so the touch still owns the shape
    // when the click arrives.
    s.harness->touch_down(1, s.centre(s.slot(0)));
    s.step();
    ASSERT_TRUE(s.play().held);
    mouse_to(s, s.centre(s.slot(2)));
    mouse_click(s);
    EXPECT_EQ(s.play().held->slot, 0u);
    s.harness->touch_up(1, s.centre(s.slot(0)));
    s.step();
}

TEST(BlockdropMouse, at_scale_factor_two_a_carried_dot_lands_on_the_clicked_cell) {
    // At this scale a logical pixel is two physical ones, so mixing the two units anywhere between
    // pointer and board would land the dot on another cell.
    Screen s(430, 880, 2.0, game_of(EMPTY, {"dot", "dot", "dot"}));
    s.enter();
    mouse_to(s, s.centre(s.slot(0)));
    mouse_click(s);
    mouse_to(s, s.cell_centre(5, 6));
    mouse_click(s);
    EXPECT_EQ(s.play().game.placed, 1u);
    EXPECT_NE(s.play().game.board[5 * 8 + 6], 0);
}

TEST(BlockdropTouch, a_tap_lifts_and_puts_back_also_with_jitter) {
    for (float jitter : {0.0f, 3.0f}) {
        Screen s(430, 880, 1.0, game_of(EMPTY, {"dot", "dot", "dot"}));
        s.enter();
        // Near the slot's top the lifted dot hangs over the bottom row, where it fits.
        const engine::Entity slot = s.slot(1);
        // Six pixels below the slot's top edge: the centre, less half the height, plus 6.
        const engine::Vec2 at{s.centre(slot).x, s.centre(slot).y - s.logical_size(slot).y / 2 + 6};
        s.harness->touch_down(4, at);
        s.step();
        ASSERT_TRUE(s.play().held);
        EXPECT_GT(s.play().held->lift, 0.0f);
        for (int i = 1; i <= 4; ++i) {
            // With a jitter of 3, x swings between 3 and 0 while y stays 3 lower, so the finger is
            // at most about 4.2 px from its start and must still count as tapping.
            s.harness->touch_move(4, {at.x + jitter * static_cast<float>(i % 2), at.y + jitter});
            s.step();
        }
        // The dot has to hang over a spot that takes it, as only then would a tap mistaken for a
        // drag place it. Without this, the checks below would pass for the wrong reason.
        ASSERT_TRUE(s.play().held->spot) << "the fixture must hang the dot over the board";
        s.harness->touch_up(4, {at.x + jitter, at.y});
        s.step(2);
        EXPECT_FALSE(s.play().held) << jitter;
        EXPECT_EQ(s.play().game.placed, 0u) << jitter;
        EXPECT_EQ(filled(s.play().game.board), 0u) << jitter;
    }
}

TEST(BlockdropTouch, a_drag_places_at_the_ghosts_spot_and_the_mouse_queues_nothing) {
    Screen s(430, 880, 1.0, game_of(EMPTY, {"dot", "square-2", "dot"}));
    s.enter();
    const engine::Vec2 from = s.centre(s.slot(1));
    const engine::Vec2 to = s.cell_centre(5, 3);
    s.harness->touch_down(7, from);
    s.step();
    // Moves in six even steps, a frame each, so the drag is followed on its way and does not jump
    // to its end.
    for (int i = 1; i <= 6; ++i) {
        const float t = static_cast<float>(i) / 6.0f;
        s.harness->touch_move(7, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        s.step();
    }
    ASSERT_TRUE(s.play().held);
    ASSERT_TRUE(s.play().held->spot);
    // Copied before the release, which ends the hold. The shape is lifted off the finger, so its
    // spot need not be the cell the finger is on; the ghost's spot is what counts.
    const bd::RowCol spot = *s.play().held->spot;
    s.harness->touch_up(7, to);
    s.step();
    EXPECT_EQ(s.play().game.placed, 1u);
    EXPECT_NE(s.play().game.board[static_cast<size_t>(spot.row * 8 + spot.col)], 0);

    // The mouse on a slot queues no intent (it is polled instead).
    mouse_to(s, s.centre(s.slot(0)));
    s.harness->mouse_down(engine::MouseButton::Left);
    s.harness->app().update();
    EXPECT_TRUE(s.world().resource<bd::Intents>().queue.empty());
    s.harness->mouse_up(engine::MouseButton::Left);
    s.step();
}

TEST(BlockdropMouse, a_drag_from_the_tray_places_under_the_pointer) {
    Screen s(430, 880, 1.0, game_of(EMPTY, {"dot", "dot", "dot"}));
    s.enter();
    const engine::Vec2 from = s.centre(s.slot(2));
    const engine::Vec2 to = s.cell_centre(2, 5);
    mouse_to(s, from);
    s.harness->mouse_down(engine::MouseButton::Left);
    s.step();
    // The steps take the pressed pointer well past five pixels, which turns the press into a drag,
    // so the release places the shape and no second click is needed.
    for (int i = 1; i <= 5; ++i) {
        const float t = static_cast<float>(i) / 5.0f;
        mouse_to(s, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    ASSERT_TRUE(s.play().held);
    EXPECT_EQ(s.play().held->drag, bd::DRAG_DRAGGING);
    s.harness->mouse_up(engine::MouseButton::Left);
    s.step();
    EXPECT_FALSE(s.play().held);
    EXPECT_EQ(s.play().game.placed, 1u);
    // Index 2 * 8 + 5 = 21 is the very cell the pointer was released on.
    EXPECT_EQ(s.play().game.board[2 * 8 + 5], 3);
}
