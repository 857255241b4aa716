// Stacking: every node's screen transform (layout position, parents' scrolling,
// inherited UiTransform), clip and visibility, then the draw order: top-level contexts
// (roots and GlobalZIndex nodes) by global z and tree order, ZIndex among siblings.
#include <algorithm>
#include <cmath>

#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/query.hpp"
#include "ui_state.hpp"

namespace engine::ui_detail {
namespace {

using render::Affine2;
using render::ClipRect;

// walk passes this from parent to child and keeps it for emit. The clips are physical pixels;
// child_scroll is logical, being subtracted before the parent's transform.
struct NodeCtx {
    Affine2 t;
    ClipRect clip;  // the node's own clip (from its ancestors)
    ClipRect child_clip;
    bool visible = true;
    Vec2 child_scroll;
};

// Scales along the node's own sides first and turns afterwards, so a stretched box keeps its right
// angles.
Affine2 rotation_scale(float rot, Vec2 s) {
    const float c = std::cos(rot), n = std::sin(rot);
    return {c * s.x, n * s.x, -n * s.y, c * s.y, 0, 0};
}

// All four corners count, since turning can put any of them outermost: a 10 by 10 square turned 45
// degrees needs a box about 14.14 each way.
ClipRect bounds(const Affine2& t, float x0, float y0, float x1, float y1) {
    const render::Vec2 pts[4] = {t.apply({x0, y0}), t.apply({x1, y0}), t.apply({x1, y1}),
                                 t.apply({x0, y1})};
    ClipRect r{1e30f, 1e30f, -1e30f, -1e30f};
    for (auto p : pts) {
        r.x0 = std::min(r.x0, p.x), r.y0 = std::min(r.y0, p.y);
        r.x1 = std::max(r.x1, p.x), r.y1 = std::max(r.y1, p.y);
    }
    return r;
}

// walk must cover the roots before the first emit, which reads the ctx and global_z entries it
// fills by layout node.
struct Builder {
    World& w;
    UiState& st;
    std::vector<NodeCtx> ctx;
    std::vector<int32_t> global_z;  // INT32_MIN: not a context

    void walk(uint32_t node, const NodeCtx& parent, bool is_root) {
        const Entity e = st.entity_of[node];
        const ui::LayoutNode& ln = st.tree.nodes[node];
        const ui::NodeLayout& l = ln.layout;
        NodeCtx c;
        const Visibility* vis = w.get<Visibility>(e);
        // Visible shows a node even under a hidden parent; no component means Inherited.
        c.visible = vis == nullptr || *vis == Visibility::Inherited ? parent.visible
                                                                    : *vis == Visibility::Visible;
        if (ln.style.display == Display::None) c.visible = false;
        Affine2 local =
            Affine2::translation(l.x - parent.child_scroll.x, l.y - parent.child_scroll.y);
        if (const UiTransform* ut = w.get<UiTransform>(e)) {
            const float cx = l.width / 2, cy = l.height / 2;
            // Turns and scales about the centre: a 100 by 40 node pivots on (50, 20), not on its
            // corner.
            local = local.then(Affine2::translation(cx + ut->translation.x, cy + ut->translation.y))
                        .then(rotation_scale(ut->rotation, ut->scale))
                        .then(Affine2::translation(-cx, -cy));
        }
        c.t = parent.t.then(local);
        c.clip = parent.child_clip;
        c.child_clip = parent.child_clip;
        const auto& ov = ln.style.overflow;
        if (ov.x != OverflowAxis::Visible || ov.y != OverflowAxis::Visible) {
            // The area inside the borders. A turned node clips its children to the upright box
            // around that area.
            const ClipRect pad = bounds(c.t, l.border[0], l.border[2], l.width - l.border[1],
                                        l.height - l.border[3]);
            if (ov.x != OverflowAxis::Visible) {
                c.child_clip.x0 = std::max(c.child_clip.x0, pad.x0);
                c.child_clip.x1 = std::min(c.child_clip.x1, pad.x1);
            }
            if (ov.y != OverflowAxis::Visible) {
                c.child_clip.y0 = std::max(c.child_clip.y0, pad.y0);
                c.child_clip.y1 = std::min(c.child_clip.y1, pad.y1);
            }
        }
        if (const ScrollPosition* sp = w.get<ScrollPosition>(e)) {
            // With content 500 wide in a 200 box with 2 px borders, the limit is 500 - 196 = 304.
            // Content that fits gives 0, which keeps clamp's upper bound from falling below its
            // lower one.
            const float max_x =
                std::max(0.0f, l.content_width - (l.width - l.border[0] - l.border[1]));
            const float max_y =
                std::max(0.0f, l.content_height - (l.height - l.border[2] - l.border[3]));
            const ScrollPosition clamped{
                {std::clamp(sp->offset.x, 0.0f, max_x), std::clamp(sp->offset.y, 0.0f, max_y)}};
            if (ov.x == OverflowAxis::Scroll) c.child_scroll.x = clamped.offset.x;
            if (ov.y == OverflowAxis::Scroll) c.child_scroll.y = clamped.offset.y;
            // Written back only when it differs, as a changed ScrollPosition makes build_stack
            // rebuild.
            if (!(clamped == *sp)) w.get_mut<ScrollPosition>(e).set_if_neq(clamped);
        }
        const GlobalZIndex* gz = w.get<GlobalZIndex>(e);
        // A root without GlobalZIndex is a context at 0; any other node without one is drawn
        // within its parent's context.
        global_z[node] = gz ? gz->value : (is_root ? 0 : INT32_MIN);
        ctx[node] = c;
        for (uint32_t child : ln.children) walk(child, c, false);
    }

