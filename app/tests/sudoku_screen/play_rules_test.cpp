// The Sudoku screen's decisions without a window: intents by mode, points, keys,
// clock and pacing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "vorrel_games/games/sudoku/clock.hpp"
#include "vorrel_games/games/sudoku/keys.hpp"
#include "vorrel_games/games/sudoku/play.hpp"
#include "vorrel_games/games/sudoku/scoring.hpp"

using namespace sudoku_screen_test;
using engine::KeyCode;
using I = SudokuIntent;
using K = IntentKind;

namespace {

// Drives the Sudoku rules as plain function calls: intents change a Play, and the tests look at
// the state that results. The intent tables share one runner, which applies a whole list of
// intents in one call and hands the state before and after to the row's check. The remaining tests
// cover what surrounds that step: keys turned into intents, scoring and best results, clock text,
// and the clock with its update pacing. Time is passed in as a number, so results don't depend on
// the real clock. Table rows are independent, except in the clock test, where each step continues
// from the one before.
struct IntentCase {
    std::string name;
    std::function<void(Play&)> setup;
    std::vector<SudokuIntent> intents;
    std::function<void(const Play& before, const Play& after, const ApplyOutcome&)> check;
};

// Each row gets a new Play, so rows can be added, removed or moved freely. A null setup leaves the
// playing() state alone, but check must be set.
void run_cases(const std::vector<IntentCase>& cases) {
    for (const IntentCase& c : cases) {
        SCOPED_TRACE(c.name);
        Play play = playing();
        if (c.setup) c.setup(play);
        // Copied after the setup, so a check for "nothing changed" compares with the state the
        // intents met, not with the bare playing() state.
        const Play before = play;
        // Now is fixed at 100, so a row that sets clock_started to 40 has 60 s of running time.
        // The fixed sources make new puzzles repeatable; they yield the seed 42 checked further
        // down.
        const ApplyOutcome out = apply_sudoku_intents(play, c.intents, 100.0, fixed_sources());
        c.check(before, play, out);
    }
}

// Writes the answers straight into the board, so no mistake is counted and the solved check does
// not run until the next intent. A keep_open that is none of the four open cells, such as 99,
// fills the whole board.
void fill_all_but(Play& p, size_t keep_open) {
    for (size_t c : {0, 1, 40, 80}) {
        if (c != keep_open) p.game->values[c] = answer_at(c);
    }
}

}  // namespace

