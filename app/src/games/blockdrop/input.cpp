// Input: the keys and the mouse, read every frame, and the tray observers that turn
// touches into intents.
#include <cmath>

#include "engine/ui/pointer_events.hpp"
#include "systems.hpp"
#include "vorrel_games/games/blockdrop/held_rules.hpp"

namespace vorrel_games::games::blockdrop {

using engine::KeyCode;

namespace {

// Past this distance from the press a pointer movement is a drag.
constexpr float DRAG_THRESHOLD = 5.0f;

// The digit row and the number pad share the slots through i % 3: Numpad2 is entry 4 and gives
// slot 1. When several are pressed in one frame, the earliest in the order wins.
std::optional<uint32_t> pick_key(const engine::ButtonInput<KeyCode>& keys) {
    constexpr KeyCode ORDER[] = {KeyCode::Digit1,  KeyCode::Digit2,  KeyCode::Digit3,
                                 KeyCode::Numpad1, KeyCode::Numpad2, KeyCode::Numpad3};
    for (uint32_t i = 0; i < 6; ++i) {
        if (keys.just_pressed(ORDER[i])) return i % 3;
    }
    return std::nullopt;
}

// Gives one step per frame, so two arrows pressed together never make a diagonal; up wins over
// down, then left over right.
std::optional<RowCol> arrow_step(const engine::ButtonInput<KeyCode>& keys) {
    if (keys.just_pressed(KeyCode::ArrowUp)) return RowCol{-1, 0};
    if (keys.just_pressed(KeyCode::ArrowDown)) return RowCol{1, 0};
    if (keys.just_pressed(KeyCode::ArrowLeft)) return RowCol{0, -1};
    if (keys.just_pressed(KeyCode::ArrowRight)) return RowCol{0, 1};
    return std::nullopt;
}

std::optional<uint32_t> first_filled_slot(const Play& play) {
    for (uint32_t s = 0; s < 3; ++s) {
        if (play.game.tray[s]) return s;
    }
    return std::nullopt;
}

// Node size and centre are scaled to the logical pixels of the point before comparing. Points on
// the edge count as inside.
bool contains(const engine::ComputedNode& node, const engine::UiGlobalTransform& g,
              engine::Vec2 p) {
    const float inv = node.inverse_scale_factor;
    const float hw = node.size.x * inv / 2.0f, hh = node.size.y * inv / 2.0f;
    const float cx = g.center.x * inv, cy = g.center.y * inv;
    return p.x >= cx - hw && p.x <= cx + hw && p.y >= cy - hh && p.y <= cy + hh;
}

}  // namespace

// Handles one thing per frame in a fixed order: Escape, then a slot key, then picking up with
// empty hands, and last moving and placing. Mutable access to Play is taken only once a key calls
// for it.
void blockdrop_read_input(engine::Commands commands,
                          engine::Res<engine::ButtonInput<KeyCode>> keys_res,
                          engine::MaybeRes<KeyFocus> focus, engine::ResMut<Play> play_res,
                          engine::Res<Metrics> metrics, engine::Res<engine::Time> time,
                          PopupLayerNode layer, engine::Res<Fonts> fonts,
                          engine::ResMut<engine::NextState<Screen>> next) {
    const engine::ButtonInput<KeyCode>& keys = *keys_res;
    const Play& seen = play_res.get();
    if (keys.just_pressed(KeyCode::Escape)) {
        Play& play = *play_res;
        // Each Escape steps back by one: first the restart question, then the held shape, then the
        // screen. It comes before the checks below, so the screen can also be left when the game
        // is over or stuck.
        if (play.confirm_restart) {
            play.confirm_restart = false;
        } else if (play.held) {
            release_held(commands, play);
        } else {
            next->set(Screen::Picker);
        }
        return;
    }
    if (seen.over != OVER_NONE || seen.game.stuck || seen.confirm_restart) return;
    // A shape without a cursor belongs to the pointer. The keys may take it over only while it is
    // carried, not in the middle of a press or drag.
    if (seen.held && !seen.held->cursor && seen.held->drag != DRAG_CARRYING) return;

    const std::optional<uint32_t> pick = pick_key(keys);
    const std::optional<RowCol> arrow = arrow_step(keys);
    // While a visible focus sits on something, Enter and Space belong to it; otherwise one press
    // would both trigger it and place a shape.
    const bool focus_owns_enter = focus && focus->entity && focus->shown;
    bool place = !focus_owns_enter &&
                 (keys.just_pressed(KeyCode::Enter) || keys.just_pressed(KeyCode::NumpadEnter) ||
                  keys.just_pressed(KeyCode::Space));
    if (!pick && !arrow && !place) return;
    Play& play = *play_res;
    const float cell = metrics->cell;
    if (pick) {
        blockdrop_key_pick_up(commands, play, *pick, cell);
        return;
    }
    // With empty hands an arrow or a place key only picks up the first filled slot; moving and
    // placing need a further press.
    if (!play.held) {
        if (const auto slot = first_filled_slot(play)) {
            blockdrop_key_pick_up(commands, play, *slot, cell);
        }
        return;
    }
    Held& held = *play.held;
    const auto cells = held.shape->cells();
    // The keys take over from the mouse at the square the shape hovers over, clamped because the
    // pointer may be off the board. Setting the cursor and clearing the drag hands it over fully.
    if (held.drag == DRAG_CARRYING) {
        held.cursor = clamp_cursor(cells, held.hover);
        held.drag = DRAG_NONE;
        play.last_cursor = held.cursor;
        // Clamping may have moved the shape to a free square the player did not aim at, so without
        // a spot this press only takes over and does not place.
        if (!held.spot) place = false;
    }
    if (arrow && held.cursor) {
        held.cursor =
            clamp_cursor(cells, {held.cursor->row + arrow->row, held.cursor->col + arrow->col});
        play.last_cursor = held.cursor;
    }
    if (!place) return;
    // The cursor may rest where the shape does not fit. Checking before release_held keeps the
    // shape in hand in that case.
    const std::optional<RowCol> at = held_shape_fits(play);
    if (!at) return;
    // held refers into play.held, so the slot is copied out before release_held can clear it.
    const uint32_t slot = held.slot;
    release_held(commands, play);
    blockdrop_place_shape(commands, play, slot, at->row, at->col, time->elapsed_secs(), *layer,
                          *fonts);
    if (!play.game.stuck) {
        // Reads the tray as blockdrop_place_shape left it and takes up the next shape at once, so
        // the keys can go on without choosing a slot.
        if (const auto next_slot = first_filled_slot(play)) {
            blockdrop_key_pick_up(commands, play, *next_slot, cell);
        }
    }
}

namespace {

// Values shared by the mouse steps of one frame. prev is where a mouse-held shape's pointer was
// before this frame, and equals p when there is none.
struct PointerFrame {
    engine::Vec2 p;
    engine::Vec2 prev;
    engine::Vec2 origin;
    float cell = 40.0f;
    float now = 0.0f;
    engine::Entity layer;
};

// Ends a pointer hold, placing the shape if it fits. If not, nothing more is needed: picking up
// never emptied the tray slot, so the shape is still there.
void mouse_drop(engine::Commands& commands, Play& play, const PointerFrame& f, const Fonts& fonts) {
    if (!play.held || play.held->drag == DRAG_NONE) return;
    const Held held = *play.held;
    release_held(commands, play);
    // With the pointer at rest, the spot stored by blockdrop_move_ghost still matches it. After a
    // move that spot belongs to the earlier position, so the square is worked out again.
    if (f.p == f.prev) {
        if (held.spot) {
            blockdrop_place_shape(commands, play, held.slot, held.spot->row, held.spot->col, f.now,
                                  f.layer, fonts);
        }
        return;
    }
    const auto cells = held.shape->cells();
    const RowCol at = pointer_cell(cells, f.p, held.lift, f.origin, f.cell);
    if (fits_on_board(play.game.board, cells, at)) {
        blockdrop_place_shape(commands, play, held.slot, at.row, at.col, f.now, f.layer, fonts);
    }
}

void mouse_action(engine::Commands& commands, Play& play, MouseAction action, uint32_t slot,
                  const PointerFrame& f, const Fonts& fonts) {
    switch (action) {
        case MouseAction::None:
            return;
        case MouseAction::PickUp:
            // blockdrop_pick_up_shape refuses while another pointer-held shape is in hand, so that
            // one goes first. A key-held shape it releases by itself.
            if (play.held && play.held->drag != DRAG_NONE) release_held(commands, play);
            if (blockdrop_pick_up_shape(commands, play, slot, false, f.p, f.cell)) {
                play.held->drag = DRAG_PRESSED;
                play.held->press = f.p;
            }
            return;
        case MouseAction::Drop:
            mouse_drop(commands, play, f, fonts);
            return;
        case MouseAction::PutBack:
            if (play.held && play.held->drag != DRAG_NONE) release_held(commands, play);
            return;
    }
}

}  // namespace

// Takes a mouse-held shape through its states: a press makes it pressed, moving more than 5 px
// makes it dragging, and letting go turns pressed into carrying or drops a dragged shape. Both
// click-then-click and press-drag-release work this way. Movement is handled before presses and
// releases, so these act on the current position and state.
void blockdrop_track_tray(
    engine::Commands commands, engine::Res<engine::ButtonInput<engine::MouseButton>> buttons,
    engine::Single<const engine::Window, engine::With<engine::PrimaryWindow>> window,
    BoardRect board,
    engine::Query<const TraySlot, const engine::ComputedNode, const engine::UiGlobalTransform>
        slots,
    engine::ResMut<Play> play_res, engine::Res<Metrics> metrics, engine::Res<engine::Time> time,
    PopupLayerNode layer, engine::Res<Fonts> fonts, engine::Local<engine::Vec2> last_pointer) {
    const engine::Window& win = **window;
    auto board_one = board.single();
    if (!board_one) return;
    // Without a cursor inside the window the last position is kept, so a held shape stays where it
    // was last seen.
    engine::Vec2 p = *last_pointer;
    if (win.cursor_position) {
        const engine::Vec2 c = *win.cursor_position;
        // The cursor comes in physical pixels, so it is checked against the physical size and only
        // then divided: 300 at a scale of 1.5 becomes 200.
        if (c.x >= 0.0f && c.y >= 0.0f && c.x < static_cast<float>(win.resolution.physical_width) &&
            c.y < static_cast<float>(win.resolution.physical_height)) {
            const auto s = static_cast<float>(win.scale_factor());
            p = {c.x / s, c.y / s};
        }
    }
    *last_pointer = p;
    Play& play = *play_res;
    PointerFrame f;
    f.p = p;
    f.prev = p;
    auto [board_node, board_transform] = *board_one;
    f.origin = board_origin_of(*board_node, *board_transform);
    f.cell = metrics->cell;
    f.now = time->elapsed_secs();
    f.layer = *layer;
    if (play.held && play.held->drag != DRAG_NONE) {
        // Must be read before the next line overwrites it, as mouse_drop compares the two
        // positions to see whether the pointer moved.
        f.prev = play.held->pointer;
        play.held->pointer = p;
        if (play.held->drag == DRAG_PRESSED) {
            const float dx = p.x - play.held->press.x, dy = p.y - play.held->press.y;
            if (std::sqrt(dx * dx + dy * dy) > DRAG_THRESHOLD) play.held->drag = DRAG_DRAGGING;
        }
    }
    if (buttons->just_pressed(engine::MouseButton::Left)) {
        MousePress press;
        std::optional<uint32_t> hit;
        for (auto [slot, node, transform] : slots) {
            if (contains(*node, *transform, p)) {
                hit = slot->index;
                break;
            }
        }
        // An empty slot counts as no slot, so pressing it with a shape in hand puts that shape
        // back.
        if (hit && *hit < 3 && play.game.tray[*hit]) press.filled_slot = hit;
        press.on_board = contains(*board_node, *board_transform, p);
        if (play.held) {
            press.held_drag = play.held->drag;
            press.held_slot = play.held->slot;
        }
        const MouseStep step = mouse_press_step(press);
        if (step.carry && play.held) play.held->drag = DRAG_CARRYING;
        // The 0 is never used for a pick-up, because mouse_press_step asks for one only when a
        // filled slot was hit.
        const uint32_t slot = press.filled_slot.value_or(0);
        mouse_action(commands, play, step.first, slot, f, *fonts);
        mouse_action(commands, play, step.then, slot, f, *fonts);
    }
    // Comes after the press, so a click that begins and ends within one frame still leaves the
    // shape carried instead of stuck as pressed.
    if (!buttons->pressed(engine::MouseButton::Left) && play.held) {
        if (play.held->drag == DRAG_PRESSED) {
            play.held->drag = DRAG_CARRYING;
        } else if (play.held->drag == DRAG_DRAGGING) {
            mouse_drop(commands, play, f, *fonts);
        }
    }
}

// Each observer skips the mouse, which blockdrop_track_tray already reads; without that, one press
// would be handled twice. Other pointers only queue intents here and leave Play untouched.
void observe_tray_slot(engine::EntityCommands& slot, uint32_t index) {
    using engine::PointerId;
    slot.observe(
        "blockdrop_tray_observer_3",
        [index](engine::On<engine::Pointer<engine::Press>>& on, engine::ResMut<Intents> intents) {
            if (on->pointer.kind == PointerId::Kind::Mouse) return;
            intents->queue.push_back(
                intent::PickUp{on->pointer.kind == PointerId::Kind::Touch, index, on->position});
        });
    slot.observe("blockdrop_tray_observer_1", [](engine::On<engine::Pointer<engine::Drag>>& on,
                                                 engine::ResMut<Intents> intents) {
        if (on->pointer.kind == PointerId::Kind::Mouse) return;
        // Jitter of a tap is no drag: only a move past the mouse's threshold
        // counts, so a lifted shape is not dropped where the finger rests.
        const engine::Vec2 d = on->event.distance;
        // The limit itself is not enough: 3 px across and 4 down make exactly 5 and are ignored,
        // while 6 px straight across counts.
        if (!(std::sqrt(d.x * d.x + d.y * d.y) > DRAG_THRESHOLD)) return;
        intents->queue.push_back(intent::Move{on->position});
    });
    slot.observe("blockdrop_tray_observer_4", [](engine::On<engine::Pointer<engine::DragEnd>>& on,
                                                 engine::ResMut<Intents> intents) {
        if (on->pointer.kind == PointerId::Kind::Mouse) return;
        intents->queue.push_back(intent::Drop{});
    });
    slot.observe("blockdrop_tray_observer_2", [](engine::On<engine::Pointer<engine::Click>>& on,
                                                 engine::ResMut<Intents> intents) {
        if (on->pointer.kind == PointerId::Kind::Mouse) return;
        intents->queue.push_back(intent::PutBack{});
    });
}

}  // namespace vorrel_games::games::blockdrop
