// The held shape: picking it up with the keys or a pointer, its floating copy (the
// ghost) and where it would land.
#include "engine/app/log.hpp"
#include "systems.hpp"
#include "vorrel_games/games/blockdrop/fitting.hpp"
#include "vorrel_games/games/blockdrop/held_rules.hpp"
#include "vorrel_games/games/blockdrop/looks.hpp"

namespace vorrel_games::games::blockdrop {

namespace {

// Used both when the ghost is spawned and when it is resized, so the two agree. Offsets count from
// the ghost's own corner and leave out the 8 px inset, which board_origin has already added.
void block_style(engine::Node& n, const Cell& c, float cell) {
    const float pitch = pitch_of(cell);
    n.position_type = engine::PositionType::Absolute;
    n.left = engine::Val::px(static_cast<float>(c.col) * pitch);
    n.top = engine::Val::px(static_cast<float>(c.row) * pitch);
    n.width = engine::Val::px(cell);
    n.height = engine::Val::px(cell);
    n.border = {engine::Val::px(0), engine::Val::px(0), engine::Val::px(bevel_top(cell)),
                engine::Val::px(bevel_bottom(cell))};
}

// The board's top-left corner plus the 8 px inset, in logical pixels.
engine::Vec2 board_origin(const engine::ComputedNode& node, const engine::UiGlobalTransform& g) {
    const float inv = node.inverse_scale_factor;
    const engine::Vec2 size{node.size.x * inv, node.size.y * inv};
    return {g.center.x * inv - size.x / 2.0f + 8.0f, g.center.y * inv - size.y / 2.0f + 8.0f};
}

}  // namespace

// Gives the mouse code the same origin that blockdrop_move_ghost uses, so a drop lands on the
// square the ghost was heading for.
engine::Vec2 board_origin_of(const engine::ComputedNode& node, const engine::UiGlobalTransform& g) {
    return board_origin(node, g);
}

// The ghost gets its size here but no position; blockdrop_move_ghost sets that from play.held. The
// caller must therefore keep the returned entity in Held::ghost, or the ghost can be neither moved
// nor found again.
engine::Entity blockdrop_spawn_ghost(engine::Commands& commands, std::span<const Cell> cells,
                                     uint8_t color, float cell) {
    const float pitch = pitch_of(cell);
    engine::Node root;
    root.position_type = engine::PositionType::Absolute;
    // The last column has no gap after it, so 3 px come off: 3 columns at a pitch of 43 make 3 *
    // 43 - 3 = 126 px.
    root.width = engine::Val::px(static_cast<float>(shape_cols(cells)) * pitch - 3.0f);
    root.height = engine::Val::px(static_cast<float>(shape_rows(cells)) * pitch - 3.0f);
    // The outline starts transparent with its full width, so blockdrop_move_ghost needs to change
    // only its colour. Ignoring picks keeps the ghost, which floats above the rest, from catching
    // the pointer events meant for what lies below.
    engine::EntityCommands ghost =
        commands.spawn(root, GhostRoot{}, engine::GlobalZIndex{50},
                       engine::Outline{engine::Val::px(3), engine::Val::px(4), engine::TRANSPARENT},
                       engine::Pickable::IGNORE, engine::DespawnOnExit<Screen>{Screen::Game});
    const engine::Color base = palette(color);
    const Bevel bevel = bevel_of(base);
    engine::ChildSpawner in_ghost(commands, ghost.id());
    // Blocks are spawned in the order of the cells, and blockdrop_move_ghost relies on that order
    // when it pairs them again by index.
    for (const Cell& c : cells) {
        engine::Node n;
        block_style(n, c, cell);
        in_ghost.spawn(
            n, GhostBlock{}, engine::BorderRadius::all(engine::Val::px(cell_radius(cell))),
            engine::BackgroundColor{base},
            engine::BorderColor{bevel.sides, bevel.sides, bevel.top, bevel.bottom},
            engine::BoxShadow::single({engine::Color::srgba(0, 0, 0, 0.35f), engine::Val::px(0),
                                       engine::Val::px(6), engine::Val::px(0), engine::Val::px(8)}),
            engine::Pickable::IGNORE);
    }
    return ghost.id();
}

// An empty or out-of-range slot returns before anything is released, so a wrong key leaves the
// shape in hand where it is.
void blockdrop_key_pick_up(engine::Commands& commands, Play& play, uint32_t slot, float cell) {
    if (slot >= 3 || !play.game.tray[slot]) return;
    // Must run while play.held still names the old ghost, because that entry is overwritten below.
    release_held(commands, play);
    const vg_core::blockdrop::TrayPiece piece = *play.game.tray[slot];
    const auto cells = piece.shape->cells();
    const RowCol cursor = start_cursor(play.game.board, cells, play.last_cursor);
    const engine::Entity ghost = blockdrop_spawn_ghost(commands, cells, piece.color, cell);
    engine::log::info(LOG_TARGET, "blockdrop: keys picked up shape {} ({})", slot + 1,
                      piece.shape->name);
    const engine::Vec2 press = play.held ? play.held->press : engine::Vec2{};
    Held held;
    held.shape = piece.shape;
    held.color = piece.color;
    held.ghost = ghost;
    held.slot = slot;
    held.hover = cursor;
    // A set cursor is what marks the shape as held by the keys: blockdrop_move_ghost then follows
    // it and ignores the pointer.
    held.cursor = cursor;
    held.press = press;
    play.held = held;
}

// A pointer may take over from the keys but not from another pointer, so a held shape without a
// cursor gives false and stays. A false from the later checks can come after a key-held shape was
// released. After true, play.held is set and the caller adds its own drag state, as mouse_action
// does.
bool blockdrop_pick_up_shape(engine::Commands& commands, Play& play, uint32_t slot, bool touch,
                             engine::Vec2 at, float cell) {
    if (play.held) {
        if (!play.held->cursor) return false;
        release_held(commands, play);
    }
    if (play.over != OVER_NONE || play.game.stuck) return false;
    if (slot >= 3 || !play.game.tray[slot]) return false;
    const vg_core::blockdrop::TrayPiece piece = *play.game.tray[slot];
    const auto cells = piece.shape->cells();
    Held held;
    // Under a finger the shape would be covered, so touch raises it; with a mouse it stays centred
    // on the pointer.
    held.lift = touch ? touch_lift(cells, cell) : 0.0f;
    held.ghost = blockdrop_spawn_ghost(commands, cells, piece.color, cell);
    engine::log::info(LOG_TARGET, "blockdrop: picked up shape {} ({})", slot + 1,
                      piece.shape->name);
    held.shape = piece.shape;
    held.color = piece.color;
    held.slot = slot;
    held.pointer = at;
    held.touch = touch;
    play.held = held;
    return true;
}

// Derives two things from one position: where the ghost is drawn and which square it aims at.
// hover keeps that square whether or not the shape fits, while spot is set only when it does. The
// input code reads both, so it sees what the latest run of this system left there.
void blockdrop_move_ghost(
    engine::ResMut<Play> play_res, engine::Res<Metrics> metrics, BoardRect board,
    engine::Query<engine::Node, engine::Outline, const engine::Children, engine::With<GhostRoot>>
        roots,
    engine::Query<engine::Node, engine::BorderRadius, engine::Without<engine::Outline>,
                  engine::With<GhostBlock>>
        blocks) {
    Play& play = *play_res;
    if (!play.held || !play.held->shape) return;
    Held& held = *play.held;
    const float cell = metrics->cell;
    const float pitch = pitch_of(cell);
    auto board_one = board.single();
    if (!board_one) return;
    auto [node, transform] = *board_one;
    const engine::Vec2 origin = board_origin(*node, *transform);
    const auto cells = held.shape->cells();
    engine::Vec2 top_left;
    RowCol target;
    // With the keys the ghost snaps to its square: column 2 at a pitch of 43 lies 86 px right of
    // the origin. With a pointer it floats freely and only the target is rounded.
    if (held.cursor) {
        target = *held.cursor;
        top_left = {origin.x + static_cast<float>(target.col) * pitch,
                    origin.y + static_cast<float>(target.row) * pitch};
    } else {
        top_left = ghost_top_left(cells, held.pointer, held.lift, cell);
        target = pointer_cell(cells, held.pointer, held.lift, origin, cell);
    }
    const bool fits = fits_on_board(play.game.board, cells, target);
    held.hover = target;
    held.spot = fits ? std::optional<RowCol>(target) : std::nullopt;

    // hover and spot are already stored, so a ghost that cannot be found costs only the drawing.
    auto root = roots.get(held.ghost);
    if (!root) return;
    auto [style, outline, children] = *root;
    engine::Node next = style.get();
    next.left = engine::Val::px(top_left.x);
    next.top = engine::Val::px(top_left.y);
    // The ghost was spawned with sizes for the cell of that moment, so they need rewriting only
    // when the metrics change; the position is set on every run.
    if (metrics.is_changed()) {
        next.width = engine::Val::px(static_cast<float>(shape_cols(cells)) * pitch - 3.0f);
        next.height = engine::Val::px(static_cast<float>(shape_rows(cells)) * pitch - 3.0f);
        size_t i = 0;
        for (engine::Entity child : *children) {
            if (i >= cells.size()) break;
            auto block = blocks.get(child);
            // Skipping without counting keeps i in step with the blocks, so a child that is no
            // GhostBlock does not shift the later cells.
            if (!block) continue;
            auto [block_node, radius] = *block;
            engine::Node b = block_node.get();
            block_style(b, cells[i], cell);
            block_node.set_if_neq(b);
            radius.set_if_neq(engine::BorderRadius::all(engine::Val::px(cell_radius(cell))));
            ++i;
        }
    }
    style.set_if_neq(next);
    // Only the keys get the red warning. A pointer-held shape passes over taken squares and off
    // the board as a matter of course.
    const bool red = held.cursor && !fits;
    engine::Outline want = outline.get();
    want.color = red ? engine::Color::srgb_u8(255, 107, 107) : engine::TRANSPARENT;
    outline.set_if_neq(want);
}

}  // namespace vorrel_games::games::blockdrop
