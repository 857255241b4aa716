// The screen played end to end in the headless harness, by pointer, touch and keys.
#include <gtest/gtest.h>

#include "games/marbleglide/markers.hpp"
#include "screen_harness.hpp"

using namespace vorrel_games::games::marbleglide;
using engine::KeyCode;

TEST(MarbleGlideJourney, the_tile_opens_a_prepared_run_and_a_press_rolls_it) {
    mg_test::Screen s;
    s.open();
    ASSERT_EQ(s.screen(), vorrel_games::Screen::Game);
    EXPECT_EQ(s.mg().phase, MarblePhase::Ready);
    EXPECT_TRUE(s.text("Marble Glide"));
    EXPECT_TRUE(s.text("Upgrades"));
    EXPECT_TRUE(s.text("0 coins"));
    s.harness->key_down(KeyCode::Space);
    s.step(60);
    EXPECT_EQ(s.mg().phase, MarblePhase::Rolling);
    EXPECT_TRUE(s.mg().key_down);
    EXPECT_GT(s.mg().run.run.time, 0.9);
    s.harness->key_up(KeyCode::Space);
    s.step();
    EXPECT_FALSE(s.mg().key_down);
    EXPECT_FALSE(s.text("Upgrades"));
}