TEST(SudokuIntents, playing_mode_table) {
    // Moves take the column step first, then the row step, on cells numbered row by row from 0 to
    // 80. From 40, one left gives 39 and one up takes off 9, giving 30. At cell 0 the moves left
    // and up are dropped one by one, so the later move right still arrives at 1.
    run_cases({
        {"move without a selection selects the centre and ignores the step",
         nullptr,
         {I::move(1, 1)},
         [](const Play&, const Play& p, const ApplyOutcome&) { EXPECT_EQ(p.selected, 40u); }},
        {"moves stop at the edges",
         [](Play& p) { p.selected = 0; },
         {I::move(-1, 0), I::move(0, -1), I::move(1, 0)},
         [](const Play&, const Play& p, const ApplyOutcome&) { EXPECT_EQ(p.selected, 1u); }},
        {"left and up together move diagonally",
         [](Play& p) { p.selected = 40; },
         {I::move(-1, 0), I::move(0, -1)},
         [](const Play&, const Play& p, const ApplyOutcome&) { EXPECT_EQ(p.selected, 30u); }},
        {"a digit without a selection does nothing",
         nullptr,
         {I::digit_of(5)},
         [](const Play& b, const Play& p, const ApplyOutcome&) { EXPECT_EQ(p.game, b.game); }},
        {"a wrong digit is placed and counts a mistake",
         [](Play& p) { p.selected = 0; },
         {I::digit_of(3)},  // 3 is still open at cell 1; cell 0 wants 5
         [](const Play&, const Play& p, const ApplyOutcome&) {
             EXPECT_EQ(p.game->values[0], 3);
             EXPECT_EQ(p.game->mistakes, 1u);
         }},
        {"notes mode toggles a note instead",
         [](Play& p) { p.selected = 0; },
         {I::of(K::ToggleNotes), I::digit_of(5)},
         [](const Play&, const Play& p, const ApplyOutcome&) {
             // Intents in one list act in order, so the toggle already holds for the digit that
             // follows it. The digit then sets bit 5 of the notes and leaves the cell's value
             // empty.
             EXPECT_TRUE(p.notes_mode);
             EXPECT_EQ(p.game->values[0], 0);
             EXPECT_EQ(p.game->notes[0], 1u << 5);
         }},
        {"a complete digit does nothing, in notes mode too",
         [](Play& p) {
             p.game->values[0] = 5;  // with cell 40, the last two 5s
             p.game->values[40] = 5;
             // Cell 1 is still empty, so the digit is refused because all nine 5s are placed, not
             // because the cell is taken. Comparing the whole game also shows that no note was
             // set.
             p.selected = 1;
             p.notes_mode = true;
         },
         {I::digit_of(5)},
         [](const Play& b, const Play& p, const ApplyOutcome&) { EXPECT_EQ(p.game, b.game); }},
        {"undo selects the undone cell and keeps the mistake count",
         [](Play& p) { p.selected = 0; },
         {I::digit_of(3), I::select(3), I::of(K::Undo)},
         [](const Play&, const Play& p, const ApplyOutcome&) {
             // The selection had moved to cell 3 in between, so 0 here comes from the undo itself.
             EXPECT_EQ(p.selected, 0u);
             EXPECT_EQ(p.game->values[0], 0);
             // Undo gives back the digit but not the mistake, so a wrong try still costs points.
             EXPECT_EQ(p.game->mistakes, 1u);
         }},
        {"a hint without a selection fills and selects a cell",
         nullptr,
         {I::of(K::Hint)},
         [](const Play&, const Play& p, const ApplyOutcome&) {
             // Has to stop the check here when nothing is selected, as the next lines dereference
             // the optional. The row does not fix which cell the hint picks.
             ASSERT_TRUE(p.selected.has_value());
             EXPECT_EQ(p.game->values[*p.selected], answer_at(*p.selected));
             EXPECT_TRUE(p.game->hinted[*p.selected]);
             EXPECT_EQ(p.game->hints, 1u);
         }},
        {"new puzzle and the panel intents do nothing while playing",
         nullptr,
         {I::new_puzzle(Difficulty::Hard), I::of(K::KeepPlaying), I::of(K::PlayAgain),
          I::of(K::NewDifficulty)},
         [](const Play& b, const Play& p, const ApplyOutcome&) {
             // The whole game is compared, so even a lost note or a changed counter would fail the
             // row.
             EXPECT_EQ(p.game, b.game);
             EXPECT_EQ(p.mode, SudokuMode::Playing);
         }},
        {"new game opens the chooser over the puzzle",
         nullptr,
         {I::of(K::ChooseDifficulty)},
         [](const Play&, const Play& p, const ApplyOutcome&) {
             EXPECT_EQ(p.mode, SudokuMode::ChooserOverPuzzle);
         }},
        {"back asks for the picker and leaves puzzle and clock",
         [](Play& p) {
             // 10 s have run by now = 100. Back must not add them to secs or stop the clock; it
             // only sets out.back and leaves the rest to the caller.
             p.clock_started = 90.0;
             p.secs = 12.0;
         },
         {I::of(K::Back)},
         [](const Play& b, const Play& p, const ApplyOutcome& out) {
             EXPECT_TRUE(out.back);
             EXPECT_EQ(p.game, b.game);
             EXPECT_EQ(p.clock_started, b.clock_started);
             EXPECT_EQ(p.secs, b.secs);
         }},
        {"a board already equal to the answer is solved by any intent",
         [](Play& p) {
             // 99 matches no open cell, so the board is full and correct before any intent
             // arrives.
             fill_all_but(p, 99);
             p.clock_started = 40.0;
             p.secs = 5.0;
         },
         {I::of(K::ToggleNotes), I::of(K::ToggleNotes)},
         [](const Play&, const Play& p, const ApplyOutcome&) {
             // The first toggle is enough to trigger the solve, although it places no digit.
             EXPECT_EQ(p.mode, SudokuMode::Solved);
             EXPECT_FALSE(p.clock_started.has_value());
             ASSERT_TRUE(p.last_solve.has_value());
             EXPECT_EQ(p.last_solve->secs, 65u);  // 5 + 100 - 40
             EXPECT_TRUE(p.notes_mode);           // the second toggle came after the solve
             // The new best is kept twice: in bests for display and comparison, and in
             // pending_best. Both must carry the same points.
             ASSERT_TRUE(p.pending_best.has_value());
             EXPECT_EQ(p.pending_best->points, p.last_solve->points.total);
             EXPECT_EQ(p.bests[0].points, p.last_solve->points.total);
         }},
    });
}

