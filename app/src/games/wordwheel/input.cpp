/*
 * Turns one frame of pointer and keyboard input into changes to a Play and queued intents.
 * collect_wheel_events reduces the raw frame and the drag in progress to an ordered list of
 * events, and apply_wheel_events replays that list on the play state. Both need the same corner:
 * events carry window positions, while a stored drag position is relative to the wheel. Keys go
 * separately through apply_wordwheel_keys, which edits the same path but leaves it alone while a
 * drag is tracing it.
 */
#include "vorrel_games/games/wordwheel/input.hpp"

#include <algorithm>

#include "vg_core/wordwheel/wheel.hpp"
#include "vorrel_games/games/wordwheel/actions.hpp"
#include "vorrel_games/games/wordwheel/view_rules.hpp"

namespace vorrel_games::games::wordwheel {

namespace {

using Kind = WheelPointerEvent::Kind;

// The result points into the vector passed in, so it holds only while that vector lives unchanged;
// an absent id gives null.
const TouchPoint* find_touch(const std::vector<TouchPoint>& touches, uint64_t id) {
    auto it = std::find_if(touches.begin(), touches.end(),
                           [id](const TouchPoint& t) { return t.id == id; });
    return it == touches.end() ? nullptr : &*it;
}

bool is_cancelled(const PointerFrame& frame, uint64_t id) {
    return std::find(frame.cancelled.begin(), frame.cancelled.end(), id) != frame.cancelled.end();
}

constexpr float NEXT_LEVEL_DELAY = 0.9f;

}  // namespace

std::vector<WheelPointerEvent> collect_wheel_events(const PointerFrame& frame,
                                                    const std::optional<Drag>& drag,
                                                    engine::Vec2 corner) {
    std::vector<WheelPointerEvent> out;
    std::vector<TouchPoint> began = frame.began;
    // Sorting by id settles which of several new touches wins, whatever order they arrived in. If
    // touches 7 and 3 both land on letters and stay down, 3 is pressed first and takes the drag,
    // and the press of 7 is then ignored.
    std::sort(began.begin(), began.end(),
              [](const TouchPoint& a, const TouchPoint& b) { return a.id < b.id; });
    for (const TouchPoint& t : began) {
        const DragPointer who = DragPointer::touch(t.id);
        out.push_back({Kind::Press, who, t.position});
        // A tap that begins and ends inside one frame is closed here, because the drag passed in
        // predates its press.
        if (const TouchPoint* end = find_touch(frame.ended, t.id)) {
            out.push_back({Kind::Release, who, end->position});
        } else if (is_cancelled(frame, t.id)) {
            out.push_back({Kind::Cancel, who, {}});
        }
    }
    // A touch that also began this frame got its events in the loop above, so it is left out here
    // to avoid a second set.
    if (drag && drag->pointer.is_touch && !find_touch(began, drag->pointer.touch_id)) {
        const uint64_t id = drag->pointer.touch_id;
        if (const TouchPoint* held = find_touch(frame.held, id)) {
            out.push_back({Kind::Move, drag->pointer, held->position});
        } else if (const TouchPoint* end = find_touch(frame.ended, id)) {
            out.push_back({Kind::Release, drag->pointer, end->position});
        } else {
            // Cancelled this frame, or gone without an end we saw.
            out.push_back({Kind::Cancel, drag->pointer, {}});
        }
    }
    if (frame.mouse_pressed && frame.cursor) {
        out.push_back({Kind::Press, DragPointer::mouse(), *frame.cursor});
    }
    // This looks at the drag from before this frame, so a mouse press made just now gets its first
    // Move or Release on the next call.
    if (drag && !drag->pointer.is_touch) {
        // Without a cursor the last drag position is used. It is relative to the wheel, so the
        // corner is added back: (30, 40) with corner (100, 200) becomes (130, 240), and
        // apply_wheel_events subtracts it again.
        const engine::Vec2 at = frame.cursor ? *frame.cursor : drag->at + corner;
        out.push_back({frame.mouse_held ? Kind::Move : Kind::Release, DragPointer::mouse(), at});
    }
    return out;
}

void apply_wheel_events(Play& state, const std::vector<WheelPointerEvent>& events,
                        engine::Vec2 corner, float wheel, float now) {
    const size_t n = state.wheel.size();
    for (const WheelPointerEvent& ev : events) {
        const engine::Vec2 at = ev.position - corner;
        switch (ev.kind) {
            case Kind::Press: {
                if (state.drag || state.done_at || n == 0) break;
                if (std::optional<size_t> slot = wheel_slot_at(at, n, wheel)) {
                    // Typed letters are dropped only once the press has hit a slot; a press
                    // between letters leaves the path as it was.
                    state.path.clear();
                    vg_core::wordwheel::drag_path_step(state.path, *slot);
                    state.drag = Drag{ev.pointer, at};
                }
                break;
            }
            case Kind::Move: {
                if (!state.drag || state.drag->pointer != ev.pointer) break;
                // Kept even between slots, since collect_wheel_events falls back on it when the
                // cursor is gone.
                state.drag->at = at;
                if (std::optional<size_t> slot = wheel_slot_at(at, n, wheel)) {
                    vg_core::wordwheel::drag_path_step(state.path, *slot);
                }
                break;
            }
            case Kind::Release: {
                if (!state.drag || state.drag->pointer != ev.pointer) break;
                state.drag.reset();
                // The letter under the lifting pointer is added before the guess goes in, so a
                // quick flick that reached it since the last move still counts.
                if (std::optional<size_t> slot = wheel_slot_at(at, n, wheel)) {
                    vg_core::wordwheel::drag_path_step(state.path, *slot);
                }
                submit_wordwheel_guess(state, now);
                break;
            }
            // A cancel throws the path away without a guess, and its empty position is never used.
            case Kind::Cancel: {
                if (!state.drag || state.drag->pointer != ev.pointer) break;
                state.drag.reset();
                state.path.clear();
                break;
            }
        }
    }
}

// Returns true in just one case: Escape on the level view when there is no path to clear or the
// level is done.
bool apply_wordwheel_keys(Play& state, Intents& intents, const KeyFrame& keys, float now) {
    if (keys.super_held) {
        return false;
    }
    auto push = [&](WordwheelIntent i) { intents.queue.push_back(i); };
    if (state.on_map) {
        if (keys.escape) {
            push({IntentKind::BackToLevel});
        } else if (keys.enter && !keys.focus_shown) {
            // With no focus shown Enter opens the current level; otherwise it is left to the
            // focused control.
            push(WordwheelIntent::open_level(state.progress.current));
        }
        return false;
    }
    if (keys.escape) {
        if (!state.path.empty() && !state.done_at) {
            state.path.clear();
            state.drag.reset();
            return false;
        }
        return true;
    }
    if (state.done_at) {
        // With done_at at 10.0, Enter counts from 10.9 on, so a press right after the finishing
        // word does not skip the panel.
        if (keys.enter && !keys.focus_shown && now >= *state.done_at + NEXT_LEVEL_DELAY) {
            push({IntentKind::NextLevel});
        }
        return false;
    }
    if (state.drag) {
        return false;
    }
    for (const TypedKey& key : keys.typed) {
        if (key.asks_hint) {
            push({IntentKind::Hint});
            continue;
        }
        const bool added =
            vg_core::wordwheel::pick_typed_letter(state.path, state.wheel, key.letter);
        // A plain h asks for a hint only on a wheel without an h. If the wheel has one that cannot
        // be picked, the key does nothing.
        if (!added && key.letter == 'h' && state.wheel.find('h') == std::string::npos) {
            push({IntentKind::Hint});
        }
    }
    // Erase follows the typed letters and precedes Enter, so a frame holding all three removes the
    // last letter before the guess is made.
    if (keys.erase && !state.path.empty()) {
        state.path.pop_back();
    }
    if (keys.enter && !keys.focus_shown) {
        submit_wordwheel_guess(state, now);
    }
    if (keys.space && !keys.focus_shown) {
        push({IntentKind::Shuffle});
    }
    return false;
}

}  // namespace vorrel_games::games::wordwheel
