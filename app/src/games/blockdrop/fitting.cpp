// Fitting the screen to its window every frame: the measures, then the sizes of the
// nodes that follow them.
#include "vorrel_games/games/blockdrop/fitting.hpp"

#include "engine/app/log.hpp"
#include "systems.hpp"

namespace vorrel_games::games::blockdrop {

namespace {

// Empty when single() gives nothing. The result points at the component instead of copying it, so
// it is meant for use inside the calling system.
template <typename Q>
std::optional<const engine::ComputedNode*> single_node(Q& q) {
    auto one = q.single();
    if (!one) return std::nullopt;
    return &**one;
}

// Writes just the fields that belong to the node's kind and leaves the others as they were, so the
// caller passes in a copy of the current node.
void write_sized(const Sized& sized, engine::Node& n, const Metrics& m) {
    using engine::Val;
    const float cell = m.cell;
    const float pitch = pitch_of(cell);
    switch (sized.kind) {
        case Sized::Kind::Board:
            n.width = Val::px(board_width(cell));
            n.height = Val::px(board_height(cell));
            return;
        case Sized::Kind::Cell:
            // The 8 px is the inset on one side of the board, half of the 16 px in board_width. At
            // a pitch of 43, column 2 starts at 2 * 43 + 8 = 94 px.
            n.left = Val::px(static_cast<float>(sized.col) * pitch + 8.0f);
            n.top = Val::px(static_cast<float>(sized.row) * pitch + 8.0f);
            n.width = Val::px(cell);
            n.height = Val::px(cell);
            n.border = {Val::px(0), Val::px(0), Val::px(bevel_top(cell)),
                        Val::px(bevel_bottom(cell))};
            return;
        case Sized::Kind::BoardWidth:
            n.width = Val::px(board_width(cell));
            return;
        case Sized::Kind::Slot:
            // A tray size of 40 gives round(2.9 * 40 + 16) = 132 px.
            n.height = Val::px(slot_height(m.tray));
            // Side by side the slots stack in a column; with a zero basis there each
            // would shrink to its picture and ignore the height above.
            n.flex_grow = m.wide ? 0.0f : 1.0f;
            n.flex_basis = m.wide ? Val::auto_() : Val::px(0);
            n.width = m.wide ? Val::percent(100) : Val::auto_();
            return;
        case Sized::Kind::Body:
            // Both branches set the same three fields, because the node still carries the other
            // layout's values when the window changes shape.
            if (m.wide) {
                n.flex_direction = engine::FlexDirection::Row;
                n.justify_content = engine::JustifyContent::Center;
                n.align_items = engine::AlignItems::FlexStart;
            } else {
                n.flex_direction = engine::FlexDirection::Column;
                n.justify_content = engine::JustifyContent::FlexStart;
                n.align_items = engine::AlignItems::Center;
            }
            return;
        case Sized::Kind::Side:
            // fit_metrics takes exactly these 200 px off the window's width for the wide layout,
            // so the column must not shrink there.
            n.width = m.wide ? Val::px(200) : Val::percent(100);
            n.flex_shrink = m.wide ? 0.0f : 1.0f;
            return;
        case Sized::Kind::Tray:
            n.flex_direction = m.wide ? engine::FlexDirection::Column : engine::FlexDirection::Row;
            return;
    }
}

}  // namespace

// Works as a feedback loop: what is laid out now is measured, fit_metrics derives the next sizes
// from it, and they are stored only when one moves by at least 1 px or the layout turns. Smaller
// differences are dropped, so rounding cannot keep the loop running.
void blockdrop_fit_layout(
    engine::Query<const engine::Window, engine::With<engine::PrimaryWindow>> windows,
    engine::Query<const engine::ComputedNode, engine::With<PlayBody>> body,
    engine::Query<const engine::ComputedNode, engine::With<PlayMain>> main,
    engine::Query<const engine::ComputedNode, engine::With<PlaySide>> side,
    engine::ResMut<Metrics> metrics, engine::MessageWriter<engine::RequestRedraw> redraw) {
    auto window = windows.single();
    if (!window) return;
    const engine::Window& win = **window;
    const float w = win.width();
    const float h = win.height();
    // The negated comparisons also catch NaN, which a plain "less than 1" would let through.
    if (!(w >= 1.0f) || !(h >= 1.0f)) return;
    std::optional<Measured> measured;
    const auto b = single_node(body);
    const auto m = single_node(main);
    const auto s = single_node(side);
    // Until all three nodes are found, measured stays empty and fit_metrics estimates from the
    // window's size alone.
    if (b && m && s) {
        const float inv = (*b)->inverse_scale_factor;
        measured = Measured{(*b)->size.y * inv, (*m)->size.y * inv, (*s)->size.y * inv};
    }
    // Reads through get() and keeps the mutable access for a real change, since is_changed() makes
    // blockdrop_apply_sizes rewrite every sized node.
    const Metrics& stored = metrics.get();
    const Metrics next = fit_metrics(w, h, measured, stored);
    if (!metrics_differ(next, stored)) return;
    *metrics = next;
    engine::log::info(LOG_TARGET, "blockdrop: cell size {}, tray {}, wide {} (window {}x{})",
                      next.cell, next.tray, next.wide, w, h);
    redraw.write(engine::RequestRedraw{});
}

// A change of the metrics rewrites all sized nodes; otherwise only those that have just received a
// Sized are written, so nodes spawned between two changes get their sizes too.
void blockdrop_apply_sizes(
    engine::Res<Metrics> metrics,
    engine::Query<const Sized, engine::Node, engine::Maybe<engine::BorderRadius>> nodes,
    engine::Query<engine::Entity, engine::Added<Sized>> added) {
    const bool all = metrics.is_changed();
    if (!all && added.is_empty()) return;
    for (auto [sized, node, radius] : nodes) {
        if (!all && !sized.is_added()) continue;
        engine::Node next = node.get();
        write_sized(*sized, next, *metrics);
        node.set_if_neq(next);
        if (sized->kind == Sized::Kind::Cell && radius) {
            radius.set_if_neq(
                engine::BorderRadius::all(engine::Val::px(cell_radius(metrics->cell))));
        }
    }
}

}  // namespace vorrel_games::games::blockdrop
