// Picking and pointer events. The hit node is the front-most hoverable node under the
// pointer (hidden, clipped-away and transparent nodes are skipped; a blocking node
// hides what is below). There is no pointer capture: Over and Out follow the hit node
// while a button is held; drags target the pressed node.
#include <algorithm>
#include <cmath>

#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/platform/window.hpp"
#include "engine/ui/pointer_events.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "ui_state.hpp"

namespace engine::ui_detail {
namespace {

// What is remembered about one mouse or touch between events. Positions are logical pixels, as the
// events deliver them. pressed, button and press_position belong to the press that began the
// current hold and mean nothing for a drag or click while is_pressed is false.
struct PointerState {
    PointerId id;
    Entity hovered = Entity::placeholder();
    Entity pressed = Entity::placeholder();
    MouseButton button = MouseButton::Left;
    bool is_pressed = false;
    bool dragging = false;
    bool present = false;  // over the window (a mouse that left, or a lifted touch, is not)
    Vec2 press_position;
    Vec2 last_position;
};

struct PickingState {
    std::vector<PointerState> pointers;
    // Creates the state on first sight of a pointer. The reference points into the vector, so a
    // later get that adds a pointer, or a forget, can invalidate it.
    PointerState& get(PointerId id) {
        for (PointerState& p : pointers) {
            if (p.id == id) return p;
        }
        PointerState fresh;
        fresh.id = id;
        pointers.push_back(fresh);
        return pointers.back();
    }
    void forget(PointerId id) {
        std::erase_if(pointers, [&](const PointerState& p) { return p.id == id; });
    }
};

// Tests a point in physical pixels: first against the clip, then, carried back through the inverse
// transform, against the node's own unrotated box. The far edges are excluded, so in a box 100
// wide x = 99.9 hits and x = 100 does not, and two boxes that touch never both claim the shared
// edge.
bool inside(const StackEntry& s, const ui::NodeLayout& l, Vec2 physical) {
    if (!s.visible || !s.clip.contains({physical.x, physical.y})) return false;
    if (s.transform.scale() < 1e-6f) return false;  // scaled to nothing: nowhere to hit
    const render::Vec2 p = s.transform.inverse().apply({physical.x, physical.y});
    return p.x >= 0 && p.y >= 0 && p.x < l.width && p.y < l.height;
}

// Drops the event when there is no target or the target is gone. Callers can therefore pass a
// placeholder, or a node that an earlier handler has despawned.
template <typename E>
void send(World& w, Entity target, const PointerState& p, MouseButton button, Vec2 pos, E ev = {}) {
    if (target == Entity::placeholder() || !w.contains(target)) return;
    w.trigger(Pointer<E>{p.id, button, pos, ev}, target);
}

bool is_placeholder(Entity e) {
    return e == Entity::placeholder();
}

}  // namespace

// Walks the stack from its end, which is the front. A node that is neither hoverable nor blocking
// lets the search go on, so a label of that kind above a button yields the button; if the label
// blocks, the result is the placeholder. A node without Pickable uses the defaults.
Entity hit_test(const World& w, const UiState& st, Vec2 physical) {
    for (auto it = st.stack.rbegin(); it != st.stack.rend(); ++it) {
        if (!inside(*it, st.tree.nodes[it->node].layout, physical)) continue;
        const Pickable* pk = w.get<Pickable>(it->entity);
        const Pickable p = pk ? *pk : Pickable{};
        if (p.is_hoverable) return it->entity;
        if (p.should_block_lower) return Entity::placeholder();
    }
    return Entity::placeholder();
}

void run_picking(World& w) {
    UiState& st = *w.get_resource_ptr<UiState>();
    PickingState& ps = w.init_resource<PickingState>();
    const auto* messages = w.get_resource<Messages<PointerInput>>();
    if (messages == nullptr) return;
    // Copied out so that no pointers into the message store are held while the events below run
    // their handlers.
    std::vector<PointerInput> inputs;
    for (const PointerInput* in : st.pointer_cursor.read(*messages)) inputs.push_back(*in);
    const float sf = static_cast<float>(st.scale);
    for (const PointerInput& ev : inputs) {
        PointerState& p = ps.get(ev.pointer);
        const Vec2 pos = ev.position;
        // A pointer that left or was cancelled is over nothing, whatever position its event
        // carries.
        const Entity hit =
            ev.action == PointerInput::Action::Left || ev.action == PointerInput::Action::Cancelled
                ? Entity::placeholder()
                : hit_test(w, st, {pos.x * sf, pos.y * sf});
        // A touch has no buttons and is treated as the left one throughout, so its press and
        // release match.
        const MouseButton button =
            ev.pointer.kind == PointerId::Kind::Mouse ? ev.button : MouseButton::Left;
        // Moves within one node send nothing. On a change the old node gets its Out before the new
        // one gets its Over.
        auto hover = [&](Entity now) {
            if (now == p.hovered) return;
            const Entity old = p.hovered;
            p.hovered = now;
            send<Out>(w, old, p, button, pos);
            send<Over>(w, now, p, button, pos);
        };
        switch (ev.action) {
            case PointerInput::Action::Moved: {
                p.present = true;
                hover(hit);
                // There is no distance threshold: the first real movement starts the drag. Pressed
                // at (10, 10) and moved to (13, 10), then (18, 10), the node gets DragStart and a
                // Drag with delta 3 and total 3, then a Drag with delta 5 and total 8.
                if (p.is_pressed && !(pos == p.last_position)) {
                    if (!p.dragging) {
                        p.dragging = true;
                        send<DragStart>(w, p.pressed, p, p.button, pos);
                    }
                    send<Drag>(w, p.pressed, p, p.button, pos,
                               Drag{pos - p.last_position, pos - p.press_position});
                }
                p.last_position = pos;
                break;
            }
            case PointerInput::Action::Pressed: {
                p.present = true;
                hover(hit);
                send<Press>(w, hit, p, button, pos);
                // A second button pressed during a hold still sends Press, but the first keeps the
                // pressed node, the button and the drag.
                if (!p.is_pressed) {
                    p.is_pressed = true;
                    p.pressed = hit;
                    p.button = button;
                    p.dragging = false;
                    p.press_position = pos;
                }
                p.last_position = pos;
                break;
            }
            case PointerInput::Action::Released: {
                hover(hit);
                send<Release>(w, hit, p, button, pos);
                // Letting go of another button leaves the hold and any drag running. For the right
                // one the order is Release, DragEnd, Click, and a drag that ends on the node it
                // began on also gives a Click.
                if (p.is_pressed && button == p.button) {
                    if (p.dragging) send<DragEnd>(w, p.pressed, p, button, pos);
                    if (!is_placeholder(hit) && hit == p.pressed)
                        send<Click>(w, hit, p, button, pos);
                    p.is_pressed = false;
                    p.dragging = false;
                    p.pressed = Entity::placeholder();
                }
                p.last_position = pos;
                if (ev.pointer.kind == PointerId::Kind::Touch) {
                    // A lifted finger is gone: it hovers nothing any more.
                    send<Out>(w, p.hovered, p, button, pos);
                    // p refers to the entry being erased, so this has to come after its last use.
                    ps.forget(ev.pointer);
                }
                break;
            }
            case PointerInput::Action::Cancelled: {
                // Goes to the pressed node, which may no longer be under the pointer, or to the
                // hovered one if nothing is held. The hold ends here without Release, DragEnd or
                // Click.
                send<Cancel>(w, is_placeholder(p.pressed) ? p.hovered : p.pressed, p, button, pos);
                send<Out>(w, p.hovered, p, button, pos);
                ps.forget(ev.pointer);
                break;
            }
            case PointerInput::Action::Left: {
                // The hold is kept, so a mouse that comes back with the button down goes on
                // dragging the same node.
                p.present = false;
                hover(Entity::placeholder());
                p.last_position = pos;
                break;
            }
        }
    }
    // What is under a resting pointer changes when the screen does.
    if (inputs.empty()) {
        // Walks a copy, so changes to the pointer list during the sends cannot upset the loop; the
        // live entry is looked up again by id.
        std::vector<PointerState> snapshot = ps.pointers;
        for (const PointerState& q : snapshot) {
            if (!q.present) continue;
            const Entity hit = hit_test(w, st, {q.last_position.x * sf, q.last_position.y * sf});
            PointerState& p = ps.get(q.id);
            if (hit == p.hovered) continue;
            const Entity old = p.hovered;
            p.hovered = hit;
            send<Out>(w, old, p, p.button, p.last_position);
            send<Over>(w, hit, p, p.button, p.last_position);
        }
    }
}

// Gives each new button an observer that keeps a Press on it from travelling on to its ancestors.
// The entities are collected first, so that no observer is added while the query is running.
void add_button_stoppers(World& w) {
    std::vector<Entity> added;
    for (auto e : w.query<Entity, Added<Button>>()) added.push_back(e);
    for (Entity e : added) {
        w.observe(e, "button_stops_press", [](On<Pointer<Press>>& on) { on.stop_propagation(); });
    }
}

void run_wheel_scroll(World& w) {
    UiState& st = *w.get_resource_ptr<UiState>();
    const auto* messages = w.get_resource<Messages<MouseWheel>>();
    if (messages == nullptr) return;
    // Read before the cursor is checked, so wheel turns made while it is outside the window are
    // used up and do not scroll later.
    const auto wheels = st.wheel_cursor.read(*messages);
    if (wheels.empty()) return;
    std::optional<Vec2> cursor;
    for (auto win : w.query<const Window, With<PrimaryWindow>>()) cursor = win->cursor_position;
    if (!cursor) return;
    for (const MouseWheel* wheel : wheels) {
        const float k = wheel->unit == MouseScrollUnit::Line ? st.wheel_line_px : 1.0f;
        // The sign of y is turned round: with wheel_line_px at 20, a y of -1 line gives dy = 20
        // and moves further down the content.
        const float dx = wheel->x * k, dy = -wheel->y * k;
        // The front-most node under the cursor, then up to a node that can scroll.
        Entity e = Entity::placeholder();
        for (auto it = st.stack.rbegin(); it != st.stack.rend(); ++it) {
            if (inside(*it, st.tree.nodes[it->node].layout, *cursor)) {
                e = it->entity;
                break;
            }
        }
        while (!is_placeholder(e) && w.contains(e)) {
            const ui::NodeLayout* l = st.layout_of(e);
            const Node* n = w.get<Node>(e);
            if (l != nullptr && n != nullptr) {
                const float max_x =
                    std::max(0.0f, l->content_width - (l->width - l->border[0] - l->border[1]));
                const float max_y =
                    std::max(0.0f, l->content_height - (l->height - l->border[2] - l->border[3]));
                // The current offset plays no part, so a list already at its end still takes the
                // wheel and its ancestors do not start to scroll. A node whose content fits passes
                // it up.
                const bool sx = n->overflow.x == OverflowAxis::Scroll && max_x > 0 && dx != 0;
                const bool sy = n->overflow.y == OverflowAxis::Scroll && max_y > 0 && dy != 0;
                if (sx || sy) {
                    ScrollPosition now =
                        w.get<ScrollPosition>(e) ? *w.get<ScrollPosition>(e) : ScrollPosition{};
                    if (sx) now.offset.x = std::clamp(now.offset.x + dx, 0.0f, max_x);
                    if (sy) now.offset.y = std::clamp(now.offset.y + dy, 0.0f, max_y);
                    if (auto m = w.get_mut<ScrollPosition>(e))
                        m.set_if_neq(now);
                    else
                        w.insert(e, now);
                    // One node takes the whole turn; movement along an axis it cannot scroll is
                    // dropped.
                    break;
                }
            }
            const Parent* p = w.get<Parent>(e);
            e = p ? p->entity : Entity::placeholder();
        }
    }
}

}  // namespace engine::ui_detail
