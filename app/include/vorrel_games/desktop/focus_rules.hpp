// The keyboard-focus decisions as pure functions over one frame's focus list, so the
// focus machine can be tested without a window. The systems in desktop/ gather the
// inputs from the engine and apply the outcome.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace vorrel_games::desktop {

// One focusable node that is visible and laid out, centre in logical px (y down).
struct FocusEntry {
    uint64_t id = 0;
    float x = 0;
    float y = 0;
    std::optional<uint8_t> picker_game;  // the game of its picker tile, if it is one
};

struct FocusState {
    std::optional<uint64_t> entity;                                  // KeyFocus.entity
    bool shown = false;                                              // KeyFocus.shown
    bool from_panel = false;                                         // FromPanel
    float panel_taken_at = -std::numeric_limits<float>::infinity();  // PanelFocus.taken_at
    bool panel_untouched = false;                                    // PanelFocus.untouched
    bool operator==(const FocusState&) const = default;
};

// The keys of this frame that the focus machine looks at.
struct FocusKeys {
    bool enter = false;                                          // just pressed
    bool numpad_enter = false;                                   // just pressed
    bool space = false;                                          // just pressed
    bool tab = false;                                            // just pressed
    bool shift_held = false;                                     // ShiftLeft or ShiftRight held
    bool left = false, right = false, up = false, down = false;  // just pressed
    bool other_key = false;  // any key just pressed but Super, Shift and Tab (Enter, arrows too)
};

struct FocusContext {
    bool on_picker = false;
    uint8_t current_game = 0;
    bool arrows_move_focus = false;  // ArrowsMoveFocus exists
    float now = 0;                   // real time in seconds
};

struct FocusOutcome {
    FocusState state;
    std::optional<uint64_t> activate;  // send KeyActivate to this node
};

// Reading order: rows by rounded y, then rounded x; a stable sort.
void sort_reading_order(std::vector<FocusEntry>& entries);

// The arrow-key target from `cur` in direction (dx, dy), or cur when none qualifies.
[[nodiscard]] size_t arrow_target(const std::vector<FocusEntry>& sorted, size_t cur, float dx,
                                  float dy);

// One frame of navigation over the visible focus list (in any order).
[[nodiscard]] FocusOutcome navigate(std::vector<FocusEntry> entries, const FocusState& state,
                                    const FocusKeys& keys, const FocusContext& ctx);

// An AutoFocus node became visible: it takes the focus with the outline shown.
[[nodiscard]] FocusState auto_focus_taken(const FocusState& state, uint64_t node, float now);

}  // namespace vorrel_games::desktop
