// The Blockdrop screen end to end in the program's app: entering, playing by keys,
// mouse and touch, leaving and coming back.
#include "screen_fixture.hpp"

using namespace bdt;

TEST(BlockdropEndToEnd, enter_by_keys_shows_the_board_and_three_slots) {
    Screen s;
    s.enter();
    EXPECT_EQ(s.screen(), vorrel_games::Screen::Game);
    EXPECT_EQ(s.world().query<const bd::CellNode>().count(), 56u);
    EXPECT_EQ(s.world().query<const bd::TraySlot>().count(), 3u);
    EXPECT_EQ(s.metrics().cell, 45.0f);
    (void)s.harness->save_png("/tmp/bd_start.png");
}
