/*
 * Decides where the keyboard focus goes for one frame's keys, working on plain values without
 * touching the engine. navigate sorts the entries into reading order, finds the current one by id,
 * then tries activation, Tab, arrows and hiding in that order. It returns a new state and, when a
 * node is to be activated, that node's id. auto_focus_taken gives the state after a node has taken
 * the focus by itself, and its timestamp starts the grace period that navigate enforces.
 */
#include "vorrel_games/desktop/focus_rules.hpp"

#include <algorithm>

namespace vorrel_games::desktop {
namespace {

constexpr float MINUS_INF = -std::numeric_limits<float>::infinity();
constexpr float ACTIVATE_GRACE_SECS = 0.4f;

long rounded(float v) {
    return std::lround(v);
}  // halves away from zero

std::optional<size_t> find(const std::vector<FocusEntry>& entries, std::optional<uint64_t> id) {
    if (!id) return std::nullopt;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].id == *id) return i;
    }
    return std::nullopt;
}

std::optional<size_t> current_game_tile(const std::vector<FocusEntry>& entries, uint8_t game) {
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].picker_game == game) return i;
    }
    return std::nullopt;
}

}  // namespace

void sort_reading_order(std::vector<FocusEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const FocusEntry& a, const FocusEntry& b) {
        // Rounding puts centres that differ by a fraction in one row: y 100.2 and 99.8 both become
        // 100, so x decides. Comparing rounded values, unlike a closeness test, keeps the order
        // consistent, as the sort requires.
        const long ay = rounded(a.y), by = rounded(b.y);
        if (ay != by) return ay < by;
        return rounded(a.x) < rounded(b.x);
    });
}

size_t arrow_target(const std::vector<FocusEntry>& sorted, size_t cur, float dx, float dy) {
    std::optional<size_t> best;
    float best_score = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i == cur) continue;
        const float vx = sorted[i].x - sorted[cur].x;
        const float vy = sorted[i].y - sorted[cur].y;
        const float along = dx * vx + dy * vy;
        if (!(along > 1.0f)) continue;
        // Distance sideways from the arrow's direction counts double. For the right arrow, an
        // entry at offset (100, 0) scores 100, while one at (60, 40) scores 60 + 80 = 140 and
        // loses.
        const float ax = vx - along * dx, ay = vy - along * dy;
        const float across = std::sqrt(ax * ax + ay * ay);
        const float score = along + 2.0f * across;
        if (!best || score < best_score) {
            best = i;
            best_score = score;
        }
    }
    // With nothing ahead the focus stays put; arrows do not wrap as Tab does.
    return best.value_or(cur);
}

FocusOutcome navigate(std::vector<FocusEntry> entries, const FocusState& state,
                      const FocusKeys& keys, const FocusContext& ctx) {
    FocusOutcome out{state, std::nullopt};
    if (entries.empty()) return out;
    sort_reading_order(entries);
    const auto cur = find(entries, state.entity);
    // On the picker the focus starts on the tile of the game chosen last.
    std::optional<size_t> game_tile;
    if (ctx.on_picker) game_tile = current_game_tile(entries, ctx.current_game);
    FocusState& next = out.state;

    // Activation.
    if (keys.enter || keys.numpad_enter || keys.space) {
        if (cur && state.shown) {
            // Taken at 10.0 s, the focus ignores a press at 10.3 and accepts one at 10.5.
            // MINUS_INF as the time makes the difference infinite, which ends the wait.
            if (ctx.now - state.panel_taken_at < ACTIVATE_GRACE_SECS) return out;
            // Space cannot activate a node that took the focus by itself until Tab or an arrow
            // clears the flag; Enter can.
            if (!keys.enter && !keys.numpad_enter && state.panel_untouched) return out;
            out.activate = entries[*cur].id;
            return out;
        }
        if (ctx.on_picker && !state.shown) {
            // With no outline showing, the first press on the picker only reveals the focus.
            const size_t target = cur ? *cur : game_tile.value_or(0);
            next.entity = entries[target].id;
            next.shown = true;
            return out;
        }
    }

    // Tab.
    if (keys.tab) {
        const size_t n = entries.size();
        size_t target;
        if (!cur) {
            target = game_tile ? *game_tile : (keys.shift_held ? n - 1 : 0);
        } else if (!state.shown) {
            target = *cur;
        } else {
            // Wraps at both ends. Adding n first keeps the unsigned value from going below zero:
            // with n = 3, Shift+Tab from 0 gives (0 + 3 - 1) % 3 = 2.
            target = keys.shift_held ? (*cur + n - 1) % n : (*cur + 1) % n;
        }
        next.entity = entries[target].id;
        next.shown = true;
        next.from_panel = false;
        next.panel_taken_at = MINUS_INF;
        next.panel_untouched = false;
        return out;
    }

    // Arrows.
    float dx = 0, dy = 0;
    const bool arrow = keys.left || keys.right || keys.up || keys.down;
    // One direction per frame: left wins over right, then up, then down.
    if (keys.left) {
        dx = -1;
    } else if (keys.right) {
        dx = 1;
    } else if (keys.up) {
        dy = -1;
    } else if (keys.down) {
        dy = 1;
    }
    if (arrow) {
        const bool arrows_ours =
            ctx.on_picker || ctx.arrows_move_focus || (state.from_panel && state.shown);
        if (arrows_ours) {
            size_t target;
            if (!cur) {
                target = game_tile.value_or(0);
            } else if (!state.shown) {
                target = *cur;
            } else {
                target = arrow_target(entries, *cur, dx, dy);
            }
            next.entity = entries[target].id;
            next.shown = true;
            // Unlike Tab, this leaves from_panel set, so the arrows keep working for the next
            // move.
            next.panel_taken_at = MINUS_INF;
            next.panel_untouched = false;
            return out;
        }
        // An arrow that may not move the focus goes on to the hiding step, since focus_keys counts
        // it as another key.
        if (!state.shown) return out;
    }

    // Hiding: off the picker, any other key hides the outline.
    if (!ctx.on_picker && state.shown && keys.other_key) {
        next.shown = false;
    }
    return out;
}

FocusState auto_focus_taken(const FocusState& state, uint64_t node, float now) {
    FocusState next = state;
    next.entity = node;
    next.shown = true;
    next.from_panel = true;
    next.panel_taken_at = now;
    next.panel_untouched = true;
    return next;
}

}  // namespace vorrel_games::desktop
