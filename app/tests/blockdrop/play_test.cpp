// The Blockdrop play loop: what a placement starts (popups, words, shake, count-up,
// deal-in, the no-room timers), the panel buttons, and recording a game over once.
#include "engine/app/log.hpp"
#include "screen_fixture.hpp"

using namespace bdt;

namespace {

const std::vector<std::string> EMPTY(7, "........");

void queue(Screen& s, bd::Intent intent) {
    s.world().resource_mut<bd::Intents>().queue.push_back(intent);
}
void button(Screen& s, bd::BlockdropAction a) {
    queue(s, bd::intent::Button{a});
    s.step();
}
// Places by keys: picks `slot` and moves its cursor to (row, col).
void place(Screen& s, uint32_t slot, bd::RowCol at) {
    s.play().last_cursor = at;
    s.press(static_cast<KeyCode>(static_cast<int>(KeyCode::Digit1) + static_cast<int>(slot)));
    ASSERT_TRUE(s.play().held);
    ASSERT_EQ(s.play().held->cursor, at);
    s.press(KeyCode::Enter);
}
size_t popups(Screen& s) {
    return s.world().query<const bd::Popup>().count();
}
// The popup lines' sizes in order, for the newest popup.
std::vector<float> newest_popup_sizes(Screen& s) {
    std::optional<engine::Entity> newest;
    float start = -1;
    for (auto [e, p] : s.world().query<engine::Entity, const bd::Popup>()) {
        if (p->start >= start) {
            start = p->start;
            newest = e;
        }
    }
    std::vector<float> sizes;
    if (!newest) return sizes;
    for (engine::Entity line : *s.world().get<engine::Children>(*newest)) {
        sizes.push_back(s.world().get<engine::TextFont>(line)->font_size);
    }
    return sizes;
}

// Every third cell empty: no line is one short and no 3 × 3 area is free.
std::vector<std::string> sparse_board() {
    std::vector<std::string> b(7, std::string(8, '#'));
    for (size_t r = 0; r < 7; ++r) {
        for (size_t c = 0; c < 8; ++c) {
            if ((r + c) % 3 == 0) b[r][c] = '.';
        }
    }
    return b;
}

}  // namespace

TEST(BlockdropPlay, placements_table) {
    struct Case {
        const char* name;
        std::vector<std::string> board;
        std::vector<std::string> tray;
        bd::RowCol at;
        size_t popups;
        std::vector<float> sizes;
        std::vector<uint8_t> words;
        bool shake;
    };
    std::vector<std::string> two_rows = EMPTY;
    two_rows[5] = "##.#####";
    two_rows[6] = "##.#####";
    two_rows[0][0] = '#';
    std::vector<std::string> cross = EMPTY;
    cross[3] = "####.###";
    for (size_t r = 0; r < 7; ++r) {
        if (r != 3) cross[r][4] = '#';
    }
    cross[0][0] = '#';  // something stays, so the board is not cleared
    const Case cases[] = {
        {"no clear", EMPTY, {"dot", "dot", "dot"}, {3, 3}, 0, {}, {}, false},
        {"two lines", two_rows, {"two-v", "dot", "dot"}, {5, 2}, 1, {42, 22}, {}, true},
        {"cross", cross, {"dot", "dot", "dot"}, {3, 4}, 1, {42, 22}, {bd::WORD_CROSS}, true},
    };
    for (const Case& c : cases) {
        Screen s(430, 880, 1.0, game_of(c.board, c.tray));
        s.enter();
        place(s, 0, c.at);
        const bd::Play& p = s.play();
        EXPECT_EQ(p.game.placed, 1u) << c.name;
        EXPECT_EQ(popups(s), c.popups) << c.name;
        if (c.popups > 0) {
            EXPECT_EQ(newest_popup_sizes(s), c.sizes) << c.name;
        }
        ASSERT_EQ(p.words.size(), c.words.size()) << c.name;
        for (size_t i = 0; i < c.words.size(); ++i) EXPECT_EQ(p.words[i].kind, c.words[i]);
        EXPECT_EQ(p.shake.has_value(), c.shake) << c.name;
        if (c.popups == 0) {
            EXPECT_EQ(p.shown_score, static_cast<float>(p.game.score)) << c.name;
        }
        if (c.popups > 0) {
            ASSERT_TRUE(p.roll) << c.name;
            EXPECT_FLOAT_EQ(p.roll->duration,
                            std::min((p.roll->to - p.roll->from) * 0.004f + 0.25f, 0.7f));
        }
    }
}