TEST(SudokuIntents, chooser_and_solved_mode_table) {
    run_cases({
        {"play keys do nothing on the chooser",
         [](Play& p) { p.mode = SudokuMode::Chooser; },
         {I::select(3), I::move(1, 0), I::digit_of(1), I::of(K::Erase), I::of(K::Undo),
          I::of(K::ToggleNotes), I::of(K::Hint), I::of(K::KeepPlaying), I::of(K::PlayAgain)},
         [](const Play& b, const Play& p, const ApplyOutcome&) {
             // None of the listed intents may reach the puzzle while a panel is open, and the two
             // that leave other panels do not leave this one.
             EXPECT_EQ(p.game, b.game);
             EXPECT_EQ(p.selected, b.selected);
             EXPECT_FALSE(p.notes_mode);
             EXPECT_EQ(p.mode, SudokuMode::Chooser);
         }},
        {"a difficulty on the chooser starts a fresh puzzle",
         [](Play& p) {
             p.mode = SudokuMode::ChooserOverPuzzle;
             // Selection, notes mode and seconds are set to values a new puzzle must clear, so a
             // missed reset shows up below.
             p.selected = 4;
             p.notes_mode = true;
             p.secs = 30.0;
         },
         {I::new_puzzle(Difficulty::Medium)},
         [](const Play&, const Play& p, const ApplyOutcome&) {
             EXPECT_EQ(p.mode, SudokuMode::Playing);
             EXPECT_EQ(p.difficulty, Difficulty::Medium);
             EXPECT_EQ(p.game->level, Difficulty::Medium);
             EXPECT_EQ(p.game->seed, 42u);
             // Equal to the givens means that no digit from the earlier puzzle was carried over.
             EXPECT_EQ(p.game->values, p.game->givens);
             EXPECT_FALSE(p.selected.has_value());
             EXPECT_FALSE(p.notes_mode);
             EXPECT_EQ(p.secs, 0.0);
         }},
        {"keep playing returns to the same puzzle",
         [](Play& p) { p.mode = SudokuMode::ChooserOverPuzzle; },
         {I::of(K::KeepPlaying)},
         [](const Play& b, const Play& p, const ApplyOutcome&) {
             EXPECT_EQ(p.mode, SudokuMode::Playing);
             EXPECT_EQ(p.game, b.game);
         }},
        {"solved: play again starts the solved level; new puzzle does nothing",
         [](Play& p) {
             p.mode = SudokuMode::Solved;
             // The setup gives Hard through the game alone. Ending on Hard shows that play again
             // reads the solved game's level and that the Easy request before it was ignored.
             p.game = game_with_open({}, Difficulty::Hard);
         },
         {I::new_puzzle(Difficulty::Easy), I::of(K::PlayAgain)},
         [](const Play&, const Play& p, const ApplyOutcome&) {
             EXPECT_EQ(p.mode, SudokuMode::Playing);
             EXPECT_EQ(p.game->level, Difficulty::Hard);
         }},
        {"solved: new difficulty opens the plain chooser",
         [](Play& p) { p.mode = SudokuMode::Solved; },
         {I::of(K::NewDifficulty)},
         [](const Play&, const Play& p, const ApplyOutcome&) {
             EXPECT_EQ(p.mode, SudokuMode::Chooser);
         }},
        {"back in every other mode asks for the picker",
         [](Play& p) { p.mode = SudokuMode::Solved; },
         {I::of(K::Back)},
         [](const Play&, const Play& p, const ApplyOutcome& out) {
             EXPECT_TRUE(out.back);
             // Back reports the wish to leave but keeps the mode, here as well as while playing.
             EXPECT_EQ(p.mode, SudokuMode::Solved);
         }},
    });
}

