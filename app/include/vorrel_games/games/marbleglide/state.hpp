// The Marble Glide screen's state: the run and whose it is, the record shown, the
// phase, the input flags, the flash card and notes, the camera and what the panel was
// built from; the intent list every input appends to; and what the marble was drawn in.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/color.hpp"
#include "vg_core/marbleglide/progress.hpp"
#include "vg_core/marbleglide/run_step.hpp"
#include "vg_core/store/player_key.hpp"

namespace vorrel_games::games::marbleglide {

inline constexpr uint8_t GAME_INDEX = 5;
inline constexpr std::string_view LOG_TARGET = "vorrel_games::games::marbleglide";

enum class MarblePhase : uint8_t { Ready = 0, Shop = 1, Rolling = 2, Paused = 3, NightFell = 4 };

enum class IntentKind : uint8_t {
    Press = 0,
    Start = 1,
    BuyUpgrade = 2,
    OpenShop = 3,
    CloseShop = 4,
    PickStyle = 5,
    Pause = 6,
    KeepRolling = 7,
    EndRun = 8,
    PlayAgain = 9,
    Back = 10,
};

// One input: BuyUpgrade carries the upgrade in `index`, PickStyle the style row in
// `value`; the other kinds carry nothing.
struct MarbleIntent {
    IntentKind kind = IntentKind::Press;
    uint8_t index = 0;
    uint64_t value = 0;
    friend bool operator==(const MarbleIntent&, const MarbleIntent&) = default;
};

// Applied once per frame, in the order pushed.
struct Intents {
    std::vector<MarbleIntent> list;
};

// The flash over the scene; removed once `age` passes 1.4 s.
struct Card {
    std::string text;
    engine::Color colour;
    float age = 0.0f;
};

// A line under the shop's buttons, shown for 4 s after `at` (engine seconds).
struct ShopNote {
    std::string text;
    float at = 0.0f;
};

struct RunResult {
    uint64_t points = 0;
    uint64_t coins = 0;
    uint64_t prev_best = 0;
    uint32_t best_mult = 1;
    bool new_best = false;
    bool saved = true;  // the progress file took the run
};

// What the panel host was last built from.
struct PanelKey {
    MarblePhase phase = MarblePhase::Ready;
    uint64_t coins = 0;
    std::array<uint8_t, 3> levels{};
    std::string style;
    friend bool operator==(const PanelKey&, const PanelKey&) = default;
};

inline constexpr uint8_t NO_UPGRADE = 255;

struct Mg {
    vg_core::marbleglide::RunState run = vg_core::marbleglide::new_run_state(0, 0);
    vg_core::PlayerKey player = vg_core::PlayerKey::guest();
    std::optional<vg_core::PlayerKey> run_owner;
    vg_core::marbleglide::Progress progress;
    MarblePhase phase = MarblePhase::Ready;
    double step_acc = 0.0;
    bool pointer_down = false;
    bool key_down = false;
    bool from_keys = false;  // the last button was worked from the keyboard
    std::deque<vg_core::marbleglide::Vec2> trail;  // oldest first, at most 26
    std::optional<Card> card;
    std::optional<ShopNote> shop_note;
    uint8_t bought = NO_UPGRADE;
    float bought_at = 0.0f;
    std::optional<RunResult> result;
    double shown_points = 0.0;
    double camera_x = 0.0;
    double camera_y = 0.0;
    double zoom = 0.0;
    bool camera_placed = false;
    std::optional<PanelKey> panel_key;
};

namespace draw {

// The style key the marble's part meshes were last built in; none rebuilds them.
struct Drawn {
    std::optional<std::string> key;
};

}  // namespace draw

}  // namespace vorrel_games::games::marbleglide
