// What the grid, the HUD, the pad and the panel show for a play state, without a window.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "vorrel_games/games/sudoku/draw_grid.hpp"
#include "vorrel_games/games/sudoku/draw_pad.hpp"
#include "vorrel_games/games/sudoku/panel.hpp"

using namespace sudoku_screen_test;

namespace {

// Feeds hand-built Play states to the functions that decide what the screen shows, and compares
// the colours and texts they return, so no window or drawing is needed. In the grid and pad tables
// each row starts from a new playing() state and changes it through a small setup function, so no
// row sees what another did. Other tests change one Play step by step, which makes the order of
// their lines matter. Failures inside the named tables carry the row's name through SCOPED_TRACE.
engine::Color alpha(engine::Color c, float a) {
    c.a = a;
    return c;
}

}  // namespace

TEST(SudokuGridLook, table_of_cells) {
    // Cells 0, 1, 40, 80 are open; answers 5, 3, 5, 9. Cell 2 holds a given 4.
    struct Case {
        std::string name;
        std::function<void(Play&)> setup;
        // Only the cells listed here are compared. A CellLook reads background, digit colour,
        // digit, with 0 for an empty cell.
        std::vector<std::pair<uint64_t, CellLook>> want;
    };
    const std::vector<Case> cases = {
        {"no game: plain and empty",
         [](Play& p) { p.game.reset(); },
         {{0, {CELL, CREAM, 0}}, {40, {CELL, CREAM, 0}}}},
        {"no selection: only wrong digits stand out",
         [](Play& p) { p.game->values[1] = 7; },
         {{1, {ERROR_BG, RED, 7}}, {2, {CELL, CREAM, 4}}, {0, {CELL, PLAYER_BLUE, 0}}}},
        {"a wrong digit in the selected cell keeps the selection",
         [](Play& p) {
             // Cell 1 wants 3, so a 7 there is wrong. The selection keeps its background and only
             // the digit turns red.
             p.game->values[1] = 7;
             p.selected = 1;
         },
         {{1, {SELECTED, RED, 7}}}},
        {"a wrong digit elsewhere shows the error even in a peer holding the same digit",
         [](Play& p) {
             p.game->values[1] = 4;  // wrong, and equal to the given 4 selected at cell 2
             p.selected = 2;
         },
         {{1, {ERROR_BG, RED, 4}}, {2, {SELECTED, CREAM, 4}}}},
        {"an empty selection lights row, column and box, no same digit",
         [](Play& p) { p.selected = 40; },
         {{36, {PEER, CREAM, 4}},
          {4, {PEER, CREAM, 7}},
          {30, {PEER, CREAM, 7}},
          {0, {CELL, PLAYER_BLUE, 0}},
          {41, {PEER, CREAM, 3}}}},
        {"a selected 5 lights every other 5",
         [](Play& p) {
             // 5 is the right answer here, so it shows in the player's blue. Cell 14 (row 1,
             // column 5, counting from 0) shares no row, column or box with cell 40 and gets the
             // same-digit background; cell 44 shares row 4 and holds a 1, so it is a plain peer.
             p.game->values[40] = 5;
             p.selected = 40;
         },
         {{40, {SELECTED, PLAYER_BLUE, 5}}, {14, {SAME_DIGIT, CREAM, 5}}, {44, {PEER, CREAM, 1}}}},
        {"a hinted digit is gold",
         [](Play& p) {
             // The 9 is correct and was not a given, so without the hinted flag it would be blue.
             // The flag wins over that.
             p.game->values[80] = 9;
             p.game->hinted[80] = true;
         },
         {{80, {CELL, GOLD, 9}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play p = playing();
        // Called without a null check, so each row of this table needs a setup; an empty
        // std::function would throw here.
        c.setup(p);
        const auto looks = cell_looks(p);
        for (const auto& [cell, want] : c.want) {
            EXPECT_EQ(looks[cell], want) << "cell " << cell;
        }
    }
}

TEST(SudokuGridLook, notes_show_on_empty_cells_and_match_the_selected_digit) {
    Play p = playing();
    // Bit n of the mask stands for digit n, so notes 5 and 3 give 32 + 8 = 40. Digit 4 has no bit
    // set and its text comes back empty.
    p.game->notes[0] = (1u << 5) | (1u << 3);
    p.game->notes[13] = 1u << 5;  // a filled cell never shows its notes
    EXPECT_EQ(note_look(p, 0, 5).text, "5");
    EXPECT_EQ(note_look(p, 0, 5).colour, MUTED);
    EXPECT_EQ(note_look(p, 0, 4).text, "");
    EXPECT_EQ(note_look(p, 13, 5).text, "");
    // Selecting a cell that holds a 5 lights the matching note in cell 0, while its note 3 stays
    // muted.
    p.selected = 14;  // holds a 5
    EXPECT_EQ(note_look(p, 0, 5).colour, PLAYER_BLUE);
    EXPECT_EQ(note_look(p, 0, 3).colour, MUTED);
}

TEST(SudokuHud, texts_by_kind) {
    Play p = playing();
    // The clock is not running yet, so the HUD shows these stored seconds alone, cut down to whole
    // ones: 3599.4 gives 59:59, not 1:00:00.
    p.secs = 3599.4;
    EXPECT_EQ(hud_text(0, p, 0), (HudText{"Easy", CREAM}));
    EXPECT_EQ(hud_text(1, p, 0), (HudText{"No mistakes", MUTED}));
    EXPECT_EQ(hud_text(2, p, 0), (HudText{"59:59", CREAM}));
    EXPECT_EQ(hud_text(3, p, 0), (HudText{"off", MUTED}));
    // Running time is added to the stored seconds before the fraction is dropped: 3599.4 + (10.6 -
    // 10.0) reaches 3600, which also brings in the hours field.
    p.clock_started = 10.0;
    EXPECT_EQ(hud_text(2, p, 10.6), (HudText{"1:00:00", CREAM}));
    p.game->mistakes = 1;
    EXPECT_EQ(hud_text(1, p, 0), (HudText{"1 mistake", RED}));
    p.game->mistakes = 2;
    EXPECT_EQ(hud_text(1, p, 0), (HudText{"2 mistakes", RED}));
    p.notes_mode = true;
    EXPECT_EQ(hud_text(3, p, 0), (HudText{"on", GOLD}));
    p.mode = SudokuMode::Solved;
    // The optional must hold a value before secs is set through it. Once solved, the HUD takes its
    // time from here, so now = 5000 and the clock_started still set above have no effect.
    p.last_solve = LastSolve{};
    p.last_solve->secs = 75;
    EXPECT_EQ(hud_text(2, p, 5000), (HudText{"1:15", CREAM}));
    // Without a game the level and mistake texts are empty, but the clock still shows 0:00.
    Play none;
    EXPECT_EQ(hud_text(0, none, 0), (HudText{"", CREAM}));
    EXPECT_EQ(hud_text(1, none, 0), (HudText{"", MUTED}));
    EXPECT_EQ(hud_text(2, none, 0), (HudText{"0:00", CREAM}));
}

TEST(SudokuPadLook, table_of_digits_and_tools) {
    const engine::Color faded_muted = alpha(MUTED, 0.35f);
    // The fields read fill, border, digit colour, caption, caption colour.
    const PadLook full{BUTTON_FILL, BUTTON_BORDER, CREAM, "9 left", MUTED};
    struct Case {
        std::string name;
        // May be null, for a row that uses the playing() state as it is; the loop checks before
        // calling it.
        std::function<void(Play&)> setup;
        uint8_t digit;
        PadLook want;
    };
    const std::vector<Case> cases = {
        {"no game: nine left at full strength", [](Play& p) { p.game.reset(); }, 4, full},
        {"notes mode turns digits blue",
         [](Play& p) {
             // The blue of notes mode does not depend on a puzzle being present.
             p.game.reset();
             p.notes_mode = true;
         },
         4,
         {BUTTON_FILL, BUTTON_BORDER, PLAYER_BLUE, "9 left", MUTED}},
        {"two 5s still open", nullptr, 5, {BUTTON_FILL, BUTTON_BORDER, CREAM, "2 left", MUTED}},
        {"nine 3s with one wrong: 0 left, not done",
         [](Play& p) { p.game->values[0] = 3; },
         3,
         {BUTTON_FILL, BUTTON_BORDER, CREAM, "0 left", MUTED}},
        {"ten 3s never go below 0",
         [](Play& p) {
             // Cell 1 is the only open cell that wants a 3, so eight are on the board already.
             // These three make eleven, and 9 - 11 must show as 0 rather than a negative or
             // wrapped count.
             p.game->values[0] = 3;
             p.game->values[40] = 3;
             p.game->values[80] = 3;
         },
         3,
         {BUTTON_FILL, BUTTON_BORDER, CREAM, "0 left", MUTED}},
        {"a finished digit fades, also in notes mode",
         [](Play& p) { p.notes_mode = true; },
         4,
         {alpha(BUTTON_FILL, 0.35f), alpha(BUTTON_BORDER, 0.35f), faded_muted, "done",
          faded_muted}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play p = playing();
        if (c.setup) c.setup(p);
        EXPECT_EQ(pad_look(p, c.digit), c.want);
    }

    Play p = playing();
    const ToolLook plain{BUTTON_FILL, BUTTON_BORDER, CREAM};
    // Tool 0 is dimmed to half strength while there is no move to undo; the other three look the
    // same with or without a selection.
    EXPECT_EQ(tool_look(p, 0), (ToolLook{BUTTON_FILL, BUTTON_BORDER, alpha(MUTED, 0.5f)}));
    for (uint8_t t : {1, 2, 3}) EXPECT_EQ(tool_look(p, t), plain);
    p.selected = 0;
    // Goes through the intents instead of writing the value, because only a real move gives undo
    // something to take back. Three cells stay open, so the puzzle is not solved by it.
    apply_sudoku_intents(p, {SudokuIntent::digit_of(5)}, 0, fixed_sources());
    EXPECT_EQ(tool_look(p, 0), plain);
    p.notes_mode = true;
    EXPECT_EQ(tool_look(p, 2), (ToolLook{NOTES_FACE, GOLD, GOLD}));
    EXPECT_EQ(tool_look(p, 1), plain);
}

TEST(SudokuPanelText, points_grouped_breakdown_and_card_width) {
    const std::vector<std::pair<uint32_t, std::string>> grouped = {{0, "0"},
                                                                   {999, "999"},
                                                                   {1000, "1,000"},
                                                                   {1234567, "1,234,567"},
                                                                   {4294967295u, "4,294,967,295"}};
    for (const auto& [n, text] : grouped) EXPECT_EQ(format_points_grouped(n), text);

    // Parts worth nothing are left out: at 4000 s there is no speed bonus, and with hints used no
    // bonus for doing without.
    EXPECT_EQ(breakdown_text(compute_points(Difficulty::Expert, 4000, 2, 3)),
              "8,000\u00A0solve  \u00B7  -1,600\u00A0for\u00A02\u00A0hints  \u00B7  "
              "-1,200\u00A0for\u00A03\u00A0mistakes");
    EXPECT_EQ(breakdown_text(compute_points(Difficulty::Easy, 0, 0, 0)),
              "1,000\u00A0solve  \u00B7  +1,000\u00A0speed  \u00B7  +250\u00A0no\u00A0hints");
    // 1000 - 1200 - 50 would be -250, so the total is held at a tenth of the base, 100, and the
    // text says so at the end.
    EXPECT_EQ(breakdown_text(compute_points(Difficulty::Easy, 950, 12, 1)),
              "1,000\u00A0solve  \u00B7  -1,200\u00A0for\u00A012\u00A0hints  \u00B7  "
              "-50\u00A0for\u00A01\u00A0mistake  \u00B7  never\u00A0below\u00A0100");

    // The card stops growing at 380, so windows of 600 and 1280 get the same width.
    for (const auto& [window, card] :
         std::vector<std::pair<float, float>>{{300, 240}, {400, 336}, {600, 380}, {1280, 380}}) {
        EXPECT_EQ(card_width(window), card) << window;
    }
}

TEST(SudokuPanelText, record_lines_table) {
    struct Case {
        std::string name;
        Solve outcome;
        LevelBest best_now;
        // nullopt means that no line is shown. A first solve has a score line only, as there is no
        // earlier time to compare with.
        std::optional<RecordLine> score;
        std::optional<RecordLine> time;
    };
    using S = LineStyle;
    const std::vector<Case> cases = {
        {"first solve",
         {{}, true, true},
         {2139, 100},
         RecordLine{"Your first Easy solve!", S::GoldIcon},
         std::nullopt},
        {"more points, not faster",
         {{1500, 60}, true, false},
         {2139, 60},
         RecordLine{"New best! (was 1,500)", S::GoldIcon},
         RecordLine{"Your best Easy time is 1:00", S::Muted}},
        {"faster, not more points",
         {{2500, 200}, false, true},
         {2500, 100},
         RecordLine{"Your best Easy score is 2,500", S::Muted},
         RecordLine{"Your fastest yet (was 3:20)", S::Gold}},
        {"an earlier best with only a time: was 0",
         {{std::nullopt, 50}, true, false},
         {2139, 50},
         RecordLine{"New best! (was 0)", S::GoldIcon},
         RecordLine{"Your best Easy time is 0:50", S::Muted}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 100 s on Easy scores 1000 + 1000 * 800 / 900, rounded to 889, + 250 = 2139, the figure
        // used in the rows with a new points best.
        LastSolve solve{c.outcome, 100, compute_points(Difficulty::Easy, 100, 0, 0),
                        Difficulty::Easy};
        std::array<LevelBest, 4> bests{};
        // Slot 0 belongs to Easy and has to match the level in the solve above, since the lines
        // look up the best by that level.
        bests[0] = c.best_now;
        EXPECT_EQ(score_record_line(solve, bests), c.score);
        EXPECT_EQ(time_record_line(solve, bests), c.time);
    }
}
