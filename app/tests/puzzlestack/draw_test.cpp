// How the Puzzle Stack state looks: sizes, the well picture, the frame, previews and the
// panel texts, without a window.
#include "vorrel_games/games/puzzlestack/draw.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "fixtures.hpp"
#include "vg_core/puzzlestack/themes.hpp"

using namespace vorrel_games::games::puzzlestack;
using namespace puzzlestack_fixtures;

namespace {

// Checks how a game's state turns into sizes, cell marks, colours and texts, calling the drawing
// functions directly with no window or frames. A test takes a small running game, sets the fields
// it cares about, such as board cells or the timers for clearing and game over, and compares the
// result. The board has 22 rows of 10 with the top two hidden, while the picture holds just the 20
// visible ones, so indices into the two differ by 20.
TEST(PuzzleStackSizes, follow_the_window) {
    struct Case {
        float w, h;
        PuzzleStackSizes want;
    };
    // The second size stays within limits in these cases: windows 360 and 200 wide both give 66,
    // and 1000 and 1920 both give 130.
    const Case cases[] = {
        {430, 880, {20, 77, 12}},    {360, 640, {16, 66, 9}}, {1920, 1080, {41, 130, 24}},
        {1000, 2000, {44, 130, 26}}, {200, 300, {10, 66, 6}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(puzzlestack_sizes(c.w, c.h), c.want) << c.w << "x" << c.h;
    }
    // The width alone then decides and gives the same 20 as a window 880 high.
    EXPECT_EQ(puzzlestack_sizes(430, NAN).cell, 20.0f);  // a term that is not a number is ignored
}

// Turns a board row and column into a picture index: (21, 4) gives 19 * 10 + 4 = 194. The row must
// be at least 2, since a hidden row would give a negative number that wraps to a huge size_t.
size_t entry(int32_t row, int32_t column) {
    return static_cast<size_t>((row - 2) * 10 + column);
}

TEST(PuzzleStackPicture, hidden_rows_are_never_drawn_and_the_piece_covers_its_ghost) {
    Play play = running({3, 0, 0, T});  // T cells in rows 0 and 1: hidden
    play.game.board[5] = 1;             // hidden row 0
    play.game.board[21 * 10 + 4] = 2;   // bottom row
    WellPicture p = well_picture(play);
    size_t shown = 0;
    for (const PictureEntry& e : p) shown += e.mark != MARK_EMPTY;
    // The locked block, and the ghost resting on it: T at rows 19 and 20 minus nothing.
    EXPECT_EQ(p[entry(21, 4)], (PictureEntry{MARK_BLOCK, 2}));
    EXPECT_EQ(p[entry(20, 4)].mark, MARK_GHOST);
    // One locked block and four ghost cells. The piece adds nothing, as it lies wholly in the
    // hidden rows.
    EXPECT_EQ(shown, 1u + 4u);

    // Resting on the block: the piece covers its ghost whole, the ghost never a block.
    play.game.active->y = 19;
    p = well_picture(play);
    size_t ghosts = 0;
    for (const PictureEntry& e : p) ghosts += e.mark == MARK_GHOST;
    EXPECT_EQ(ghosts, 0u);
    EXPECT_EQ(p[entry(21, 4)], (PictureEntry{MARK_BLOCK, 2}));
    // A piece is drawn with its kind plus one, because 0 on the board means an empty cell.
    EXPECT_EQ(p[entry(20, 4)], (PictureEntry{MARK_BLOCK, T + 1}));

    // A locked block in the ghost's way stays a block.
    play.game.active->y = 10;
    play.game.board[20 * 10 + 3] = 5;
    p = well_picture(play);
    EXPECT_EQ(p[entry(20, 3)], (PictureEntry{MARK_BLOCK, 5}));
}

TEST(PuzzleStackPicture, cleared_rows_flash_three_times_over_the_well_before_the_clear) {
    Play play = running({3, 5, 0, T});
    play.clearing = Clearing{{1, 21}, {}, 0.0f};
    // The cell is set in the board kept from before the clear and not in the game's own, so seeing
    // colour 4 proves which one is drawn.
    play.clearing->before[21 * 10] = 4;
    for (float t : {0.0f, 0.06f, 0.12f, 0.18f, 0.24f, 0.30f}) {
        play.clearing->t = t;
        const WellPicture p = well_picture(play);
        // Splits 0.35 s into six equal parts and whitens the even ones. At t = 0.12 the quotient
        // is 2.06, part 2, so white; at 0.18 it is 3.09, part 3, so the old cells show.
        const bool white = static_cast<int>(std::floor(t / 0.35f * 6.0f)) % 2 == 0;
        // Column 9 is empty, so this checks that the flash covers the whole row and not just its
        // blocks.
        EXPECT_EQ(p[entry(21, 9)].colour, white ? COLOUR_FLASH : 0) << t;
        EXPECT_EQ(p[entry(21, 0)].colour, white ? COLOUR_FLASH : 4) << t;
        // No falling piece while the rows flash.
        EXPECT_EQ(p[entry(6, 4)].mark, MARK_EMPTY) << t;
    }
}

TEST(PuzzleStackPicture, the_game_over_greys_from_the_bottom_up) {
    Play play = running({3, 5, 0, T});
    // Fills the 20 visible rows, indices 20 to 219, and leaves the hidden ones empty.
    for (size_t i = 20; i < 220; ++i) play.game.board[i] = 3;
    play.game.over = true;
    play.game.active.reset();
    struct Case {
        float secs;
        int first_grey_row;  // visible row
    };
    // The grey climbs 20 rows in 0.6 s: none at 0, the lower ten at 0.3, all at 0.6, and it stays
    // so afterwards.
    for (const Case c : {Case{0.0f, 20}, Case{0.3f, 10}, Case{0.6f, 0}, Case{2.0f, 0}}) {
        play.over_for = c.secs;
        const WellPicture p = well_picture(play);
        for (int v = 0; v < 20; ++v) {
            EXPECT_EQ(p[static_cast<size_t>(v * 10)].colour,
                      v >= c.first_grey_row ? COLOUR_GREY : 3)
                << c.secs << " row " << v;
        }
    }
}

TEST(PuzzleStackLook, themes_change_every_level_and_repeat_after_ten) {
    const auto colour = [](uint32_t level) { return cell_colour(level, 1); };
    // Ten themes serve the levels in turn. Level 10 uses THEMES[9], so level 11 comes back to the
    // first.
    EXPECT_EQ(colour(1), colour(11));
    EXPECT_EQ(colour(1), theme_colour(0xF452A8));
    EXPECT_EQ(colour(10), theme_colour(vg_core::puzzlestack::THEMES[9].colors[1]));
    EXPECT_NE(colour(1), colour(2));
    // Colour numbers 8 and 0 do not come from the theme; both give the grey.
    EXPECT_EQ(cell_colour(1, 8), OVER_GREY);
    EXPECT_EQ(cell_colour(1, 0), OVER_GREY);

    const CellLook block = cell_look({MARK_BLOCK, 1}, 1, 20);
    EXPECT_EQ(block.border, 3.0f);  // round(3.2)
    EXPECT_EQ(block.border_colour, rim(colour(1)));
    const CellLook ghost = cell_look({MARK_GHOST, 1}, 1, 10);
    EXPECT_EQ(ghost.inset, 1.0f);
    EXPECT_FLOAT_EQ(ghost.border, 1.0f);
    // A ghost is an outline: nothing inside, and a border in the piece's colour at 0.55 alpha.
    EXPECT_EQ(ghost.background, engine::TRANSPARENT);
    EXPECT_FLOAT_EQ(ghost.border_colour.a, 0.55f);
}

TEST(PuzzleStackLook, the_frame_pulses_while_the_stack_is_high_but_not_once_over) {
    Play play = running({3, 5, 0, T});
    const engine::Color base = theme_colour(0xF5C542);
    // Row 8 is one row too low to raise the alarm; a block in row 7 starts the pulse.
    play.game.board[8 * 10] = 1;  // visible row 6
    EXPECT_EQ(frame_colour(play, 1.0f), base);
    play.game.board[7 * 10] = 1;
    EXPECT_NE(frame_colour(play, 1.0f), base);
    // Emptied again so that the hidden block alone accounts for the next result.
    play.game.board[7 * 10] = 0;
    play.game.board[0] = 1;  // hidden rows count too
    EXPECT_NE(frame_colour(play, 1.0f), base);
    // The stack is still high here, so the steady colour comes from the game being over.
    play.over_for = 0.0f;
    EXPECT_EQ(frame_colour(play, 1.0f), base);
}

TEST(PuzzleStackLook, previews_centre_the_next_pieces_and_dim_a_used_hold) {
    Play play = running({3, 5, 0, T}, 5);
    const float preview = 12;
    for (uint8_t slot = 0; slot < 3; ++slot) {
        float min_left = 1e9f, max_right = 0;
        for (uint8_t b = 0; b < 4; ++b) {
            const BlockLook look = preview_block_look(play, {slot, b}, preview);
            ASSERT_TRUE(look.shown);
            EXPECT_EQ(look.size, slot == 0 ? 12.0f : 10.0f);
            min_left = std::min(min_left, look.left);
            max_right = std::max(max_right, look.left + look.size);
        }
        // The box is 4.4 cells wide, here 52.8 px. Equal margins mean the left edge and the right
        // edge add up to that width, as with 8.4 and 44.4.
        EXPECT_FLOAT_EQ(min_left + max_right, 4.4f * preview) << int(slot);  // centred
    }
    // Slots 0 to 2 are the coming pieces and no slot at all means the hold. A fourth slot and an
    // empty hold show nothing.
    EXPECT_FALSE(preview_block_look(play, {uint8_t{3}, 0}, preview).shown);
    EXPECT_FALSE(preview_block_look(play, {std::nullopt, 0}, preview).shown);
    play.game.hold = LINE;
    play.game.hold_used = true;
    const BlockLook held = preview_block_look(play, {std::nullopt, 0}, preview);
    EXPECT_TRUE(held.shown);
    EXPECT_FLOAT_EQ(held.background.a, 0.35f);
    EXPECT_FLOAT_EQ(held.top, 12.0f);  // the line's one row in the middle of three
}

TEST(PuzzleStackLook, texts_follow_the_state) {
    Play play = new_play(1);
    Best best{40};
    play.game.score = 70;
    // The score of 70 already beats the stored 40, so the larger one is shown.
    EXPECT_EQ(hud_text(TxtKind::BestScore, play, best), "70");
    play.countdown = 2.2f;
    // The seconds left are rounded up, so 2.2 reads as 3.
    EXPECT_EQ(hud_text(TxtKind::Countdown, play, best), "3");
    play.countdown = 0.0f;
    play.since_go = 0.35f;
    EXPECT_EQ(hud_text(TxtKind::Countdown, play, best), "Go!");
    // "Go!" fades over 0.7 s, so 0.35 s is halfway, and at 0.7 s the text is empty.
    EXPECT_NEAR(hud_text_colour(TxtKind::Countdown, play)->a, 0.5f, 1e-5);
    play.since_go = 0.7f;
    EXPECT_EQ(hud_text(TxtKind::Countdown, play, best), "");
    EXPECT_FALSE(hud_text(TxtKind::PopTitle, play, best));  // keeps its last words

    play.popup = PopupText{"Single", "+100", 1.12f};
    EXPECT_NEAR(popup_alpha(play), 0.5f, 1e-5);

    play.paused = true;
    EXPECT_EQ(hud_text(TxtKind::PauseLabel, play, best), "Resume");
    EXPECT_EQ(hud_text(TxtKind::PauseIcon, play, best), std::string(ICON_PLAY));

    play.over_for = 0.47f;
    // No value means the text is left as it is. The summary begins at 0.48 s, so 0.47 is just too
    // early.
    EXPECT_FALSE(hud_text(TxtKind::OverSummary, play, best));
    play.over_for = 0.48f;
    play.game.lines = 3;
    EXPECT_EQ(hud_text(TxtKind::OverSummary, play, best), "3 rows \u00B7 70 points");
    // The new_best flag chooses the wording, not a comparison: the score of 70 beats 40, yet the
    // old best is named until the flag is set.
    EXPECT_EQ(hud_text(TxtKind::OverBest, play, best), "Best this time: 40");
    play.new_best = true;
    EXPECT_EQ(hud_text(TxtKind::OverBest, play, best), "New best score!");
}

}  // namespace