TEST(BlockdropPlay, three_words_queue_one_and_a_quarter_seconds_apart) {
    // One dot clears row 3 and column 4 together, empties the board and ends a planned
    // tray: cross, perfect and cleared at once.
    std::vector<std::string> board = EMPTY;
    board[3] = "####.###";
    for (size_t r = 0; r < 7; ++r) {
        if (r != 3) board[r][4] = '#';
    }
    rules::BlockdropGame g = game_of(board, {"dot", "", ""});
    g.plan = true;
    g.plan_hits = 2;
    Screen s(430, 880, 1.0, g);
    s.enter();
    s.play().last_cursor = bd::RowCol{3, 4};
    s.harness->key_down(KeyCode::Digit1);
    s.step();
    s.harness->key_up(KeyCode::Digit1);
    s.harness->key_down(KeyCode::Enter);
    s.step();
    const float now = static_cast<float>(s.world().resource<engine::Time>().elapsed_secs());
    const bd::Play& p = s.play();
    ASSERT_EQ(p.words.size(), 3u);
    const uint8_t kinds[] = {bd::WORD_CROSS, bd::WORD_PERFECT, bd::WORD_CLEARED};
    const float at[] = {0.9f, 2.15f, 3.4f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(p.words[i].kind, kinds[i]);
        EXPECT_NEAR(p.words[i].at - now, at[i], 1e-4);
    }
    // Slots dealt anew, 0.06 s apart.
    EXPECT_NEAR(p.dealt_at[1] - p.dealt_at[0], 0.06f, 1e-5);
    EXPECT_NEAR(p.dealt_at[2] - p.dealt_at[0], 0.12f, 1e-5);
    s.harness->key_up(KeyCode::Enter);
    // Each word becomes a popup when its time comes.
    s.harness->step(1.0);
    EXPECT_EQ(s.play().words.size(), 2u);
}

TEST(BlockdropPlay, restart_and_end_buttons) {
    engine::LogCapture cap;
    {
        // Before any placement: a new game at once, nothing recorded.
        Screen s(430, 880, 1.0, game_of(EMPTY, {"dot", "dot", "dot"}));
        s.enter();
        button(s, bd::BlockdropAction::Restart);
        EXPECT_FALSE(s.play().confirm_restart);
        EXPECT_NE(s.play().game.tray, tray_of({"dot", "dot", "dot"}));
        // After one: only the confirm row; Yes starts over and hands nothing over.
        // The new tray is dealt from the clock, so place where any shape fits.
        place(s, 0, {0, 0});
        button(s, bd::BlockdropAction::Restart);
        EXPECT_TRUE(s.play().confirm_restart);
        EXPECT_EQ(s.play().game.placed, 1u);
        button(s, bd::BlockdropAction::RestartNo);
        EXPECT_FALSE(s.play().confirm_restart);
        button(s, bd::BlockdropAction::RestartYes);
        EXPECT_EQ(s.play().game.placed, 0u);
        EXPECT_FALSE(s.play().saved_status);
        // EndGame and SecondChance do nothing on a game with moves left.
        const rules::BlockdropGame g = s.play().game;
        button(s, bd::BlockdropAction::EndGame);
        button(s, bd::BlockdropAction::SecondChance);
        EXPECT_EQ(s.play().game, g);
        EXPECT_EQ(s.play().over, bd::OVER_NONE);
    }
    EXPECT_EQ(cap.count_containing("blockdrop: game over"), 0u);
    {
        // On a stuck game Restart records it and starts anew.
        Screen s(430, 880, 1.0, game_of(sparse_board(), {"square-3", "square-3", ""}));
        s.enter();
        ASSERT_TRUE(s.play().game.stuck);
        button(s, bd::BlockdropAction::Restart);
        EXPECT_FALSE(s.play().game.stuck);
    }
    EXPECT_EQ(cap.count_containing("blockdrop: game over"), 1u);
}

