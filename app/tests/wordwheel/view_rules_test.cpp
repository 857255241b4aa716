/*
 * Checks the rules that size the Wordwheel screen, find the letter under a pointer, place the
 * line, time the effects, word the texts and scroll the map, by calling them with plain numbers
 * and no running app. Most tests walk a table of inputs and expected results, many of them chosen
 * at or just beside a limit. The tests share no state and can run in any order. Those for the
 * texts start from a real level and overwrite just the fields that the rule under test reads.
 * Levels are indices from 0, while the texts count them from 1.
 */
#include "vorrel_games/games/wordwheel/view_rules.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "vg_core/wordwheel/levels.hpp"

namespace ww = vorrel_games::games::wordwheel;
using engine::Vec2;

TEST(WordwheelFit, fits_grid_and_wheel_to_the_window) {
    struct Case {
        float w, h;
        size_t columns, rows;
        float cell, wheel;
    };
    // At width 430 the grid may take 430 - 32 = 398. Ten cells of 36 with nine gaps of 4 come to
    // 396, and cells of 37 would need 406. In the wide window the width would allow far more than
    // 48, so the height is what limits the cell there.
    const Case cases[] = {
        {430, 880, 5, 5, 56, 280},
        {430, 880, 10, 10, 36, 226},
        {360, 640, 10, 10, 16, 180},
        {1920, 1080, 10, 10, 48, 300},
        // A grid without columns or rows is sized as one of one.
        {430, 880, 0, 0, 56, 280},
        {430, 880, 1, 1, 56, 280},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.w << "x" << c.h << " grid " << c.columns << "x" << c.rows);
        // Compared exactly, so the sizes must come out as these whole numbers.
        EXPECT_EQ(ww::fit_level_view(c.w, c.h, c.columns, c.rows),
                  (ww::ViewSizes{c.cell, c.wheel}));
    }
}

TEST(WordwheelFit, every_level_stays_within_the_bounds_at_the_usual_sizes) {
    const std::pair<float, float> windows[] = {{360, 640}, {430, 880}, {1280, 800}};
    for (const auto& level : vg_core::wordwheel::bundled_levels()) {
        // The grid must have at least one column: the count is unsigned, so columns - 1 would wrap
        // round to a huge number at 0.
        const auto [columns, rows] = vg_core::wordwheel::level_grid_size(level);
        for (auto [w, h] : windows) {
            const ww::ViewSizes s = ww::fit_level_view(w, h, columns, rows);
            // 180 and 300 are the wheel's limits, and 16 and 56 those of the cell. They must hold
            // even where a large grid meets the smallest window.
            ASSERT_GE(s.wheel, 180.0f);
            ASSERT_LE(s.wheel, 300.0f);
            ASSERT_GE(s.cell, 16.0f);
            ASSERT_LE(s.cell, 56.0f);
            // The grid is never wider than the frame.
            ASSERT_LE(s.cell * static_cast<float>(columns) + 4.0f * static_cast<float>(columns - 1),
                      w - 32.0f + 0.001f);
        }
    }
}

TEST(WordwheelWheel, a_press_hits_up_to_the_disc_edge_in_f32) {
    EXPECT_EQ(ww::letter_tile_side(280.0f), 70.0f);
    // The exact float next to 33.6, a little under half of the 70 wide tile. Working it out in
    // another precision could shift the edge of the disc and fail this line.
    EXPECT_EQ(ww::wheel_hit_radius(280.0f), 33.5999985f);
    // Four letters: slot 1 sits exactly to the right of the centre.
    const Vec2 c = ww::wheel_slot_centre(1, 4, 280.0f);
    // Slot 0 is at the top and four slots are 90 degrees apart, so slot 1 is level with the
    // wheel's centre at 280 / 2 = 140.
    EXPECT_FLOAT_EQ(c.y, 140.0f);
    EXPECT_EQ(ww::wheel_slot_at(c, 4, 280.0f), 1u);
    EXPECT_EQ(ww::wheel_slot_at({c.x, c.y + 33.59f}, 4, 280.0f), 1u);
    EXPECT_EQ(ww::wheel_slot_at({c.x, c.y + 33.61f}, 4, 280.0f), std::nullopt);
    // The middle of the wheel is 95.2 from each slot's centre, well beyond the radius of 33.6, so
    // a press there picks nothing.
    EXPECT_EQ(ww::wheel_slot_at({140.0f, 140.0f}, 4, 280.0f), std::nullopt);
    // Slot 0 at the top, then clockwise: with six letters slot 1 is 60 degrees on.
    const Vec2 top = ww::wheel_slot_centre(0, 6, 280.0f);
    const Vec2 next = ww::wheel_slot_centre(1, 6, 280.0f);
    EXPECT_NEAR(top.x, 140.0f, 1e-3f);
    EXPECT_NEAR(top.y, 140.0f - 95.2f, 1e-3f);
    // The y axis points down, so the top is at -90 degrees. Going on by 60 gives -30, which is
    // minus pi / 6.
    EXPECT_NEAR(std::atan2(next.y - 140.0f, next.x - 140.0f), -3.1415927f / 6.0f, 1e-5f);
}

