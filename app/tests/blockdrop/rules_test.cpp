// The Blockdrop screen's pure decisions: cursor and pointer arithmetic, the mouse
// press table, texts, and how cells, tray shapes, popups and the shake look over time.
#include <gtest/gtest.h>

#include <cmath>

#include "vg_core/blockdrop/shapes.hpp"
#include "vorrel_games/games/blockdrop/held_rules.hpp"
#include "vorrel_games/games/blockdrop/looks.hpp"
#include "vorrel_games/games/blockdrop/texts.hpp"

namespace bd = vorrel_games::games::blockdrop;
namespace rules = vg_core::blockdrop;

namespace {

// The pointer is dereferenced unchecked, so tests may pass only names that find_shape knows.
const rules::Shape& shape(std::string_view name) {
    return *rules::find_shape(name);
}

}  // namespace

TEST(BlockdropHeldRules, start_cursor_nearest_the_middle_ties_to_reading_order) {
    const rules::Board empty{};
    struct Case {
        const char* name;
        bd::RowCol want;
    };
    // The middle of 7 rows and 8 columns lies at row 3, column 3.5. A dot is equally near at
    // columns 3 and 4, and the earlier one wins. For square-2, top rows 2 and 3 tie, giving 2,
    // while column 3 is exactly central. For five-h, left columns 1 and 2 tie, giving 1.
    for (const Case& c : {Case{"dot", {3, 3}}, Case{"square-2", {2, 3}}, Case{"five-h", {3, 1}}}) {
        EXPECT_EQ(bd::start_cursor(empty, shape(c.name).cells(), std::nullopt), c.want) << c.name;
    }
    // A remembered cursor is clamped for the new shape; a full board gives the middle.
    EXPECT_EQ(bd::start_cursor(empty, shape("two-h").cells(), bd::RowCol{6, 7}),
              (bd::RowCol{6, 6}));
    // With every cell filled no anchor fits, yet the answer is the same (2, 3) that square-2 gets
    // on an empty board, so callers still receive a cursor that lies on the board.
    rules::Board full{};
    full.fill(1);
    EXPECT_EQ(bd::start_cursor(full, shape("square-2").cells(), std::nullopt), (bd::RowCol{2, 3}));
}

TEST(BlockdropHeldRules, clamp_keeps_every_cell_on_the_board) {
    // The limit depends on the shape's extent: two-h covers two columns, so its anchor can go no
    // further right than 8 - 2 = 6. In the last case five-v covers five rows, so row 9 becomes 7 -
    // 5 = 2, and column -4 becomes 0.
    EXPECT_EQ(bd::clamp_cursor(shape("two-h").cells(), {0, 7}), (bd::RowCol{0, 6}));
    EXPECT_EQ(bd::clamp_cursor(shape("dot").cells(), {-1, 3}), (bd::RowCol{0, 3}));
    EXPECT_EQ(bd::clamp_cursor(shape("five-v").cells(), {9, -4}), (bd::RowCol{2, 0}));
}

// In the first check column 2 starts at 100 + 2 × 43 = 186 and row 3 at 200 + 3 × 43 = 329. Adding
// half a cell, 20, gives (206, 349), so the pointer is at the exact centre of cell (3, 2).
TEST(BlockdropHeldRules, pointer_arithmetic) {
    // cell 40 (pitch 43), a one-cell shape, board origin (100, 200).
    EXPECT_EQ(bd::pointer_cell(shape("dot").cells(), {206, 349}, 0, {100, 200}, 40),
              (bd::RowCol{3, 2}));
    // Not a number gives 0 and huge values saturate.
    EXPECT_EQ(bd::to_cell_index(std::nanf("")), 0);
    // Converting an out-of-range float to an integer is undefined in C++, so the limit has to be
    // applied before the cast.
    EXPECT_EQ(bd::to_cell_index(1e20f), INT32_MAX);
    // Rounds down rather than towards zero. Truncation would turn -0.5 into 0 and make a position
    // just outside the board look like its first row or column.
    EXPECT_EQ(bd::to_cell_index(-2.5f), -3);
    // A touch lifts a three-row shape 127 px at cell 40.
    EXPECT_EQ(bd::touch_lift(shape("three-v").cells(), 40), 127.0f);
    // Off the board never fits, negative anchors included.
    const rules::Board empty{};
    EXPECT_FALSE(bd::fits_on_board(empty, shape("dot").cells(), {-1, 0}));
    // The second cell would be in column 8, one past the last. Anchor 6 in the next check is the
    // furthest right that fits.
    EXPECT_FALSE(bd::fits_on_board(empty, shape("two-h").cells(), {0, 7}));
    EXPECT_TRUE(bd::fits_on_board(empty, shape("two-h").cells(), {6, 6}));
}

