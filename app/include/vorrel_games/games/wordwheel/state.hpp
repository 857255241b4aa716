// The Wordwheel screen's state: the one Play resource, the intent queue, the sizes of
// the level view, the map's gesture length, and the markers the views are built with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "engine/render/color.hpp"
#include "vg_core/random.hpp"
#include "vg_core/store/player_key.hpp"
#include "vg_core/wordwheel/play.hpp"
#include "vg_core/wordwheel/saved.hpp"
#include "vg_core/wordwheel/wheel.hpp"

namespace vorrel_games::games::wordwheel {

inline constexpr uint8_t GAME_INDEX = 4;
inline constexpr const char* LOG_TARGET = "vorrel_games::games::wordwheel";

// The mouse, or one touch by its platform id.
struct DragPointer {
    bool is_touch = false;
    uint64_t touch_id = 0;

    [[nodiscard]] static DragPointer mouse() { return {}; }
    [[nodiscard]] static DragPointer touch(uint64_t id) { return {true, id}; }
    friend bool operator==(const DragPointer&, const DragPointer&) = default;
};

// A drag over the wheel: who drags and where it was last seen, in logical px from the
// wheel node's outer top-left corner.
struct Drag {
    DragPointer pointer;
    engine::Vec2 at;
};

struct CellPop {
    size_t column = 0;
    size_t row = 0;
    float start = 0.0f;  // engine-clock seconds; may lie ahead
    friend bool operator==(const CellPop&, const CellPop&) = default;
};

struct Feedback {
    std::string text;
    engine::Color color;
    float shown_at = 0.0f;
};

// The whole state of the screen; it outlives visits so a level is found as it was left.
struct Play {
    std::optional<vg_core::PlayerKey> player;  // none until somebody was loaded
    std::optional<Drag> drag;
    std::vector<uint64_t> unsaved;  // finished level indexes not yet in the progress file
    vg_core::wordwheel::WordwheelPlay play;
    std::string wheel;  // the wheel letters in shown order
    vg_core::wordwheel::WheelPath path;
    std::vector<CellPop> pops;
    std::optional<Feedback> feedback;
    std::optional<float> shake;
    std::optional<float> bonus_flash;
    std::optional<vg_core::wordwheel::Saved> kept;  // as last read from or written to the file
    std::optional<float> done_at;
    uint64_t level = 0;
    vg_core::wordwheel::WordwheelProgress progress;
    uint64_t bonus_count = 0;
    vg_core::SplitMix64 shuffle_seed;
    bool replay = false;
    bool on_map = false;
    bool scroll_map = false;
    bool rebuild = false;
};

enum class IntentKind : uint8_t { Shuffle, Hint, NextLevel, LevelMap, BackToLevel, OpenLevel };

struct WordwheelIntent {
    IntentKind kind = IntentKind::Shuffle;
    size_t level = 0;  // OpenLevel only

    [[nodiscard]] static WordwheelIntent open_level(size_t level) {
        return {IntentKind::OpenLevel, level};
    }
    friend bool operator==(const WordwheelIntent&, const WordwheelIntent&) = default;
};

// Buttons, tiles and keys append; one system takes them all each frame.
struct Intents {
    std::vector<WordwheelIntent> queue;
};

// The level view's sizes in logical px.
struct Metrics {
    float cell = 56.0f;
    float wheel = 280.0f;
};

namespace map {
// Path length the pointer travelled over the map's list since the last press on it.
struct MapTouch {
    float moved = 0.0f;
};
struct MapScroll {};
struct MapTile {
    size_t level = 0;
};
}  // namespace map

// Markers of the level view.
struct Root {};
struct CellView {
    size_t column = 0;
    size_t row = 0;
};
struct CellLetter {};
struct LetterView {
    size_t slot = 0;
};
struct WheelNode {};
struct WordPill {};
struct Segment {
    size_t index = 0;
};
struct Panel {};
// Shuffle and Hint: hidden while the level-done panel covers them.
struct WheelButton {};

enum class Txt : uint8_t {
    LevelTitle,
    WordCount,
    BonusCount,
    PillText,
    DoneTitle,
    DoneBody,
    NextLabel,
};

// The fresh state of the level at `index` (clamped to the list), nobody loaded.
[[nodiscard]] Play wordwheel_level_at(uint64_t index);

// The number of built-in levels.
[[nodiscard]] uint64_t level_count();

}  // namespace vorrel_games::games::wordwheel
