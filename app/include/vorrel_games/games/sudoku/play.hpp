// The Sudoku screen's one state, its input queue and the step that applies the queue:
// every change to the puzzle goes through apply_sudoku_intents.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/app.hpp"
#include "engine/platform/pacing.hpp"
#include "vg_core/store/player_key.hpp"
#include "vg_core/store/sudoku_store.hpp"
#include "vg_core/sudoku/bests.hpp"
#include "vg_core/sudoku/difficulty.hpp"
#include "vg_core/sudoku/game.hpp"
#include "vorrel_games/games/sudoku/scoring.hpp"
#include "vorrel_games/shell/clocks.hpp"
#include "vorrel_games/shell/names.hpp"

namespace vorrel_games::games::sudoku {

using vg_core::sudoku::Difficulty;
using vg_core::sudoku::LevelBest;
using vg_core::sudoku::Solve;
using vg_core::sudoku::SudokuGame;

enum class SudokuMode : uint8_t { Chooser = 0, ChooserOverPuzzle = 1, Playing = 2, Solved = 3 };

struct LastSolve {
    Solve outcome;
    uint64_t secs = 0;
    Points points;
    Difficulty level = Difficulty::Easy;
    // The best could not be written to the bests file (it still counts in memory).
    bool unsaved = false;
};

struct PendingBest {
    Difficulty level = Difficulty::Easy;
    uint32_t points = 0;
    uint64_t secs = 0;
};

struct Play {
    std::optional<uint64_t> selected;
    std::optional<double> clock_started;  // real-time seconds when the clock last started
    double secs = 0.0;                    // seconds gathered up to the last stop
    vg_core::PlayerKey player = vg_core::PlayerKey::guest();
    std::array<LevelBest, 4> bests{};
    std::optional<LastSolve> last_solve;
    std::optional<vg_core::PlayerKey> game_owner;
    std::optional<SudokuGame> game;
    std::optional<PendingBest> pending_best;
    bool notes_mode = false;
    bool suspended = false;
    bool occluded = false;
    SudokuMode mode = SudokuMode::Chooser;
    Difficulty difficulty = Difficulty::Easy;
};

enum class IntentKind : uint8_t {
    Select = 0,
    Move = 1,
    Digit = 2,
    Erase = 3,
    Undo = 4,
    ToggleNotes = 5,
    Hint = 6,
    ChooseDifficulty = 7,
    NewPuzzle = 8,
    KeepPlaying = 9,
    PlayAgain = 10,
    NewDifficulty = 11,
    Back = 12,
};

// One input; only the payload of its kind is meaningful.
struct SudokuIntent {
    IntentKind kind = IntentKind::Back;
    uint64_t cell = 0;                    // Select
    int32_t dx = 0;                       // Move
    int32_t dy = 0;                       // Move
    uint8_t digit = 0;                    // Digit
    Difficulty level = Difficulty::Easy;  // NewPuzzle

    static SudokuIntent of(IntentKind k) { return SudokuIntent{.kind = k}; }
    static SudokuIntent select(uint64_t c) { return {.kind = IntentKind::Select, .cell = c}; }
    static SudokuIntent move(int32_t x, int32_t y) {
        return {.kind = IntentKind::Move, .dx = x, .dy = y};
    }
    static SudokuIntent digit_of(uint8_t d) { return {.kind = IntentKind::Digit, .digit = d}; }
    static SudokuIntent new_puzzle(Difficulty l) {
        return {.kind = IntentKind::NewPuzzle, .level = l};
    }
    bool operator==(const SudokuIntent&) const = default;
};

// The queue producers append to; apply_sudoku_intents takes it whole each frame.
struct Intents {
    std::vector<SudokuIntent> queue;
};

// What starting a puzzle reads: the seed and the clock that times the generator.
struct PuzzleSources {
    std::function<uint64_t()> seed;
    std::function<double()> monotonic_secs;
};

struct ApplyOutcome {
    bool back = false;  // the picker was asked for
};

// secs plus, while the clock runs, max(0, now - clock_started).
[[nodiscard]] double elapsed_secs(const Play& play, double now);

// A fresh puzzle of `level`: Playing, nothing selected, notes off, clock stopped at 0.
void start_sudoku_puzzle(Play& play, Difficulty level, const PuzzleSources& sources);

// Scores the solved puzzle, updates the bests in memory and sets pending_best.
void solve_puzzle(Play& play, double now);

// Applies each intent in order by mode, solving when the values reach the solution.
ApplyOutcome apply_sudoku_intents(Play& play, const std::vector<SudokuIntent>& intents, double now,
                                  const PuzzleSources& sources);

// The seed (wall-clock nanoseconds since 1970, 1 before it) and the generation timer.
[[nodiscard]] PuzzleSources puzzle_sources(const Clocks& clocks);

// Every frame: takes the queue and applies it; one redraw request when it held anything.
// An empty queue touches nothing.
void sudoku_apply_intents(engine::ResMut<Intents> intents, engine::ResMut<Play> play,
                          engine::Res<engine::RealTime> time, engine::Res<Clocks> clocks,
                          engine::ResMut<engine::NextState<Screen>> next,
                          engine::MessageWriter<engine::RequestRedraw> redraw);

}  // namespace vorrel_games::games::sudoku
