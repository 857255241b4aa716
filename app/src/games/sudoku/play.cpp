/*
 * Turns queued player intents into changes to a Play and finishes the puzzle once its grid matches
 * the solution. sudoku_apply_intents empties the queue and hands the batch to
 * apply_sudoku_intents, which routes each intent by the mode at that moment. Time is held in two
 * parts, the banked secs and the stretch running since clock_started, so each now passed in must
 * come from the same clock that set clock_started.
 */
#include "vorrel_games/games/sudoku/play.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "engine/app/log.hpp"
#include "vg_base/clock.hpp"
#include "vg_base/saturating.hpp"
#include "vg_core/sudoku/generator.hpp"
#include "vorrel_games/games/sudoku/log.hpp"

namespace vorrel_games::games::sudoku {

namespace vs = vg_core::sudoku;

namespace {

// Cells are numbered row by row from 0, so the middle one is row 4, column 4: 4 * 9 + 4 = 40.
constexpr uint64_t CENTRE_CELL = 40;

// The mode test makes a solve count once: solve_puzzle leaves Playing, so later intents in the
// same batch cannot score the finished grid again.
bool solved(const Play& play) {
    return play.mode == SudokuMode::Playing && play.game &&
           play.game->values == play.game->solution;
}

// Clearing clock_started after banking the stretch makes a second call harmless. The max keeps a
// now earlier than the start from taking time away.
void stop_clock(Play& play, double now) {
    if (play.clock_started) {
        play.secs += std::max(0.0, now - *play.clock_started);
        play.clock_started.reset();
    }
}

void apply_playing(Play& play, const SudokuIntent& intent, ApplyOutcome& out) {
    switch (intent.kind) {
        case IntentKind::Select:
            if (intent.cell < vs::CELL_COUNT) play.selected = intent.cell;
            break;
        case IntentKind::Move: {
            // With nothing selected, the first arrow press only lands on the centre; its direction
            // is not applied.
            if (!play.selected) {
                play.selected = CENTRE_CELL;
                break;
            }
            // The signed casts matter at the edges: row 0 with dy -1 must give -1 and clamp to 0,
            // not wrap to a huge unsigned number. Moves stop at the border, so cell 8 with dx 1
            // stays at cell 8.
            const int64_t row =
                std::clamp<int64_t>(static_cast<int64_t>(*play.selected / 9) + intent.dy, 0, 8);
            const int64_t col =
                std::clamp<int64_t>(static_cast<int64_t>(*play.selected % 9) + intent.dx, 0, 8);
            play.selected = static_cast<uint64_t>(row * 9 + col);
            break;
        }
        case IntentKind::Digit:
            // A digit that digit_complete reports as done is refused in both modes, as a note as
            // well as a value.
            if (play.selected && play.game && !vs::digit_complete(*play.game, intent.digit)) {
                if (play.notes_mode) {
                    vs::toggle_note(*play.game, *play.selected, intent.digit);
                } else {
                    vs::place_digit(*play.game, *play.selected, intent.digit);
                }
            }
            break;
        case IntentKind::Erase:
            if (play.game && play.selected) vs::erase_cell(*play.game, *play.selected);
            break;
        case IntentKind::Undo:
            if (play.game) {
                // The selection follows the cell that was undone; when there is nothing to undo it
                // stays where it was.
                if (std::optional<vs::Cell> cell = vs::undo_move(*play.game)) play.selected = *cell;
            }
            break;
        case IntentKind::ToggleNotes:
            play.notes_mode = !play.notes_mode;
            break;
        case IntentKind::Hint:
            if (play.game) {
                std::optional<vs::Cell> selected;
                if (play.selected) selected = *play.selected;
                if (std::optional<vs::Cell> cell = vs::give_hint(*play.game, selected)) {
                    play.selected = *cell;
                }
            }
            break;
        case IntentKind::ChooseDifficulty:
            // Only the mode changes. The game stays in place, which is what lets KeepPlaying
            // return to it.
            play.mode = SudokuMode::ChooserOverPuzzle;
            break;
        case IntentKind::Back:
            out.back = true;
            break;
        default:
            break;
    }
}

void apply_other(Play& play, const SudokuIntent& intent, const PuzzleSources& sources,
                 ApplyOutcome& out) {
    const SudokuMode mode = play.mode;
    switch (intent.kind) {
        case IntentKind::ChooseDifficulty:
        case IntentKind::NewDifficulty:
            if (mode == SudokuMode::Solved) play.mode = SudokuMode::Chooser;
            break;
        case IntentKind::NewPuzzle:
            // NewPuzzle is ignored on the Solved screen; from there the player restarts with
            // PlayAgain or first moves to Chooser.
            if (mode != SudokuMode::Solved) start_sudoku_puzzle(play, intent.level, sources);
            break;
        case IntentKind::KeepPlaying:
            if (mode == SudokuMode::ChooserOverPuzzle) play.mode = SudokuMode::Playing;
            break;
        case IntentKind::PlayAgain:
            if (mode == SudokuMode::Solved && play.game) {
                start_sudoku_puzzle(play, play.game->level, sources);
            }
            break;
        case IntentKind::Back:
            out.back = true;
            break;
        default:
            break;
    }
}

}  // namespace

// Reads the total without banking anything, using the same sum and the same guard against a
// backward clock as stop_clock.
double elapsed_secs(const Play& play, double now) {
    double out = play.secs;
    if (play.clock_started) out += std::max(0.0, now - *play.clock_started);
    return out;
}

// Replaces the current game and everything tied to it. Banked time and clock_started are both
// cleared, so no time from the old puzzle leaks into the new one. The monotonic clock is used here
// only to time the generation for the log.
void start_sudoku_puzzle(Play& play, Difficulty level, const PuzzleSources& sources) {
    const uint64_t seed = sources.seed();
    const double began = sources.monotonic_secs();
    const vs::SudokuPuzzle puzzle = vs::generate_puzzle(seed, level);
    const double took_ms = (sources.monotonic_secs() - began) * 1000.0;
    const auto clues =
        std::count_if(puzzle.givens.begin(), puzzle.givens.end(), [](uint8_t v) { return v != 0; });
    engine::log::info(LOG_TARGET, "sudoku: new {} puzzle, seed {}, {} clues, made in {:.1f} ms",
                      vs::difficulty_name(level), seed, clues, took_ms);
    play.game = vs::new_sudoku_game(puzzle);
    play.mode = SudokuMode::Playing;
    play.selected.reset();
    play.notes_mode = false;
    play.clock_started.reset();
    play.secs = 0.0;
    play.difficulty = level;
}

// Requires play.game to be set. The clock is stopped first so that the final stretch is part of
// the scored time.
void solve_puzzle(Play& play, double now) {
    stop_clock(play, now);
    const uint64_t s = vg::saturating_cast_f64<uint64_t>(std::max(0.0, play.secs));
    const Difficulty level = play.game->level;
    const Points points = compute_points(level, s, play.game->hints, play.game->mistakes);
    // A reference, so record_solve works on the stored entry for this level and not on a copy.
    LevelBest& best = play.bests[vs::difficulty_index(level)];
    const Solve outcome = vs::record_solve(best, points.total, s);
    play.last_solve = LastSolve{outcome, s, points, level, false};
    play.pending_best = PendingBest{level, points.total, s};
    play.mode = SudokuMode::Solved;
    engine::log::info(LOG_TARGET, "sudoku: solved {} in {}, {} points ({}), {}",
                      vs::difficulty_name(level), format_clock_text(s), points.total,
                      points_debug(points), solve_debug(outcome));
}

ApplyOutcome apply_sudoku_intents(Play& play, const std::vector<SudokuIntent>& intents, double now,
                                  const PuzzleSources& sources) {
    ApplyOutcome out;
    for (const SudokuIntent& intent : intents) {
        // The mode is read afresh for each intent, so ChooseDifficulty followed by NewPuzzle in
        // one batch works: the first goes to apply_playing, the second to apply_other.
        if (play.mode == SudokuMode::Playing) {
            apply_playing(play, intent, out);
        } else {
            apply_other(play, intent, sources, out);
        }
        if (solved(play)) solve_puzzle(play, now);
    }
    return out;
}

// The lambda keeps its own copy of the wall clock, so the result does not depend on clocks staying
// alive. Each seed call reads the time again, in nanoseconds.
PuzzleSources puzzle_sources(const Clocks& clocks) {
    return PuzzleSources{[wall = clocks.wall_ticks] { return vg::unix_nanos_from_ticks(wall()); },
                         clocks.monotonic};
}

void sudoku_apply_intents(engine::ResMut<Intents> intents, engine::ResMut<Play> play,
                          engine::Res<engine::RealTime> time, engine::Res<Clocks> clocks,
                          engine::ResMut<engine::NextState<Screen>> next,
                          engine::MessageWriter<engine::RequestRedraw> redraw) {
    if (intents.get().queue.empty()) return;
    // Swapping in an empty queue before applying means each intent is handled once.
    const std::vector<SudokuIntent> queue = std::exchange(intents->queue, {});
    const ApplyOutcome out =
        apply_sudoku_intents(*play, queue, time->elapsed_secs_f64(), puzzle_sources(*clocks));
    if (out.back) next->set(Screen::Picker);
    redraw.write(engine::RequestRedraw{});
}

}  // namespace vorrel_games::games::sudoku