TEST(BlockdropHeldRules, mouse_press_table) {
    using A = bd::MouseAction;
    // An empty drag means nothing is held, and an empty filled means the press hit no slot with a
    // shape. The outcome can be two actions, because one press may drop the held shape and then
    // pick up another.
    struct Case {
        std::optional<int32_t> drag;
        std::optional<uint32_t> filled;
        bool on_board;
        A first, then;
        bool carry;
    };
    // The same press on another filled slot depends on the drag state: while dragging it drops
    // first and then picks up, while carrying it picks up directly. A held shape in state
    // DRAG_NONE gives the same results as holding nothing.
    const Case cases[] = {
        {std::nullopt, 1u, false, A::PickUp, A::None, false},
        {std::nullopt, std::nullopt, true, A::None, A::None, false},
        {bd::DRAG_NONE, 2u, false, A::PickUp, A::None, false},
        {bd::DRAG_NONE, std::nullopt, true, A::None, A::None, false},
        {bd::DRAG_DRAGGING, 2u, false, A::Drop, A::PickUp, false},
        {bd::DRAG_DRAGGING, std::nullopt, true, A::Drop, A::None, false},
        {bd::DRAG_PRESSED, std::nullopt, true, A::Drop, A::None, true},
        {bd::DRAG_CARRYING, 0u, false, A::PutBack, A::None, false},  // its own slot
        {bd::DRAG_CARRYING, 2u, false, A::PickUp, A::None, false},
        {bd::DRAG_CARRYING, std::nullopt, true, A::Drop, A::None, false},
        {bd::DRAG_CARRYING, std::nullopt, false, A::PutBack, A::None, false},
    };
    for (const Case& c : cases) {
        bd::MousePress p;
        p.held_drag = c.drag;
        // The held shape always comes from slot 0, so a filled slot of 0 means its own slot and 2
        // means a different one.
        if (c.drag) p.held_slot = 0;
        p.filled_slot = c.filled;
        p.on_board = c.on_board;
        const bd::MouseStep s = bd::mouse_press_step(p);
        // The fallbacks -9 and 9 only mark an absent value in the failure message.
        EXPECT_EQ(s.first, c.first) << c.drag.value_or(-9) << " " << c.filled.value_or(9);
        EXPECT_EQ(s.then, c.then);
        EXPECT_EQ(s.carry, c.carry);
    }
}

