// The Puzzle Stack screen in the whole program: entering, the countdown, playing by
// keys, mouse and touch, pausing, and keeping the game between visits and restarts.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/app/log.hpp"
#include "fixtures.hpp"
#include "harness.hpp"
#include "vg_core/puzzlestack/pieces.hpp"
#include "vg_family/queue/file.hpp"

using namespace puzzlestack_harness;
using engine::KeyCode;
using ps::Intent;
using ps::TxtKind;
namespace rules = vg_core::puzzlestack;

namespace {

std::vector<vg_family::queue::PendingScore> queued_scores() {
    std::ifstream in(vg_core::data_dir() / "scores.json");
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    return vg_family::queue::parse_queue_file(bytes).scores;
}

TEST(PuzzleStackScreen, a_fresh_game_played_by_keys_mouse_and_touch_is_kept_exactly) {
    engine::LogCapture log;
    {
        Game g;
        g.press(KeyCode::Tab);         // the picker's focus on Blockdrop
        g.press(KeyCode::ArrowRight);  // Puzzle Stack
        g.press(KeyCode::Enter);
        g.step();
        ASSERT_EQ(g.world().resource<vorrel_games::CurrentGame>().index, ps::GAME_INDEX);
        EXPECT_EQ(g.text(TxtKind::Countdown), "3");
        EXPECT_EQ(g.play().game.seed, PINNED_SEED);
        g.wait(1.0);
        EXPECT_EQ(g.text(TxtKind::Countdown), "2");
        g.wait(1.0);
        EXPECT_EQ(g.text(TxtKind::Countdown), "1");
        g.wait(1.0);
        EXPECT_EQ(g.text(TxtKind::Countdown), "Go!");
        ASSERT_TRUE(g.play().game.active);
        EXPECT_EQ(g.play().game.active->kind, rules::bag_piece(PINNED_SEED, 0));
        ASSERT_TRUE(kept_in_file());  // the first piece is written in the frame it is dealt

        g.press(KeyCode::ArrowLeft);
        EXPECT_EQ(g.play().game.active->x, rules::SPAWN_X - 1);
        g.click(*g.control(Intent::Right));
        EXPECT_EQ(g.play().game.active->x, rules::SPAWN_X);
        const uint8_t rot = g.play().game.active->rot;
        g.tap(*g.well());
        EXPECT_EQ(g.play().game.active->rot, (rot + 1) % 4);
        const uint8_t kind = g.play().game.active->kind;
        g.press(KeyCode::KeyC);
        EXPECT_EQ(g.play().game.hold, kind);
        const auto after_hold = g.play().game.active;
        g.tap(*g.control(Intent::Hold));  // the hold is used for this piece
        EXPECT_EQ(g.play().game.hold, kind);
        EXPECT_EQ(g.play().game.active, after_hold);

        const uint32_t score = g.play().game.score;
        g.harness->key_down(KeyCode::ArrowDown);
        g.wait(0.2);
        g.harness->key_up(KeyCode::ArrowDown);
        g.step();
        EXPECT_GT(g.play().game.score, score);  // a point per row of soft drop
        const uint32_t pieces = g.play().game.pieces;
        g.press(KeyCode::Space);
        EXPECT_EQ(g.play().game.pieces, pieces + 1);

        g.step(5);  // a few rows of fall, kept in memory only
        g.press(KeyCode::KeyP);
        EXPECT_TRUE(g.play().paused);
        EXPECT_EQ(kept_in_file(), rules::puzzlestack_saved_clone(g.play().game));

        g.leave();
        g.enter();
        EXPECT_TRUE(g.play().paused);
        EXPECT_EQ(g.text(TxtKind::Countdown), "");
        EXPECT_EQ(log.count_containing("puzzlestack: carrying on Guest's game, paused"), 1u);
    }
    const auto kept = kept_in_file();
    {
        Game again;
        again.enter();
        EXPECT_TRUE(again.play().paused);
        EXPECT_EQ(rules::puzzlestack_saved_clone(again.play().game), kept);

        again.wait(0.5);
        again.press(KeyCode::Enter);
        EXPECT_FALSE(again.play().paused);
        again.step(3);
        ASSERT_TRUE(again.play().game.active);
        EXPECT_NE(rules::puzzlestack_saved_clone(again.play().game), kept_in_file());
        again.harness->close();
        again.step();
        // Closing the window mid-fall keeps the falling piece and its timers.
    }
    EXPECT_NE(kept_in_file(), kept);
    EXPECT_TRUE(kept_in_file()->active);
}

TEST(PuzzleStackScreen, a_kept_game_resumes_by_enter_clears_a_row_and_tops_out) {
    rules::PuzzleStackGame game = puzzlestack_fixtures::line_over_gap().game;
    game.board[20 * 10 + 9] = 1;  // left over after the clear
    keep_before_start(game);
    Game g;
    g.enter();
    EXPECT_TRUE(g.play().paused);
    EXPECT_TRUE(g.panel_shown<ps::PausedPanel>());
    g.wait(0.5);
    g.press(KeyCode::Enter);
    EXPECT_FALSE(g.play().paused);
    EXPECT_FALSE(g.panel_shown<ps::PausedPanel>());
    g.press(KeyCode::Space);
    EXPECT_EQ(g.text(TxtKind::PopTitle), "Single");
    EXPECT_EQ(g.play().game.lines, 1u);

    // After the flash: the piece after this one cannot enter a full well.
    g.wait(0.4);
    g.play_mut().game = puzzlestack_fixtures::topping_out().game;
    g.press(KeyCode::Space);
    ASSERT_TRUE(g.play().over_for);
    EXPECT_FALSE(kept_in_file());  // removed in the game-over frame
    g.wait(0.3);
    EXPECT_FALSE(g.panel_shown<ps::OverPanel>());
    g.wait(0.2);
    EXPECT_TRUE(g.panel_shown<ps::OverPanel>());
    EXPECT_EQ(g.text(TxtKind::OverNotice), g.play().notice);
    // Nobody is signed in: the score waits in the family queue on this device.
    EXPECT_EQ(g.play().notice,
              "Nobody's signed in, so this score is kept on this device. It goes to the family "
              "board once someone signs in and adds it.");
    const auto queue = queued_scores();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].game, "puzzlestack");
    EXPECT_EQ(queue[0].score, g.play().game.score);
    EXPECT_EQ(queue[0].detail, (vg_core::json::Object{{"mode", "solo"},
                                                      {"lines", g.play().game.lines},
                                                      {"level", g.play().game.level},
                                                      {"from", "app"}}));
    g.wait(0.5);
    g.press(KeyCode::Enter);
    EXPECT_FALSE(g.play().over_for);
    EXPECT_EQ(g.text(TxtKind::Countdown), "3");
}

TEST(PuzzleStackScreen, a_game_over_at_score_0_sends_nothing) {
    keep_before_start(puzzlestack_fixtures::topping_out().game);
    Game g;
    g.enter();
    g.wait(0.5);
    g.press(KeyCode::Enter);
    g.press(KeyCode::KeyC);  // the held piece's successor cannot enter
    ASSERT_TRUE(g.play().over_for);
    EXPECT_EQ(g.play().notice, ps::ZERO_SCORE_NOTICE);
    EXPECT_TRUE(queued_scores().empty());
}

}  // namespace