TEST(SudokuPoints, table_of_solves) {
    struct Case {
        Difficulty level;
        uint64_t secs;
        uint32_t hints, mistakes;
        // The fields read solve, speed, no_hints, hints_off, mistakes_off, total, floored.
        Points want;
    };
    // Speed shrinks evenly to 0 at the level's time limit: Easy at 450 of 900 s earns 1000 * 450 /
    // 900 = 500. A hint costs a tenth of the base and a mistake a twentieth, so the first row is
    // 1000 + 500 + 250 - 2 * 50 = 1650. A total below a tenth of the base is raised to it and
    // flagged: Expert with ten hints has 8000 - 8000 = 0 and gets 800.
    const std::vector<Case> cases = {
        {Difficulty::Easy, 450, 0, 2, {1000, 500, 250, 0, 100, 1650, false}},
        {Difficulty::Expert, 4000, 10, 0, {8000, 0, 0, 8000, 0, 800, true}},
        {Difficulty::Easy, 0, 0, 0, {1000, 1000, 250, 0, 0, 2250, false}},
        // 1000 + 0 + 0 - 800 - 100 = 100 = base / 10 exactly: not floored.
        {Difficulty::Easy, 900, 8, 2, {1000, 0, 0, 800, 100, 100, false}},
        {Difficulty::Expert, 4000, 2, 3, {8000, 0, 0, 1600, 1200, 5200, false}},
        // Rounding halves away from zero: 2000 * 1 / 1500 * ... = 1.333 -> 1.
        {Difficulty::Medium, 1499, 1, 0, {2000, 1, 0, 200, 0, 1801, false}},
        // Huge counts saturate instead of wrapping.
        {Difficulty::Expert,
         UINT64_MAX,
         UINT32_MAX,
         UINT32_MAX,
         {8000, 0, 0, UINT32_MAX, UINT32_MAX, 800, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.secs << " s, " << c.hints << " hints");
        EXPECT_EQ(compute_points(c.level, c.secs, c.hints, c.mistakes), c.want);
    }
    EXPECT_EQ(points_debug(cases[0].want),
              "Points { solve: 1000, speed: 500, no_hints: 250, hints_off: 0, mistakes_off: 100, "
              "total: 1650, floored: false }");
}

TEST(SudokuPoints, bests_flags_of_a_first_and_a_slower_richer_solve) {
    Play p = playing();
    p.selected = 0;
    // Leaves one digit to place, so the solve happens through a normal intent.
    fill_all_but(p, 0);
    // The clock is not running, so the solve time is these 100 s exactly.
    p.secs = 100.0;
    apply_sudoku_intents(p, {I::digit_of(5)}, 0.0, fixed_sources());
    ASSERT_EQ(p.mode, SudokuMode::Solved);
    EXPECT_TRUE(p.last_solve->outcome.new_points);
    EXPECT_TRUE(p.last_solve->outcome.new_time);
    EXPECT_EQ(solve_debug(p.last_solve->outcome),
              "Solve { before: LevelBest { points: None, secs: None }, new_points: true, "
              "new_time: true }");

    // Slower, but without the mistakes the best was made with: more points.
    p.bests[0] = LevelBest{1000, 50};
    // This solve again takes 100 s without hints or mistakes and scores 1000 + 889 + 250 = 2139.
    // That beats 1000 points, but not 50 s.
    Play again = playing();
    again.bests = p.bests;
    again.selected = 0;
    fill_all_but(again, 0);
    again.secs = 100.0;
    apply_sudoku_intents(again, {I::digit_of(5)}, 0.0, fixed_sources());
    EXPECT_TRUE(again.last_solve->outcome.new_points);
    EXPECT_FALSE(again.last_solve->outcome.new_time);
    // Points and time are separate records: the faster time of the earlier solve stays beside the
    // new points, so one best can combine two solves.
    EXPECT_EQ(again.bests[0].secs, 50u);
    EXPECT_EQ(again.bests[0].points, again.last_solve->points.total);
}

TEST(SudokuClockText, minutes_then_hours) {
    // Seconds are padded to two digits, and minutes only once there is an hour: 3723 = 3600 + 2 *
    // 60 + 3 gives 1:02:03, while 5 gives 0:05.
    const std::vector<std::pair<uint64_t, std::string>> cases = {
        {0, "0:00"},     {5, "0:05"},       {754, "12:34"},
        {3599, "59:59"}, {3600, "1:00:00"}, {3723, "1:02:03"}};
    for (const auto& [secs, text] : cases) EXPECT_EQ(format_clock_text(secs), text) << secs;
}

TEST(SudokuKeys, table_of_frames) {
    struct Case {
        std::string name;
        SudokuMode mode;
        std::vector<KeyCode> held_before;  // pressed earlier: held, not just pressed
        std::vector<KeyCode> pressed;
        std::vector<SudokuIntent> want;
    };
    // The intents follow a fixed order, whatever order the keys were pressed in: undo, digits,
    // left, right, up, down, erase, notes, hint. Keys with the same meaning give one intent, so
    // Delete with Backspace erases once. Escape comes first and drops everything else in that
    // frame.
    const std::vector<Case> cases = {
        {"escape over a puzzle keeps playing and hides the rest",
         SudokuMode::ChooserOverPuzzle,
         {},
         {KeyCode::Escape, KeyCode::Digit1},
         {I::of(K::KeepPlaying)}},
        {"escape on the chooser leaves",
         SudokuMode::Chooser,
         {},
         {KeyCode::Escape},
         {I::of(K::Back)}},
        {"escape while playing leaves",
         SudokuMode::Playing,
         {},
         {KeyCode::Escape, KeyCode::KeyH},
         {I::of(K::Back)}},
        {"escape when solved leaves", SudokuMode::Solved, {}, {KeyCode::Escape}, {I::of(K::Back)}},
        {"play keys do nothing when solved",
         SudokuMode::Solved,
         {},
         {KeyCode::KeyH, KeyCode::KeyN, KeyCode::KeyZ, KeyCode::Digit3, KeyCode::ArrowUp},
         {}},
        {"a digit and its numpad key give one digit",
         SudokuMode::Playing,
         {},
         {KeyCode::Digit5, KeyCode::Numpad5},
         {I::digit_of(5)}},
        {"two digits come in digit order",
         SudokuMode::Playing,
         {},
         {KeyCode::Digit7, KeyCode::Digit3},
         {I::digit_of(3), I::digit_of(7)}},
        {"every key in its fixed order",
         SudokuMode::Playing,
         {},
         {KeyCode::KeyH, KeyCode::KeyN, KeyCode::Delete, KeyCode::Backspace, KeyCode::ArrowDown,
          KeyCode::ArrowUp, KeyCode::ArrowRight, KeyCode::ArrowLeft, KeyCode::Numpad9,
          KeyCode::KeyZ},
         {I::of(K::Undo), I::digit_of(9), I::move(-1, 0), I::move(1, 0), I::move(0, -1),
          I::move(0, 1), I::of(K::Erase), I::of(K::ToggleNotes), I::of(K::Hint)}},
        {"super with z undoes",
         SudokuMode::Playing,
         {KeyCode::SuperLeft},
         {KeyCode::KeyZ},
         {I::of(K::Undo)}},
        {"super with anything else does nothing",
         SudokuMode::Playing,
         {KeyCode::SuperRight},
         {KeyCode::Digit1, KeyCode::ArrowLeft, KeyCode::KeyH},
         {}},
        {"shift with z does nothing",
         SudokuMode::Playing,
         {KeyCode::ShiftLeft},
         {KeyCode::KeyZ},
         {}},
        {"a held key is not pressed again", SudokuMode::Playing, {KeyCode::Digit4}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ButtonInput<KeyCode> keys;
        for (KeyCode k : c.held_before) keys.press(k);
        // Forgets that the keys were just pressed but keeps them held, as at the start of a new
        // frame. Without it the held Digit4 would count as a new press, and the last row would
        // fail.
        keys.clear();
        for (KeyCode k : c.pressed) keys.press(k);
        EXPECT_EQ(key_intents(c.mode, keys), c.want);
    }
}

TEST(SudokuClock, runs_only_while_playable_and_paces_to_match) {
    // One Play runs through all the steps, so each row depends on the mode, occlusion and
    // suspension left by the rows above it.
    Play p = playing();
    struct Step {
        std::string name;
        std::function<void(Play&)> change;
        bool focused;
        bool running;
    };
    // Mode, window visibility, focus and suspension must all allow the clock. Focus is passed in
    // for each step, while the others are stored in the Play; that is why the idle message after
    // suspending leaves the clock stopped even with focus.
    const std::vector<Step> steps = {
        {"playing with focus starts", nullptr, true, true},
        {"the chooser stops", [](Play& q) { q.mode = SudokuMode::ChooserOverPuzzle; }, true, false},
        {"keep playing starts again", [](Play& q) { q.mode = SudokuMode::Playing; }, true, true},
        {"minimising stops", [](Play& q) { q.occluded = true; }, true, false},
        {"restoring starts", [](Play& q) { q.occluded = false; }, true, true},
        {"focus loss stops", nullptr, false, false},
        {"an idle life-cycle message changes nothing",
         [](Play& q) { apply_lifecycle(q, engine::AppLifecycle::Idle); }, false, false},
        {"focus back starts", nullptr, true, true},
        {"suspending stops", [](Play& q) { apply_lifecycle(q, engine::AppLifecycle::WillSuspend); },
         true, false},
        {"idle leaves it suspended",
         [](Play& q) { apply_lifecycle(q, engine::AppLifecycle::Idle); }, true, false},
        {"resuming starts", [](Play& q) { apply_lifecycle(q, engine::AppLifecycle::WillResume); },
         true, true},
    };
    double now = 10.0;
    double running_since = 0.0;
    // The time the test expects, kept apart from the Play. Starting at 12 and stopping at 14 gives
    // 2, the next run from 16 to 18 makes it 4, and so on.
    double counted = 0.0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        now += 2.0;
        if (s.change) s.change(p);
        const bool was_running = p.clock_started.has_value();
        // Adds the whole run since its start, which is right only because the table never has two
        // running steps in a row. Such a pair would count the first stretch twice.
        if (was_running) counted += now - running_since;
        const bool changed = step_clock(p, clock_should_run(p, s.focused), now);
        EXPECT_EQ(p.clock_started.has_value(), s.running);
        // step_clock reports a change only when the clock starts or stops, not when it simply goes
        // on.
        EXPECT_EQ(changed, was_running != s.running);
        if (s.running && !was_running) running_since = now;
        // While the clock runs, the time since clock_started is not yet in secs, so the two sums
        // can only be compared once it has stopped.
        if (!s.running) {
            EXPECT_DOUBLE_EQ(p.secs, counted);
        }
        // A running clock wakes the program every 0.25 s so the shown second stays current; a
        // stopped one needs only every 5 s.
        EXPECT_EQ(sudoku_update_settings(s.running).focused_mode,
                  engine::UpdateMode::reactive_low_power(s.running ? 0.25 : 5.0));
    }
    EXPECT_EQ(sudoku_update_settings(true).unfocused_mode,
              engine::UpdateMode::reactive_low_power(60.0));
    // A clock that would go backwards adds nothing.
    Play back = playing();
    // Stopping at 40 after a start at 50 would add -10 s; the difference is held at 0 so that secs
    // cannot shrink.
    back.clock_started = 50.0;
    step_clock(back, false, 40.0);
    EXPECT_EQ(back.secs, 0.0);
}