TEST(BlockdropTexts, grouped_numbers_hints_and_card_lines) {
    EXPECT_EQ(bd::format_score_grouped(0), "0");
    EXPECT_EQ(bd::format_score_grouped(999), "999");
    EXPECT_EQ(bd::format_score_grouped(1000), "1,000");
    EXPECT_EQ(bd::format_score_grouped(12345678), "12,345,678");
    // The largest 32-bit unsigned value, which needs all three separators.
    EXPECT_EQ(bd::format_score_grouped(4294967295u), "4,294,967,295");
    // The counting score is a float, so it is rounded to the nearest whole number, and values
    // outside the unsigned range are held at its ends instead of wrapping.
    EXPECT_EQ(bd::shown_score_value(999.5f), 1000u);
    EXPECT_EQ(bd::shown_score_value(-3.0f), 0u);
    EXPECT_EQ(bd::shown_score_value(1e12f), 4294967295u);

    // A best combo of 1 and a count of 0 Perfects are left out of the line, and the nouns follow
    // their own numbers: 1 line but 0 lines.
    EXPECT_EQ(bd::stats_line(1, 1, 0), "1 line cleared");
    EXPECT_EQ(bd::stats_line(0, 0, 0), "0 lines cleared");
    EXPECT_EQ(bd::stats_line(5, 3, 2),
              "5 lines cleared  \u00B7  Best combo x3  \u00B7  2 Perfects");
    EXPECT_EQ(bd::stats_line(2, 2, 1), "2 lines cleared  \u00B7  Best combo x2  \u00B7  1 Perfect");

    struct Best {
        uint32_t score, before, best;
        bool new_best;
        const char* text;
    };
    // Equalling the old best is not a new best, as the last row shows. The earlier best is
    // mentioned only when there was one, so a before of 0 gives the short text.
    for (const Best& b : {Best{1234, 0, 1234, true, "New best!"},
                          Best{900, 1234, 1234, false, "Your best is 1,234"},
                          Best{2000, 1234, 2000, true, "New best! (was 1,234)"},
                          Best{1234, 1234, 1234, false, "Your best is 1,234"}}) {
        const bd::BestLine line = bd::best_line(b.score, b.before, b.best);
        EXPECT_EQ(line.new_best, b.new_best);
        EXPECT_EQ(line.text, b.text);
    }

    rules::BlockdropGame g;
    g.tray[0] = rules::shape_by_name("dot", 1);
    g.board[0] = 1;
    struct Hint {
        bool plan, broken, clear;
        uint32_t hits;
        std::optional<std::string> text;
    };
    // An unbroken plan decides first, and after a hit its progress count replaces the opening
    // text. Once the plan is broken, only a possible whole-board clear still earns a hint, so the
    // row with broken set and clear unset expects none.
    const Hint hints[] = {
        {true, false, true, 0,
         "These three can clear the whole board, each one clearing a line. Go for it!"},
        {false, false, true, 0, "These can clear the whole board if you play them right!"},
        {true, false, true, 1, "1 of 3 cleared. Keep going for a Perfect!"},
        {true, false, false, 0,
         "Each of these can clear a line. Clear with all three for a Perfect!"},
        {true, true, true, 1, "You can still clear the whole board with these!"},
        {true, true, false, 1, std::nullopt},
        {false, false, false, 0, std::nullopt},
    };
    // The same game is reused, so each pass sets all four fields and nothing carries over from the
    // row before.
    for (const Hint& h : hints) {
        g.plan = h.plan;
        g.plan_broken = h.broken;
        g.clear_plan = h.clear;
        g.plan_hits = h.hits;
        EXPECT_EQ(bd::hint_text(g), h.text) << h.plan << h.broken << h.clear << h.hits;
    }
    // The last row left plan unset, which alone would give no hint. Setting an unbroken plan again
    // makes the empty tray the only reason for nullopt.
    g.tray = {};
    g.plan = true;
    g.plan_broken = false;
    EXPECT_EQ(bd::hint_text(g), std::nullopt);
}

TEST(BlockdropTexts, placement_log_and_popup_lines) {
    rules::PlaceOutcome o;
    o.lines.rows = {6};
    o.points = 11;
    o.combo = 1;
    // Rows and columns are printed as two separate lists, so a single cleared row leaves the
    // second pair of brackets empty.
    EXPECT_EQ(bd::placed_log_line(shape("dot"), 6, 0, o, 11),
              "blockdrop: placed dot at 6,0: +11 (score 11, lines [6]/[], combo 1)");
    // The arguments are points, lines and combo. One line at combo 1 shows the points alone at
    // size 30, while two lines at combo 2 add a text line for each and raise the points to size
    // 42.
    const auto one = bd::placement_popup(20, 1, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].size, 30.0f);
    const auto cross = bd::placement_popup(40, 2, 2);
    ASSERT_EQ(cross.size(), 3u);
    EXPECT_EQ(cross[0].text, "+40");
    EXPECT_EQ(cross[0].size, 42.0f);
    EXPECT_EQ(cross[1].text, "2 lines x2");
    EXPECT_EQ(cross[2].text, "Combo x2!");
    EXPECT_EQ(bd::word_popup(0)[0].text, "Cross!");
    // A kind outside the known ones gets the Cleared! text instead of reading past a table.
    EXPECT_EQ(bd::word_popup(9)[0].text, "Cleared!");
    EXPECT_EQ(bd::word_popup(1)[1].text, "+100");
}