    // Parent first, then children, so even a negative ZIndex stays above the parent. A nested
    // context is skipped here with its subtree, yet keeps the transform and clip walk gave it.
    void emit(uint32_t node, bool is_context_root) {
        if (!is_context_root && global_z[node] != INT32_MIN) return;  // drawn as its own context
        const NodeCtx& c = ctx[node];
        st.stack.push_back({st.entity_of[node], node, c.t, c.clip, c.visible});
        std::vector<std::pair<int32_t, uint32_t>> kids;
        for (uint32_t child : st.tree.nodes[node].children) {
            const ZIndex* z = w.get<ZIndex>(st.entity_of[child]);
            kids.push_back({z ? z->value : 0, child});
        }
        // Stable, so equal siblings keep tree order: z values 1, 0, 0 draw second, third, first.
        std::stable_sort(kids.begin(), kids.end(),
                         [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [z, child] : kids) emit(child, false);
    }
};

}  // namespace

// Keeps the previous stack when force is false and none of the component types tested below has
// changed. UiState must already be in the world.
void build_stack(World& w, bool force) {
    UiState& st = *w.get_resource_ptr<UiState>();
    auto changed = [&]<typename T>() {
        for (auto e : w.query<Entity, Changed<T>, With<Node>>()) {
            (void)e;
            return true;
        }
        return false;
    };
    if (!force && !changed.template operator()<UiTransform>() &&
        !changed.template operator()<Visibility>() &&
        !changed.template operator()<ScrollPosition>() && !changed.template operator()<ZIndex>() &&
        !changed.template operator()<GlobalZIndex>() &&
        !changed.template operator()<ComputedNode>()) {
        return;
    }
    ++st.stack_builds;
    st.stack.clear();
    const size_t n = st.tree.nodes.size();
    Builder b{w, st, std::vector<NodeCtx>(n), std::vector<int32_t>(n, INT32_MIN)};
    std::vector<uint32_t> pre(n, 0);  // tree order
    NodeCtx top;
    const float sf = static_cast<float>(st.scale);
    // Makes every transform and clip below physical: at scale 2 a root at x 10 lands at 20.
    top.t = {sf, 0, 0, sf, 0, 0};
    for (uint32_t root : st.roots) b.walk(root, top, true);
    {
        uint32_t i = 0;
        // Pushed in reverse so they pop in tree order: root A with children B and C, then root D,
        // become 0, 1, 2, 3.
        std::vector<uint32_t> stackv(st.roots.rbegin(), st.roots.rend());
        while (!stackv.empty()) {
            const uint32_t node = stackv.back();
            stackv.pop_back();
            pre[node] = i++;
            const auto& ch = st.tree.nodes[node].children;
            for (auto it = ch.rbegin(); it != ch.rend(); ++it) stackv.push_back(*it);
        }
    }
    std::vector<uint32_t> contexts;
    for (uint32_t node = 0; node < n; ++node) {
        if (b.global_z[node] != INT32_MIN) contexts.push_back(node);
    }
    // On equal z, tree order decides: a node with GlobalZIndex 0 inside a root at 0 is drawn after
    // all of that root's own context.
    std::stable_sort(contexts.begin(), contexts.end(), [&](uint32_t a, uint32_t c) {
        if (b.global_z[a] != b.global_z[c]) return b.global_z[a] < b.global_z[c];
        return pre[a] < pre[c];
    });
    for (uint32_t node : contexts) b.emit(node, true);

    // Write back what differs.
    for (uint32_t i = 0; i < st.stack.size(); ++i) {
        const StackEntry& s = st.stack[i];
        const ui::NodeLayout& l = st.tree.nodes[s.node].layout;
        const render::Vec2 centre = s.transform.apply({l.width / 2, l.height / 2});
        const UiGlobalTransform gt{{centre.x, centre.y}, s.transform.a, s.transform.b,
                                   s.transform.c,        s.transform.d, s.transform.tx,
                                   s.transform.ty};
        if (auto m = w.get_mut<UiGlobalTransform>(s.entity))
            m.set_if_neq(gt);
        else
            w.insert(s.entity, gt);
        const InheritedVisibility iv{s.visible};
        if (auto m = w.get_mut<InheritedVisibility>(s.entity))
            m.set_if_neq(iv);
        else
            w.insert(s.entity, iv);
        if (auto m = w.get_mut<ComputedNode>(s.entity)) {
            // A marked ComputedNode would pass the Changed test above and cause another rebuild,
            // so the index is set unmarked.
            if (m.get().stack_index != i) m.bypass_change_detection().stack_index = i;
        }
    }
}

}  // namespace engine::ui_detail
