/*
 * Turns pointer drags on a column into changes of its vertical scroll offset, and brings a newly
 * outlined focus into view. scroll_vertically hangs three observers on a column: the start of a
 * drag records a gesture in the shared ScrollGestures, each move works out the offset from that
 * record, and the end only marks it. A later system erases marked gestures, so cancels_click can
 * still answer for a drag that has just finished. add_scrolling has to run before the first drag,
 * because the observers fetch the resource without a check.
 */
#include "vorrel_games/shell/scroll.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/ui/pointer_events.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "vorrel_games/desktop/focus.hpp"

namespace vorrel_games {
namespace {

// Passes over ended gestures, so a pointer that drags again before the cleanup gets a fresh entry.
// The result points into the vector and is good only until the vector grows or shrinks.
ScrollGestures::Gesture* gesture_of(ScrollGestures& gestures, engine::PointerId pointer) {
    for (auto& g : gestures.active)
        if (g.pointer == pointer && !g.ended) return &g;
    return nullptr;
}

void begin_drag(engine::On<engine::Pointer<engine::DragStart>>& on, engine::World& w) {
    auto& gestures = w.resource_mut<ScrollGestures>();
    // The innermost column takes the drag.
    if (gesture_of(gestures, on->pointer)) return;
    const auto* scroll = w.get<engine::ScrollPosition>(on.target());
    gestures.active.push_back(
        {on->pointer, on.target(), scroll ? scroll->offset.y : 0.0f, false, false});
}

void follow_drag(engine::On<engine::Pointer<engine::Drag>>& on, engine::World& w) {
    auto& gestures = w.resource_mut<ScrollGestures>();
    ScrollGestures::Gesture* g = gesture_of(gestures, on->pointer);
    // The gesture belongs to the column that began it; the same drag seen by another column
    // changes nothing there.
    if (!g || g->column != on.target()) return;
    const auto offset = drag_scroll_offset(g->start_offset, on->event.distance, g->scrolling);
    if (!offset) return;
    // Stays set for the rest of the gesture, so moving back towards the start keeps scrolling
    // instead of freezing inside the threshold.
    g->scrolling = true;
    // The layout clamps the offset to the content; set it only when it moves.
    auto scroll = w.get_mut<engine::ScrollPosition>(on.target());
    if (scroll) scroll.set_if_neq(engine::ScrollPosition{{scroll.get().offset.x, *offset}});
}

void end_drag(engine::On<engine::Pointer<engine::DragEnd>>& on, engine::World& w) {
    auto& gestures = w.resource_mut<ScrollGestures>();
    if (ScrollGestures::Gesture* g = gesture_of(gestures, on->pointer)) g->ended = true;
}

// After the frame's pointer events: the clicks that ended scrolls have been refused.
void forget_ended_scroll_gestures(engine::ResMut<ScrollGestures> gestures) {
    const auto& active = gestures.get().active;
    if (std::none_of(active.begin(), active.end(), [](const auto& g) { return g.ended; })) return;
    std::erase_if(gestures->active, [](const auto& g) { return g.ended; });
}

// A node that takes the keyboard focus with its outline shown is scrolled into view.
void scroll_focus_into_view(engine::Res<KeyFocus> focus, engine::Local<KeyFocus> last,
                            engine::Commands commands) {
    if (!focus.is_changed()) return;
    const KeyFocus now = *focus;
    // The old value is taken and replaced before the early returns, so a focus that is still
    // hidden is remembered too, and showing its outline later counts as a change.
    const KeyFocus before = *last;
    *last = now;
    if (!now.entity || !now.shown) return;
    // A node that already had its outline shown is left where it is, so a scroll away from it is
    // not undone.
    if (now.entity == before.entity && before.shown) return;
    engine::scroll_into_view(commands, *now.entity);
}

}  // namespace

bool ScrollGestures::cancels_click(engine::PointerId pointer) const {
    return std::any_of(active.begin(), active.end(),
                       [&](const Gesture& g) { return g.pointer == pointer && g.scrolling; });
}

// From a start offset of 100, a drag of 30 down gives 70, and one of 130 down gives 0, as the
// offset stops at the top. The lower end is not limited here.
std::optional<float> drag_scroll_offset(float start_offset, engine::Vec2 distance,
                                        bool already_scrolling) {
    const float length = std::hypot(distance.x, distance.y);
    // Sideways movement counts towards the threshold too. The negated comparison also turns away a
    // NaN length.
    if (!already_scrolling && !(length >= SCROLL_DRAG_PX)) return std::nullopt;
    // The content follows the pointer: dragging down shows what is above.
    return std::max(0.0f, start_offset - distance.y);
}

void scroll_vertically(engine::EntityCommands& column) {
    column.insert(ScrollColumn{}, engine::ScrollPosition{});
    const engine::Entity e = column.id();
    // Queued as a command because it needs the World; an entity without a Node is passed over and
    // still reports success.
    column.commands().push([e](engine::World& w) -> vg::Status {
        if (auto node = w.get_mut<engine::Node>(e)) node->overflow.y = engine::OverflowAxis::Scroll;
        return vg::success();
    });
    column.observe("scroll_column_drag_start", begin_drag);
    column.observe("scroll_column_drag", follow_drag);
    column.observe("scroll_column_drag_end", end_drag);
}

void add_scrolling(engine::App& app) {
    app.init_resource<ScrollGestures>();
    app.add_systems(
        engine::PreUpdate,
        engine::group(engine::system("forget_ended_scroll_gestures", forget_ended_scroll_gestures),
                      engine::system("scroll_focus_into_view", scroll_focus_into_view)
                          .after("draw_focus_outline")));
}

}  // namespace vorrel_games
