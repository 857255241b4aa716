// The Puzzle Stack game being played with what the screen shows about it, the intent
// codes of keys and controls, and the tick that applies intents and time to it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vg_core/puzzlestack/game.hpp"
#include "vg_core/store/player_key.hpp"

namespace vorrel_games::games::puzzlestack {

inline constexpr std::string_view LOG_TARGET = "vorrel_games::games::puzzlestack";
inline constexpr uint8_t GAME_INDEX = 1;

// The codes keys and controls push; the tick applies them in order.
enum class Intent : uint8_t {
    Left = 0,
    Right = 1,
    Down = 2,
    TurnLeft = 3,
    TurnRight = 4,
    Drop = 5,
    Hold = 6,
    WellTap = 7,
    Pause = 8,
    KeepPlaying = 9,
    PlayAgain = 10,
};
inline constexpr size_t INTENT_COUNT = 11;
[[nodiscard]] constexpr size_t code(Intent i) {
    return static_cast<size_t>(i);
}

// The rows that flash after a clearing lock, over the well as it was before the clear.
struct Clearing {
    std::vector<uint32_t> rows;
    vg_core::puzzlestack::Well before{};
    float t = 0.0f;
};

struct PopupText {
    std::string title;
    std::string detail;
    float age = 0.0f;
};

struct Play {
    vg_core::puzzlestack::PuzzleStackGame game;
    std::string notice;  // where the finished score went
    std::optional<Clearing> clearing;
    std::optional<PopupText> popup;
    std::optional<float> over_for;  // present once the game over is recorded
    float countdown = 3.0f;
    float since_go = 0.0f;
    bool paused = false;
    bool new_best = false;
};

// The best finished score of this run of the program, for every player.
struct Best {
    uint32_t score = 0;
};

// Whose game Play holds; empty until the screen is first entered.
struct Whose {
    std::optional<vg_core::PlayerKey> player;
};

// Held flags and press looks of the controls, and the queue of intents.
struct Controls {
    std::vector<uint8_t> intents;
    std::array<float, INTENT_COUNT> flash{};
    int32_t repeat_dir = 0;
    float repeat_wait = 0.0f;
    float repeat_step = 0.0f;
    std::array<bool, INTENT_COUNT> held{};
};

inline constexpr float FLASH_SECS = 0.12f;
inline constexpr float MAX_FRAME_SECS = 0.1f;
inline constexpr float CLEAR_FLASH_SECS = 0.35f;
inline constexpr float POPUP_SECS = 1.4f;
inline constexpr float REPEAT_DELAY_SECS = 0.16f;
inline constexpr float REPEAT_STEP_SECS = 0.045f;

inline constexpr std::string_view ZERO_SCORE_NOTICE =
    "A score of 0 doesn't go to the family board.";

// A finished game's score as the family board gets it.
struct FinishedScore {
    uint32_t score = 0;
    uint32_t lines = 0;
    uint32_t level = 1;
};
// Hands a finished score (above 0) over and returns the sentence for the player.
using HandOver = std::function<std::string(const FinishedScore&)>;

// A new game for the seed, with its countdown.
[[nodiscard]] Play new_play(uint32_t seed);
// The time part of a seed from a precise wall-clock reading: the low 32 bits of
// nanoseconds since 1970, or 1 before 1970.
[[nodiscard]] uint32_t clock_seed(uint64_t wall_ticks);

// What one frame does to the game: `clock_part` is clock_seed of the wall clock now
// (used only when a new game starts).
void tick(Play& play, Controls& controls, Best& best, float frame_secs, uint32_t clock_part,
          const HandOver& hand_over);

// Handles a lock: the popup words, the flash of the cleared rows, and a game over.
void clear_popup(Play& play, Best& best, vg_core::puzzlestack::LockOutcome outcome,
                 const HandOver& hand_over);
// Records the end of the game once: the best, the log line and the hand-over.
void record_game_over(Play& play, Best& best, const HandOver& hand_over);

// The title of a clear's popup.
[[nodiscard]] std::string clear_title(const vg_core::puzzlestack::LockOutcome& outcome);
// "+{points}", or with a combo running "Combo ×{combo + 1}  +{points}".
[[nodiscard]] std::string clear_detail(const vg_core::puzzlestack::LockOutcome& outcome);

}  // namespace vorrel_games::games::puzzlestack
