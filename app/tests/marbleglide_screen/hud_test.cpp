// What the HUD shows, and the grouped numbers.
#include "games/marbleglide/hud.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "games/marbleglide/lifecycle.hpp"
#include "games/marbleglide/palette.hpp"
#include "games/marbleglide/panels.hpp"
#include "games/marbleglide/widgets.hpp"

using namespace vorrel_games::games::marbleglide;
using panels::TxtKind;

// Feeds hand-built values and a hand-built Mg straight to the functions behind the HUD, with no
// screen running, and compares the strings, fills, colours and places they return. Functions that
// depend on time take it as an argument, so the moment a note or flash ends can be tested exactly.
// The expected values sit on both sides of each threshold, so moving a limit in the HUD code means
// changing the matching pair here.
TEST(MarbleHud, numbers_are_grouped_in_threes) {
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0"},         {7, "7"},           {999, "999"},
        {1000, "1,000"},  {12345, "12,345"}, {123456, "123,456"},
        {1234567, "1,234,567"},
        {std::numeric_limits<uint64_t>::max(), "18,446,744,073,709,551,615"},
    };
    for (auto [n, text] : cases) EXPECT_EQ(format_coins_grouped(n), text);
}

TEST(MarbleHud, scores_become_points_without_undefined_casts) {
    EXPECT_EQ(points_from_score(-5.0), 0u);
    EXPECT_EQ(points_from_score(std::numeric_limits<double>::quiet_NaN()), 0u);
    EXPECT_EQ(points_from_score(1234567.9), 1234567u);
    // This double is 2 to the 64th, one above the largest uint64_t. Casting it would be undefined,
    // so the result has to stop at the maximum.
    EXPECT_EQ(points_from_score(18446744073709551616.0), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(points_from_score(std::numeric_limits<double>::infinity()),
              std::numeric_limits<uint64_t>::max());
}

TEST(MarbleHud, rows_show_by_phase) {
    EXPECT_EQ(hud_rows(MarblePhase::Ready), (HudRows{false, true, false, false}));
    EXPECT_EQ(hud_rows(MarblePhase::Shop), (HudRows{false, true, false, false}));
    EXPECT_EQ(hud_rows(MarblePhase::Rolling), (HudRows{true, false, true, true}));
    EXPECT_EQ(hud_rows(MarblePhase::Paused), (HudRows{true, false, true, false}));
    // Once night has fallen only the first flag stays on. Paused differs from Rolling only in the
    // last one.
    EXPECT_EQ(hud_rows(MarblePhase::NightFell), (HudRows{true, false, false, false}));
}

TEST(MarbleHud, the_night_gauge_and_message_follow_the_gap) {
    struct Case {
        double gap;
        float fill;
        bool coral;
        const char* text;
    };
    // The fill is the gap divided by 25, held between 2 and 100: 999 gives 39.96, 3000 would give
    // 120 and stops at 100, and -20 still shows 2. Colour and text both change just below 1000,
    // and the text changes again just below 500.
    const Case cases[] = {
        {3000, 100.0f, false, "Stay ahead of nightfall"},
        {1000, 40.0f, false, "Stay ahead of nightfall"},
        {999, 39.96f, true, "Night is catching up"},
        {500, 20.0f, true, "Night is catching up"},
        {499, 19.96f, true, "Night is right behind you!"},
        {-20, 2.0f, true, "Night is right behind you!"},
    };
    for (const Case& c : cases) {
        Mg mg;
        mg.run.run.pos.x = c.gap;
        // With the night at 0 the marble's x is the gap itself, so hud_text works from the same
        // number as the two direct calls.
        mg.run.run.night_x = 0.0;
        EXPECT_NEAR(night_fill_percent(c.gap), c.fill, 1e-3) << c.gap;
        EXPECT_EQ(night_fill_colour(c.gap), c.coral ? CORAL : GOLD) << c.gap;
        EXPECT_EQ(hud_text(TxtKind::Night, mg, 0), c.text) << c.gap;
    }
}

TEST(MarbleHud, texts_for_the_run_the_record_the_card_and_notes) {
    Mg mg;
    EXPECT_EQ(hud_text(TxtKind::Wallet, mg, 0), "0 coins");
    EXPECT_EQ(hud_text(TxtKind::BestScore, mg, 0), "No best yet");
    EXPECT_EQ(hud_text(TxtKind::Multiplier, mg, 0), "");
    mg.progress.coins = 1250;
    mg.progress.best = 98765;
    mg.run.run.mult = 2;
    mg.run.run.coins = 7;
    mg.run.run.coin_value = 3;
    mg.shown_points = 1234567.9;
    EXPECT_EQ(hud_text(TxtKind::Wallet, mg, 0), "1,250 coins");
    EXPECT_EQ(hud_text(TxtKind::BestScore, mg, 0), "Best 98,765");
    EXPECT_EQ(hud_text(TxtKind::Multiplier, mg, 0), "x2");
    // 7 coins at a value of 3 each show as 21, not as the number picked up.
    EXPECT_EQ(hud_text(TxtKind::RunCoins, mg, 0), "21");
    EXPECT_EQ(hud_text(TxtKind::RunPoints, mg, 0), "1,234,567");
    mg.shown_points = -3;
    EXPECT_EQ(hud_text(TxtKind::RunPoints, mg, 0), "0");

    EXPECT_FALSE(card_colour(mg));
    for (auto [age, alpha] : {std::pair{0.5f, 1.0f}, {1.15f, 0.5f}, {1.4f, 0.0f}}) {
        mg.card = Card{"Rough landing", CORAL, age};
        EXPECT_NEAR(card_colour(mg)->a, alpha, 1e-5) << age;
    }
    mg.shop_note = ShopNote{"Ember can't be picked right now.", 10.0f};
    // A note set at 10.0 still shows at 13.9 and is gone at exactly 14.0.
    EXPECT_EQ(hud_text(TxtKind::Notice, mg, 13.9f), "Ember can't be picked right now.");
    EXPECT_EQ(hud_text(TxtKind::Notice, mg, 14.0f), "");

    // Upgrade 0 is stored under "push", so the flash on row 0 reads its level from this entry.
    mg.progress.upgrades["push"] = 2;
    mg.bought = 0;
    mg.bought_at = 10.0f;
    EXPECT_EQ(flash_text(mg, 0, 11.5f), "Level 2!");
    EXPECT_EQ(flash_text(mg, 1, 11.5f), "");
    EXPECT_EQ(flash_text(mg, 0, 11.6f), "");
}

TEST(MarbleHud, the_sky_label_shows_at_the_sky_line_only_while_rolling_in_its_band) {
    Mg mg;
    mg.camera_y = 950.0;
    mg.zoom = 1.0;
    mg.camera_placed = true;
    mg.phase = MarblePhase::Rolling;
    EXPECT_EQ(sky_label_place(mg, 880).top, 440.0f - 16.0f);
    EXPECT_TRUE(sky_label_place(mg, 880).shown);
    mg.camera_y = 950.0 - 300.0;  // the line 300 px above the centre: top 124
    EXPECT_TRUE(sky_label_place(mg, 880).shown);
    mg.camera_y = 950.0 - 305.0;
    // The label's top would be 440 - 305 - 16 = 119, which is too high, while 124 still shows.
    EXPECT_FALSE(sky_label_place(mg, 880).shown);
    mg.camera_y = 950.0;
    mg.phase = MarblePhase::Paused;
    EXPECT_FALSE(sky_label_place(mg, 880).shown);
}

TEST(MarbleHud, two_style_buttons_fit_a_line_of_the_shop_frame) {
    // The game frame's and the panel's padding, the panel's two borders and the gap.
    EXPECT_EQ(panels::style_button_width(panels::NO_WINDOW_WIDTH), 164.0f);
    EXPECT_EQ(panels::style_button_width(430.0f), 179.0f);
    // At 430 two buttons take 358 and leave 72. Taking 72 from 300 would give 114 each, so 120
    // does not follow that sum.
    EXPECT_EQ(panels::style_button_width(300.0f), 120.0f);
}