TEST(WordwheelWheel, the_line_reaches_the_pointer_only_beyond_half_a_tile) {
    // Two picked letters make one pair, and so one piece before the pointer is considered.
    const vg_core::wordwheel::WheelPath path{0, 2};
    const Vec2 last = ww::wheel_slot_centre(2, 5, 280.0f);  // outer corner coordinates
    struct Case {
        std::optional<Vec2> at;
        size_t pieces;
    };
    const Case cases[] = {
        {std::nullopt, 1},              // no drag: the picked pairs only
        {last, 1},                      // resting on the last letter
        {last + Vec2{35.0f, 0.0f}, 1},  // half a tile away: not yet
        {last + Vec2{35.5f, 0.0f}, 2},  // beyond it: a piece to the pointer
    };
    for (const Case& c : cases) {
        const auto pieces = ww::line_pieces(path, 5, 280.0f, c.at);
        // An ASSERT, because the lines below index into the pieces.
        ASSERT_EQ(pieces.size(), c.pieces);
        // Pieces sit in the padding box, 2 px inside the border.
        EXPECT_EQ(pieces[0].to, (last - Vec2{2.0f, 2.0f}));
        if (c.pieces == 2) {
            EXPECT_EQ(pieces[1].to, (*c.at - Vec2{2.0f, 2.0f}));
        }
    }
    // The piece is 40 long with its middle at (10, 40). The box is laid out flat around that
    // middle, so it starts at 10 - 20 = -10 and at 40 - 4.5 = 35.5, which makes it 9 thick. The
    // angle then turns it upright.
    const ww::SegmentBox box = ww::segment_box({{10.0f, 20.0f}, {10.0f, 60.0f}});
    EXPECT_FLOAT_EQ(box.width, 40.0f);
    EXPECT_FLOAT_EQ(box.left, 10.0f - 20.0f);
    EXPECT_FLOAT_EQ(box.top, 40.0f - 4.5f);
    EXPECT_FLOAT_EQ(box.angle, 3.1415927f / 2.0f);
}

TEST(WordwheelEffects, pops_swell_and_settle_and_the_shake_dies_away) {
    // The first argument is the time now and the second is the start. Before the start the scale
    // is 1, halfway through the 0.28 it peaks at 1.22, and at the end it is exactly 1 again.
    EXPECT_EQ(ww::pop_scale(0.9f, 1.0f), 1.0f);
    EXPECT_NEAR(ww::pop_scale(1.14f, 1.0f), 1.22f, 1e-4f);
    EXPECT_EQ(ww::pop_scale(1.28f, 1.0f), 1.0f);
    EXPECT_EQ(ww::shake_offset(2.0f, std::nullopt), 0.0f);
    EXPECT_EQ(ww::shake_offset(2.0f, 2.0f), 0.0f);
    // Taken as an absolute value, so the shake may begin to either side.
    EXPECT_GT(std::abs(ww::shake_offset(2.02f, 2.0f)), 1.0f);
    EXPECT_EQ(ww::shake_offset(2.4f, 2.0f), 0.0f);
}

TEST(WordwheelTexts, the_pill_shows_the_word_then_feedback_then_nothing_then_the_hint) {
    ww::Play p = ww::wordwheel_level_at(0);  // letters "hurlc"
    const ww::Feedback fb{"CURL", ww::palette::FOUND_GREEN, 1.0f};
    struct Case {
        bool path, feedback, done;
        std::string text;
        std::optional<float> size;
    };
    // Each row drops the state that won in the row before: the word beats the feedback, the
    // feedback beats a finished level, and the hint shows only when none of them is set. An empty
    // pill has no text size.
    const Case cases[] = {
        {true, true, true, "HU", 28.0f},
        {false, true, true, "CURL", 20.0f},
        {false, false, true, "", std::nullopt},
        {false, false, false, "Drag across the letters, or type them", 15.0f},
    };
    for (const Case& c : cases) {
        // Slots 0 and 1 of "hurlc", shown as "HU".
        p.path = c.path ? vg_core::wordwheel::WheelPath{0, 1} : vg_core::wordwheel::WheelPath{};
        p.feedback = c.feedback ? std::optional(fb) : std::nullopt;
        p.done_at = c.done ? std::optional(1.0f) : std::nullopt;
        const ww::PillLook look = ww::pill_look(p);
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.size, c.size);
    }
    // Only 1 takes the singular, so 0 reads as a plural.
    EXPECT_EQ(ww::bonus_count_text(0), "0 bonus words");
    EXPECT_EQ(ww::bonus_count_text(1), "1 bonus word");
    EXPECT_EQ(ww::bonus_count_text(2), "2 bonus words");
}