TEST(BlockdropPlay, stuck_offer_second_chance_then_game_over_recorded_once) {
    engine::LogCapture cap;
    rules::BlockdropGame g = game_of(sparse_board(), {"dot", "square-3", "square-3"});
    g.score = 1234;
    g.lines = 5;
    g.placed = 9;
    g.best_combo = 3;
    g.perfects = 2;
    Screen s(430, 880, 1.0, g);
    s.enter();
    place(s, 0, {3, 3});
    ASSERT_TRUE(s.play().game.stuck);
    ASSERT_TRUE(s.play().panel_at);
    EXPECT_EQ(s.play().over, bd::OVER_NONE);
    s.harness->step(1.5);
    s.step();
    EXPECT_EQ(s.play().over, bd::OVER_NO_ROOM);
    EXPECT_EQ(s.world().query<const bd::OverPanel>().count(), 1u);
    // EndGame from the offer: recorded once, the card shows.
    button(s, bd::BlockdropAction::EndGame);
    EXPECT_EQ(s.play().over, bd::OVER_GAME_OVER);
    ASSERT_TRUE(s.play().saved_status);
    EXPECT_EQ(s.play().best, 1235u);
    EXPECT_TRUE(s.text_entity("New best!"));
    EXPECT_TRUE(s.text_entity("5 lines cleared  \u00B7  Best combo x3  \u00B7  2 Perfects"));
    button(s, bd::BlockdropAction::EndGame);
    EXPECT_EQ(cap.count_containing("blockdrop: game over, score 1235 (best 1235)"), 1u);
    EXPECT_EQ(cap.count_containing("family: blockdrop score 1235: KeptOnDevice"), 1u);
    // Play again: a new game; the best stays.
    button(s, bd::BlockdropAction::PlayAgain);
    EXPECT_EQ(s.play().over, bd::OVER_NONE);
    EXPECT_FALSE(s.play().saved_status);
    EXPECT_EQ(s.play().best, 1235u);
    EXPECT_EQ(s.world().query<const bd::OverPanel>().count(), 0u);
    EXPECT_EQ(cap.count_containing("blockdrop: game over"), 1u);
}

TEST(BlockdropPlay, second_chance_once_then_straight_to_game_over) {
    rules::BlockdropGame g = game_of(sparse_board(), {"square-3", "square-3", "square-3"});
    Screen s(430, 880, 1.0, g);
    s.enter();
    ASSERT_TRUE(s.play().game.stuck);
    s.step(2);
    EXPECT_EQ(s.play().over, bd::OVER_NO_ROOM);
    button(s, bd::BlockdropAction::SecondChance);
    EXPECT_TRUE(s.play().game.second_chance);
    EXPECT_EQ(s.play().over, bd::OVER_NONE);
    EXPECT_FALSE(s.play().clearing.empty());
    EXPECT_TRUE(s.text_entity("Second chance!"));
    // Stuck again (the rules may deal a tray that fits): then the game ends at once.
    s.play().game.tray = tray_of({"square-3", "square-3", "square-3"});
    s.play().game.board = board_of(sparse_board());
    s.play().game.stuck = true;
    s.play().panel_at = static_cast<float>(s.world().resource<engine::Time>().elapsed_secs());
    s.step();
    EXPECT_EQ(s.play().over, bd::OVER_GAME_OVER);
    EXPECT_TRUE(s.play().saved_status);
    const rules::BlockdropGame before = s.play().game;
    button(s, bd::BlockdropAction::SecondChance);
    EXPECT_EQ(s.play().game, before);
}

TEST(BlockdropPlay, intents_move_drop_and_put_back_leave_a_key_held_shape_alone) {
    Screen s(430, 880, 1.0, game_of(EMPTY, {"dot", "dot", "dot"}));
    s.enter();
    s.press(KeyCode::Digit1);
    ASSERT_TRUE(s.play().held);
    queue(s, bd::intent::Move{{10, 10}});
    queue(s, bd::intent::Drop{});
    queue(s, bd::intent::PutBack{});
    s.step();
    ASSERT_TRUE(s.play().held);
    EXPECT_EQ(s.play().held->pointer, (engine::Vec2{0, 0}));
    // A button releases it all the same.
    button(s, bd::BlockdropAction::RestartNo);
    EXPECT_FALSE(s.play().held);
}