namespace {

// The tolerance is absolute, which suits values around 1. A NaN compares false and so fails the
// check.
bool near(float a, float b) {
    return std::fabs(a - b) < 1e-4f;
}

}  // namespace

TEST(BlockdropLooks, clearing_pop_and_grey_wave_over_time) {
    bd::Play play;
    // Taken with no shape held, this preview stays usable for the whole test, since held is never
    // set.
    const bd::Preview none = bd::landing_preview(play);
    // The fields are row, column, start time and old colour. The board cell itself is already
    // empty, so the colour has to come from this entry.
    play.clearing.push_back({2, 3, 10.2f, 5});
    // Before its start the clearing cell shows its old colour at full size.
    bd::CellLook l = bd::cell_look(play, none, 2, 3, 10.0f);
    EXPECT_EQ(l.color, bd::palette(5));
    EXPECT_EQ(l.scale, (engine::Vec2{1, 1}));
    // 0.125 s in: 60 % white, 1.22 times its size; by 0.5 s nothing.
    l = bd::cell_look(play, none, 2, 3, 10.325f);
    EXPECT_TRUE(near(l.scale.x, 1.22f));
    EXPECT_TRUE(near(l.color.g, bd::mix_rgba(bd::palette(5), engine::WHITE, 0.6f).g));
    EXPECT_TRUE(near(bd::cell_look(play, none, 2, 3, 10.7f).scale.x, 0.0f));

    // Index 0 is cell (0, 0). A landing cell starts squashed, wider and lower than normal, and is
    // back at full size 0.3 s later.
    play.game.board[0] = 4;
    play.landed.push_back({0, 0, 5.0f});
    l = bd::cell_look(play, none, 0, 0, 5.0f);
    EXPECT_TRUE(near(l.scale.x, 1.18f) && near(l.scale.y, 0.82f));
    l = bd::cell_look(play, none, 0, 0, 5.3f);
    EXPECT_TRUE(near(l.scale.x, 1.0f) && near(l.scale.y, 1.0f));

    // The wave reaches (6, 7) 0.525 s after it starts and ends 0.4 s later.
    play.landed.clear();
    // Cells are stored row by row, so (6, 7) is index 6 × 8 + 7 = 55, the last on the board.
    play.game.board[6 * 8 + 7] = 2;
    play.game.stuck = true;
    play.wave_at = 1.0f;
    EXPECT_EQ(bd::cell_look(play, none, 6, 7, 1.525f).scale.x, 1.0f);
    l = bd::cell_look(play, none, 6, 7, 1.925f);
    EXPECT_TRUE(near(l.scale.x, 0.92f));
    // Equal red, green and blue mean the cell has turned fully grey.
    EXPECT_TRUE(near(l.color.r, l.color.g) && near(l.color.g, l.color.b));
}

TEST(BlockdropLooks, landing_preview_marks_both_lines_and_ghost_alpha) {
    bd::Play play;
    for (uint32_t c = 0; c < 7; ++c) play.game.board[3 * 8 + c] = 1;  // row 3 but column 7
    for (uint32_t r = 0; r < 7; ++r) {
        if (r != 3) play.game.board[r * 8 + 7] = 2;  // column 7 but row 3
    }
    bd::Held held;
    held.shape = rules::find_shape("dot");
    held.color = 5;
    held.spot = bd::RowCol{3, 7};
    play.held = held;
    const bd::Preview p = bd::landing_preview(play);
    size_t marked = 0;
    for (bool m : p.marked) marked += m ? 1 : 0;
    // Row 3 has 8 cells and column 7 has 7, and they share the landing cell: 8 + 7 - 1 = 14.
    EXPECT_EQ(marked, 14u);
    const bd::CellLook ghost = bd::cell_look(play, p, 3, 7, 0.0f);
    EXPECT_TRUE(near(ghost.color.a, 0.615f));
    EXPECT_TRUE(ghost.marked);
    // Without a spot nothing is previewed.
    play.held->spot.reset();
    // The preview is a snapshot, so it must be computed again after the spot changes.
    const bd::Preview q = bd::landing_preview(play);
    EXPECT_TRUE(bd::cell_look(play, q, 3, 7, 0.0f).empty);
}

