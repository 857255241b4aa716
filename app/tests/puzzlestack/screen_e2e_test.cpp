// The Puzzle Stack screen in the whole program: entering, the countdown, playing by
// keys, mouse and touch, pausing, and keeping the game between visits and restarts.
#include <gtest/gtest.h>

#include "harness.hpp"
#include "vg_core/puzzlestack/pieces.hpp"
#include "vg_core/puzzlestack/record.hpp"

using namespace puzzlestack_harness;
using engine::KeyCode;
using ps::Intent;
using ps::TxtKind;

namespace {

TEST(PuzzleStackScreen, a_new_game_counts_down_and_deals_the_first_bag_piece) {
    Game g;
    g.enter();
    EXPECT_EQ(g.text(TxtKind::Countdown), "3");
    EXPECT_GT(g.nodes(), 450u);
    g.wait(1.0);
    EXPECT_EQ(g.text(TxtKind::Countdown), "2");
    g.wait(1.0);
    EXPECT_EQ(g.text(TxtKind::Countdown), "1");
    g.wait(1.05);
    EXPECT_EQ(g.text(TxtKind::Countdown), "Go!");
    ASSERT_TRUE(g.play().game.active);
    EXPECT_EQ(g.play().game.active->kind, vg_core::puzzlestack::bag_piece(g.play().game.seed, 0));
    g.wait(0.8);
    EXPECT_EQ(g.text(TxtKind::Countdown), "");
    g.harness->save_png("/tmp/ps_playing.png");
}

}  // namespace
