// The UI plugin's registration and scroll_into_view.
#include "engine/ui/ui_plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/app/frame_stats.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/render/mesh2d.hpp"
#include "ui_state.hpp"

namespace engine {
namespace {

// Adds to the frame's statistics if that resource exists. The callers pass the growth of the
// running texts_measured counter, read before and after their work.
void count_measured(World& w, uint64_t n) {
    if (auto* stats = w.get_resource_ptr<FrameStats>()) stats->texts_measured += n;
}

}  // namespace

void UiPlugin::build(App& app) {
    auto& st = app.world().init_resource<ui_detail::UiState>();
    // Copied into the state because run_wheel_scroll is given just the World, not the plugin.
    st.wheel_line_px = wheel_line_px;
    app.init_resource<ui_detail::UiRenderer>();
    register_asset<Font>(app);
    register_asset<Image>(app);
    register_asset<Mesh>(app);
    register_asset<ColorMaterial>(app);
    // The chain fixes the order: a button added since the last run has its Press stopper before
    // run_picking sends any Press.
    app.add_systems(
        Picking,
        chain(system("ui_button_stoppers", [](World& w) { ui_detail::add_button_stoppers(w); }),
              system("ui_picking", [](World& w) { ui_detail::run_picking(w); }),
              system("ui_wheel_scroll", [](World& w) { ui_detail::run_wheel_scroll(w); })));
    app.add_systems(PostUpdate, system("ui_layout", [](World& w) {
                        auto& s = *w.get_resource_ptr<ui_detail::UiState>();
                        // The counter read before run_layout tells build_stack whether a layout
                        // really ran, since run_layout returns nothing.
                        const uint64_t runs = s.layout_runs;
                        const uint64_t measured = s.texts_measured;
                        ui_detail::run_layout(w);
                        ui_detail::build_stack(w, runs != s.layout_runs);
                        count_measured(w, s.texts_measured - measured);
                    }));
    app.add_systems(Render, system("ui_draw", [](World& w) {
                        const uint64_t measured =
                            w.get_resource_ptr<ui_detail::UiState>()->texts_measured;
                        ui_detail::draw_ui(w);
                        count_measured(
                            w, w.get_resource_ptr<ui_detail::UiState>()->texts_measured - measured);
                    }));
}

// Climbs from the target to its nearest ancestor that scrolls on some axis and changes that one's
// offset; scrollers further out stay as they are. It does nothing if the target has no layout or
// the chain of nodes ends first. It works on the last computed layout.
void scroll_into_view_now(World& w, Entity target) {
    const auto* st = w.get_resource<ui_detail::UiState>();
    if (st == nullptr) return;
    const ui::NodeLayout* tl = st->layout_of(target);
    if (tl == nullptr) return;
    // The target's box in the coordinates of each ancestor in turn.
    float x0 = 0, y0 = 0, x1 = tl->width, y1 = tl->height;
    Entity cur = target;
    while (true) {
        const Parent* parent = w.get<Parent>(cur);
        if (parent == nullptr) return;
        const Entity p = parent->entity;
        const ui::NodeLayout* cl = st->layout_of(cur);
        const ui::NodeLayout* pl = st->layout_of(p);
        const Node* pn = w.get<Node>(p);
        if (cl == nullptr || pl == nullptr || pn == nullptr) return;
        const ScrollPosition scroll =
            w.get<ScrollPosition>(p) ? *w.get<ScrollPosition>(p) : ScrollPosition{};
        const bool sx = pn->overflow.x == OverflowAxis::Scroll,
                   sy = pn->overflow.y == OverflowAxis::Scroll;
        // Adds the node's place within its parent, less the parent's offset on axes that scroll,
        // so the box is where it currently shows. The width and height stay unchanged.
        x0 += cl->x - (sx ? scroll.offset.x : 0), x1 += cl->x - (sx ? scroll.offset.x : 0);
        y0 += cl->y - (sy ? scroll.offset.y : 0), y1 += cl->y - (sy ? scroll.offset.y : 0);
        if (sx || sy) {
            const float left = pl->border[0], right = pl->width - pl->border[1];
            const float top = pl->border[2], bottom = pl->height - pl->border[3];
            const float max_x = std::max(0.0f, pl->content_width - (right - left));
            const float max_y = std::max(0.0f, pl->content_height - (bottom - top));
            ScrollPosition next = scroll;
            if (sx) {
                if (x0 < left)
                    next.offset.x -= left - x0;
                else if (x1 > right)
                    next.offset.x += std::min(x1 - right, x0 - left);
                next.offset.x = std::clamp(next.offset.x, 0.0f, max_x);
            }
            // Moves by the least that helps, and not at all if the box is visible. With the view
            // from 0 to 100, a box from 130 to 170 adds min(70, 130) = 70 and ends flush with the
            // bottom. One from 30 to 250 is too tall, so min(150, 30) = 30 brings its top to the
            // view's top.
            if (sy) {
                if (y0 < top)
                    next.offset.y -= top - y0;
                else if (y1 > bottom)
                    next.offset.y += std::min(y1 - bottom, y0 - top);
                next.offset.y = std::clamp(next.offset.y, 0.0f, max_y);
            }
            if (auto m = w.get_mut<ScrollPosition>(p))
                m.set_if_neq(next);
            else
                w.insert(p, next);
            return;
        }
        cur = p;
    }
}

// Deferred until the commands are applied. The target is captured by value, and one that has no
// layout by then is ignored.
void scroll_into_view(Commands& commands, Entity target) {
    commands.push([target](World& w) { scroll_into_view_now(w, target); });
}

}  // namespace engine