TEST(BlockdropLooks, deal_in_popup_life_and_shake) {
    bd::DealPose d = bd::deal_pose(1.0f, 1.0f);
    EXPECT_TRUE(near(d.scale, 0.3f));
    EXPECT_TRUE(near(d.offset_y, 40.0f));
    d = bd::deal_pose(1.45f, 1.0f);
    EXPECT_TRUE(near(d.scale, 1.0f) && near(d.offset_y, 0.0f) && near(d.v, 1.0f));

    // A popup of 1.3 s is fully opaque from 0.195 s to 0.91 s; a big one peaks at 1.1025.
    EXPECT_TRUE(near(bd::popup_pose(0.195f / 1.3f, false).alpha, 1.0f));
    EXPECT_TRUE(near(bd::popup_pose(0.91f / 1.3f, false).alpha, 1.0f));
    EXPECT_LT(bd::popup_pose(1.0f / 1.3f, false).alpha, 1.0f);
    // The first argument is the share of life passed, not seconds, as the divisions by 1.3 above
    // show.
    EXPECT_TRUE(near(bd::popup_pose(0.15f, true).scale, 1.1025f));

    struct ShakeCase {
        float strength, lasts, start_amp;
    };
    // The durations follow 0.3 + 0.1 × strength. The amplitude is 6 × strength up to a limit of
    // 10, so strengths 2 and 3 differ only in how long they last.
    for (const ShakeCase& c : {ShakeCase{1, 0.4f, 6}, ShakeCase{2, 0.5f, 10},
                               ShakeCase{3, 0.6f, 10}, ShakeCase{0.5f, 0.35f, 3}}) {
        const bd::Shake s{2.0f, c.strength};
        const bd::ShakeOffset at0 = bd::shake_offset(s, 2.0f);
        // The shake starts at half its amplitude vertically: strength 2 gives 10 × 0.5 = 5.
        EXPECT_TRUE(near(at0.offset.y, c.start_amp * 0.5f)) << c.strength;
        // The end is probed slightly to each side, because float rounding makes the exact moment
        // unreliable. After it the offset must be exactly zero, or the board would rest out of
        // place.
        EXPECT_FALSE(bd::shake_offset(s, 2.0f + c.lasts - 0.01f).ended);
        const bd::ShakeOffset end = bd::shake_offset(s, 2.0f + c.lasts + 0.001f);
        EXPECT_TRUE(end.ended);
        EXPECT_EQ(end.offset, (engine::Vec2{0, 0}));
    }
}

TEST(BlockdropLooks, frames_are_wanted_only_while_something_moves) {
    bd::Play play;
    play.dealt_at = {0.0f, 0.0f, 0.0f};
    EXPECT_FALSE(bd::wants_frames(play, 10.0f, false));
    EXPECT_TRUE(bd::wants_frames(play, 10.0f, true));
    EXPECT_TRUE(bd::wants_frames(play, 0.49f, false));  // dealt 0.45 s ago, 0.05 s more
    EXPECT_FALSE(bd::wants_frames(play, 0.5f, false));
    // At strength 1 this shake ran out at 9.4, yet frames are still wanted at 10, because it
    // counts for as long as it is set. That leaves a frame in which it can be ended.
    play.shake = bd::Shake{9.0f, 1.0f};
    EXPECT_TRUE(bd::wants_frames(play, 10.0f, false));
    play.shake.reset();
    // A panel time still ahead needs frames, or nothing would notice the moment arriving.
    play.panel_at = 11.0f;
    EXPECT_TRUE(bd::wants_frames(play, 10.0f, false));
    // Once the panel's state is set the time no longer counts, even though panel_at still holds
    // 11.
    play.over = bd::OVER_NO_ROOM;
    EXPECT_FALSE(bd::wants_frames(play, 10.0f, false));
}
