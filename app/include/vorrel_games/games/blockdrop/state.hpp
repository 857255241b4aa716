// The Blockdrop screen's state: the run of the rules with everything the screen keeps
// around it (held shape, effects and their start times, panels), the queue of what the
// player asked for, and the measures the layout fitting works out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/assets/handle.hpp"
#include "engine/assets/kinds.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/math.hpp"
#include "vg_core/blockdrop/game.hpp"
#include "vg_core/store/player_key.hpp"
#include "vg_family/sync/handle.hpp"

namespace vorrel_games::games::blockdrop {

using vg_core::blockdrop::BlockdropGame;
using vg_core::blockdrop::Shape;

// A board cell or keyboard cursor as (row, column); may lie off the board.
struct RowCol {
    int32_t row = 0;
    int32_t col = 0;
    friend bool operator==(const RowCol&, const RowCol&) = default;
};

// Mouse hold phases of a held shape.
inline constexpr int32_t DRAG_NONE = -1;     // keys or touch
inline constexpr int32_t DRAG_PRESSED = 0;   // pressed, not yet moved 5 px
inline constexpr int32_t DRAG_DRAGGING = 1;  // moving with the button held
inline constexpr int32_t DRAG_CARRYING = 2;  // clicked: follows the pointer

// The shape the player picked up from the tray.
struct Held {
    std::optional<RowCol> spot;  // where it lands if dropped now
    const Shape* shape = nullptr;
    uint8_t color = 1;
    engine::Entity ghost;
    uint32_t slot = 0;
    engine::Vec2 pointer;
    RowCol hover{-99, -99};
    std::optional<RowCol> cursor;  // present while the keys move it
    int32_t drag = DRAG_NONE;
    engine::Vec2 press;
    float lift = 0.0f;
    bool touch = false;  // picked up by a touch
    bool moved = false;  // a Move intent reached it
};

struct ClearingCell {
    uint32_t row = 0;
    uint32_t col = 0;
    float at = 0.0f;
    uint8_t color = 0;
};
struct LandedCell {
    uint32_t row = 0;
    uint32_t col = 0;
    float at = 0.0f;
};
inline constexpr uint8_t WORD_CROSS = 0;
inline constexpr uint8_t WORD_PERFECT = 1;
inline constexpr uint8_t WORD_CLEARED = 2;
struct Word {
    float at = 0.0f;
    uint8_t kind = 0;
};
struct Roll {
    float from = 0.0f;
    float to = 0.0f;
    float start = 0.0f;
    float duration = 0.0f;
};
struct Shake {
    float start = 0.0f;
    float strength = 0.0f;
};

inline constexpr uint8_t OVER_NONE = 0;
inline constexpr uint8_t OVER_NO_ROOM = 1;
inline constexpr uint8_t OVER_GAME_OVER = 2;

using ScoreSaveStatus = vg_family::sync::ScoreSaveStatus;

struct Play {
    BlockdropGame game;
    std::optional<Held> held;
    std::optional<vg_core::PlayerKey> player;
    std::vector<ClearingCell> clearing;
    std::vector<LandedCell> landed;
    std::vector<Word> words;
    std::optional<ScoreSaveStatus> saved_status;
    std::optional<float> wave_at;
    std::optional<float> panel_at;
    std::optional<Roll> roll;
    std::optional<Shake> shake;
    std::optional<RowCol> last_cursor;
    uint32_t best = 0;
    uint32_t best_before = 0;
    float shown_score = 0.0f;
    float words_until = 0.0f;
    std::array<float, 3> dealt_at{0.0f, 0.0f, 0.0f};
    bool confirm_restart = false;
    uint8_t over = OVER_NONE;
};

enum class BlockdropAction : uint8_t {
    PlayAgain = 0,
    SecondChance = 1,
    EndGame = 2,
    Restart = 3,
    RestartYes = 4,
    RestartNo = 5
};
[[nodiscard]] std::string_view action_name(BlockdropAction a);

namespace intent {
struct PickUp {
    bool touch = false;
    uint32_t slot = 0;
    engine::Vec2 at;
};
struct Move {
    engine::Vec2 at;
};
struct Drop {};
struct PutBack {};
struct Button {
    BlockdropAction action = BlockdropAction::PlayAgain;
};
}  // namespace intent

using Intent =
    std::variant<intent::PickUp, intent::Move, intent::Drop, intent::PutBack, intent::Button>;

struct Intents {
    std::vector<Intent> queue;
};

struct Metrics {
    float cell = 40.0f;
    float tray = 40.0f;
    bool wide = false;
    friend bool operator==(const Metrics&, const Metrics&) = default;
};

struct Icons {
    engine::Handle<engine::Font> font;
};

inline constexpr const char* ICON_FONT_PATH = "blockdrop/Phosphor-Bold.ttf";

// The seed of a new game from the wall clock in nanoseconds since 1970 (1 before
// 1970, which seeds 1): sub-second nanoseconds XOR the seconds (low 32 bits) rotated
// left by 13.
[[nodiscard]] uint32_t new_run_seed(uint64_t unix_nanos);
// A new game seeded so, with its first tray dealt.
[[nodiscard]] BlockdropGame blockdrop_new_run(uint64_t unix_nanos);

}  // namespace vorrel_games::games::blockdrop