TEST(WordwheelTexts, the_done_panel_tells_where_the_person_goes_next) {
    struct Case {
        const char* what;
        uint64_t level, current;
        bool replay, all_finished;
        size_t bonus;
        std::string body_end, label;
    };
    // The label says "Next level" only when the current level follows the one just played. After
    // index 4 that would be 5, so a current of 10 gives "Back to level 11". After the last level
    // there is none to follow, and the label leads back to level 1.
    const Case cases[] = {
        {"first finish", 0, 1, false, false, 0, "3 words.", "Next level"},
        {"with a bonus word", 0, 1, false, false, 1, "3 words and 1 bonus word.", "Next level"},
        {"replay", 0, 4, true, false, 2,
         "3 words and 2 bonus words.\nYou'd finished it before, so you're still on level 5.",
         "Back to level 5"},
        {"elsewhere next", 4, 10, false, false, 0, ".", "Back to level 11"},
        {"the last level", 239, 0, false, true, 0, ".\nThat's all 240 levels!", "Back to level 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ww::Play p = ww::wordwheel_level_at(c.level);
        p.progress.current = c.current;
        p.replay = c.replay;
        // The flag is part of the loop's condition, so nothing is inserted for the cases without
        // it.
        for (uint64_t i = 0; c.all_finished && i < 240; ++i) p.progress.finished.insert(i);
        // The words themselves don't matter, as the text only counts them.
        for (size_t i = 0; i < c.bonus; ++i) p.play.bonus_found.push_back("x");
        const std::string body = ww::done_body(p, 240);
        EXPECT_TRUE(body.starts_with("You found all ")) << body;
        EXPECT_TRUE(body.ends_with(c.body_end)) << body;
        EXPECT_EQ(ww::next_label(p), c.label);
    }
}

TEST(WordwheelMap, tiles_fit_five_across_within_their_bounds) {
    struct Case {
        float width, side, number, glyph;
    };
    // Between its limits of 40 and 72 the side grows by a fifth of the added width: 430 is 70 more
    // than 360, and the tile is 14 larger.
    const Case cases[] = {{430, 70, 22, 15},  {360, 56, 18, 12}, {440, 72, 23, 16},
                          {1920, 72, 23, 16}, {280, 40, 13, 9},  {100, 40, 13, 9}};
    for (const Case& c : cases) {
        const float s = ww::map_tile_side(c.width);
        EXPECT_EQ(s, c.side) << c.width;
        // For a side of 70, 0.32 gives 22.4, rounded to 22, and 0.22 gives 15.4, rounded to 15.
        EXPECT_EQ(ww::round_half_away(0.32f * s), c.number) << c.width;
        EXPECT_EQ(ww::round_half_away(0.22f * s), c.glyph) << c.width;
    }
}

TEST(WordwheelMap, scroll_offsets_stay_within_the_content) {
    // Centres the tile, held between the top and the end of the content.
    EXPECT_EQ(ww::map_scroll_target(4.0f, 70.0f, 600.0f, 3000.0f), 0.0f);
    // The tile is centred by leaving (600 - 70) / 2 = 265 above it.
    EXPECT_EQ(ww::map_scroll_target(1000.0f, 70.0f, 600.0f, 3000.0f), 1000.0f - 265.0f);
    // Centring would need 2926 - 265 = 2661, but the content ends at 3000 - 600 = 2400.
    EXPECT_EQ(ww::map_scroll_target(2926.0f, 70.0f, 600.0f, 3000.0f), 2400.0f);
    // Content shorter than the list can't scroll, so the upper limit must not fall below 0.
    EXPECT_EQ(ww::map_scroll_target(300.0f, 70.0f, 600.0f, 500.0f), 0.0f);
    // Dragging down lowers the offset; the ends hold.
    EXPECT_EQ(ww::map_drag_offset(100.0f, 30.0f, 600.0f, 3000.0f), 70.0f);
    EXPECT_EQ(ww::map_drag_offset(10.0f, 30.0f, 600.0f, 3000.0f), 0.0f);
    // Dragging up by 30 would reach 2420 and is held at 2400.
    EXPECT_EQ(ww::map_drag_offset(2390.0f, -30.0f, 600.0f, 3000.0f), 2400.0f);
    EXPECT_EQ(ww::map_drag_offset(0.0f, -30.0f, 600.0f, 500.0f), 0.0f);
}

TEST(WordwheelTexts, letters_are_shown_in_upper_case) {
    EXPECT_EQ(ww::letter_text('q'), "Q");
    EXPECT_EQ(ww::letter_text('-'), "-");
    // A byte above 0x7F is taken as one Latin-1 character and comes out as two bytes of UTF-8,
    // without a change of case. The cast is there because char may be signed.
    EXPECT_EQ(ww::letter_text(static_cast<char>(0xE9)), "\xC3\xA9");
}
