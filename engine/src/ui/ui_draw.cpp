// Building the frame's draw list (2D scene back to front, then the UI in stacking
// order) and handing it to the SDL backend.
#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

#include "engine/app/frame_stats.hpp"
#include "engine/ecs/query.hpp"
#include "engine/platform/render_target.hpp"
#include "engine/render/damage.hpp"
#include "engine/render/mesh2d.hpp"
#include "engine/render/sdl_backend.hpp"
#include "engine/render/tessellate.hpp"
#include "ui_state.hpp"
#include "vg_base/process.hpp"

namespace engine::ui_detail {
namespace {

using namespace render;

// Percentages take whatever basis the caller passes, so 50% of a basis of 80 gives 40, and 10vw in
// a viewport 1280 wide gives 128. Auto, and any other kind, counts as 0 here, unlike in the layout
// passes, where it stays unresolved.
float px(Val v, float basis, float vw, float vh) {
    switch (v.kind) {
        case ui::ValKind::Px:
            return v.value;
        case ui::ValKind::Percent:
            return basis * v.value / 100.0f;
        case ui::ValKind::Vw:
            return vw * v.value / 100.0f;
        case ui::ValKind::Vh:
            return vh * v.value / 100.0f;
        default:
            return 0.0f;
    }
}

// Each corner gets a horizontal radius from the width and a vertical one from the height, so 50%
// on a 200 by 100 box gives (100, 50), an ellipse. Without a BorderRadius component the corners
// stay square.
CornerRadii radii_of(const BorderRadius* r, float w, float h, float vw, float vh) {
    if (r == nullptr) return {};
    auto corner = [&](Val v) { return render::Vec2{px(v, w, vw, vh), px(v, h, vw, vh)}; };
    return clamp_radii({corner(r->top_left), corner(r->top_right), corner(r->bottom_right),
                        corner(r->bottom_left)},
                       w, h);
}

// Scene entities' keys stand apart from UI nodes' (render/damage.hpp).
constexpr uint64_t SCENE_KEY = 1ull << 63;

// Appends one mesh command and one key for each entity drawn, so `keys` stays parallel to
// `list.commands`; build_draw_list counts on that when it adds the UI's keys. Nothing is added
// without a camera or without mesh assets.
void add_scene(World& w, const UiState& st, DrawList& list, std::vector<uint64_t>& keys) {
    bool has_camera = false;
    // Only the existence of a camera matters here: the view matrix below is built from the
    // viewport alone.
    for (auto c : w.query<const Camera2d>()) {
        (void)c;
        has_camera = true;
    }
    if (!has_camera) return;
    const auto* meshes = w.get_resource<Assets<Mesh>>();
    if (meshes == nullptr) return;
    const auto* materials = w.get_resource<Assets<ColorMaterial>>();
    struct Item {
        float z;
        uint64_t order;
        Entity entity;
        const Mesh* mesh;
        Transform t;
        Color tint;
    };
    std::vector<Item> items;
    uint64_t order = 0;
    for (auto [e, m, t] : w.query<Entity, const Mesh2d, const Transform>()) {
        ++order;
        const Visibility* vis = w.get<Visibility>(e);
        if (vis != nullptr && *vis == Visibility::Hidden) continue;
        const Mesh* mesh = meshes->get(m->mesh);
        if (mesh == nullptr) continue;
        // White leaves the mesh's own colours unchanged in the multiplication below, so an entity
        // without a material, or whose material is not found, shows its plain vertex colours.
        Color tint = WHITE;
        if (const MeshMaterial2d* mm = w.get<MeshMaterial2d>(e); mm && materials) {
            if (const ColorMaterial* cm = materials->get(mm->material)) tint = cm->color;
        }
        items.push_back({t->translation[2], order, e, mesh, *t, tint});
    }
    // Lower z goes first and is painted over by higher z. The sort is stable, so entities of equal
    // z keep the order the query gave them.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.z < b.z; });
    const float sf = static_cast<float>(st.scale);
    for (const Item& it : items) {
        MeshCmd cmd;
        cmd.positions.reserve(it.mesh->positions.size());
        for (const auto& p : it.mesh->positions) cmd.positions.push_back({p[0], p[1]});
        cmd.colors.reserve(it.mesh->colors.size());
        for (const auto& c : it.mesh->colors) {
            // Vertex colours are taken as linear values, then multiplied channel by channel with
            // the tint, alpha included.
            cmd.colors.push_back(Color::linear_rgba(c[0], c[1], c[2], c[3]));
            Color& back = cmd.colors.back();
            back = {back.r * it.tint.r, back.g * it.tint.g, back.b * it.tint.b, back.a * it.tint.a};
        }
        cmd.indices = it.mesh->indices;
        // World (y up, origin at the centre) to physical pixels.
        const float c = std::cos(it.t.rotation) * it.t.scale,
                    s = std::sin(it.t.rotation) * it.t.scale;
        // Rotation and uniform scale fill the 2 by 2 part, the translation the last two values.
        // The z translation has already done its work in the sort.
        const Affine2 model{c, s, -s, c, it.t.translation[0], it.t.translation[1]};
        // Flips y and moves the origin to the middle of the viewport. With a scale of 2 and an 800
        // by 600 viewport, world (10, 20) lands on (2 * 10 + 800, -2 * 20 + 600) = (820, 560). The
        // model has to act on a vertex first and the view after it.
        const Affine2 view{sf, 0, 0, -sf, st.viewport_w / 2 * sf, st.viewport_h / 2 * sf};
        list.commands.push_back({std::move(cmd), view.then(model), {}});
        keys.push_back(it.entity.to_bits() | SCENE_KEY);
    }
}

// Describes an image for the backend. The result has neither `rgba` nor `encoded` when the asset
// is missing or has no data, which add_node tests before it pushes a command.
ImagePixels image_pixels(World& w, UiRenderer& r, Handle<Image> h) {
    ImagePixels p;
    const auto* images = w.get_resource<Assets<Image>>();
    const Image* img = images ? images->get(h) : nullptr;
    // Empty pixels alone do not mean an unusable image: draw_ui drops the pixels of uploaded file
    // images and leaves only the encoded bytes.
    if (img == nullptr || (img->rgba.empty() && !img->encoded)) return p;
    // Every replacement and every write access gives the asset a new revision, so
    // pixels changed in place reach the texture too.
    (void)r;
    // Id and version together identify the texture: draw_ui asks the backend for exactly this pair
    // before it drops an image's pixels.
    p.id = h.id;
    p.version = images->revision(h);
    p.width = static_cast<int>(img->width);
    p.height = static_cast<int>(img->height);
    // Not a copy: the asset outlives the frame, and the backend uploads during it.
    if (!img->rgba.empty())
        p.rgba = std::shared_ptr<const std::vector<uint8_t>>(std::shared_ptr<void>(), &img->rgba);
    p.encoded = img->encoded;
    return p;
}

// Pushes the node's commands from back to front: box shadows, box, image, text shadow, text,
// outline. Their coordinates are relative to the node's top left corner, and `s.transform` carries
// them to the screen. It may push several commands or none and leaves the keys to build_draw_list.
void add_node(World& w, UiState& st, UiRenderer& r, const StackEntry& s) {
    const Entity e = s.entity;
    const ui::NodeLayout& l = st.tree.nodes[s.node].layout;
    // Both sides must be empty to skip the node; one with a width but no height still goes on,
    // since its shadow or outline can have an area.
    if (l.width <= 0 && l.height <= 0) return;
    const float vw = st.viewport_w, vh = st.viewport_h;
    auto& out = r.list.commands;
    const CornerRadii radii = radii_of(w.get<BorderRadius>(e), l.width, l.height, vw, vh);
    if (const BoxShadow* shadows = w.get<BoxShadow>(e)) {
        // Walked backwards so that the first shadow in the list is pushed last and lies on top of
        // the others, as in CSS.
        for (auto it = shadows->shadows.rbegin(); it != shadows->shadows.rend(); ++it) {
            const ShadowStyle& bs = *it;
            if (!bs.color.is_visible()) continue;
            const float spread = px(bs.spread_radius, l.width, vw, vh);
            const float dx = px(bs.x_offset, l.width, vw, vh),
                        dy = px(bs.y_offset, l.height, vw, vh);
            // The corners grow with the spread; a negative spread shrinks them, down to 0 at the
            // least.
            CornerRadii rr = radii;
            for (render::Vec2* v :
                 {&rr.top_left, &rr.top_right, &rr.bottom_right, &rr.bottom_left}) {
                *v = {std::max(0.0f, v->x + spread), std::max(0.0f, v->y + spread)};
            }
            // The spread widens the box on all sides. For a 100 by 50 node with offset (2, 3) and
            // spread 4, the shadow starts at (-2, -1) and measures 108 by 58.
            out.push_back(
                {ShadowCmd{dx - spread, dy - spread, l.width + 2 * spread, l.height + 2 * spread,
                           rr, px(bs.blur_radius, l.width, vw, vh), bs.color},
                 s.transform, s.clip});
        }
    }
    RectCmd rect{0, 0, l.width, l.height, radii, TRANSPARENT, {}, {}};
    if (const BackgroundColor* bg = w.get<BackgroundColor>(e)) rect.fill = bg->color;
    bool any = rect.fill.is_visible();
    if (const BorderColor* bc = w.get<BorderColor>(e)) {
        // Layout borders are ordered left, right, top, bottom, and the colours below must follow
        // the same order.
        for (int k = 0; k < 4; ++k) rect.border[k] = l.border[k];
        rect.border_color[0] = bc->left;
        rect.border_color[1] = bc->right;
        rect.border_color[2] = bc->top;
        rect.border_color[3] = bc->bottom;
        any = true;
    }
    if (any) out.push_back({rect, s.transform, s.clip});
    // The content box, inside border and padding, holds the image and the text. A width of 100
    // with 2 of border and 8 of padding on either side gives `cx` 10 and `cw` 80; thicker edges
    // than the box has room for give 0 instead of a negative size.
    const float cx = l.border[0] + l.padding[0], cy = l.border[2] + l.padding[2];
    const float cw = std::max(0.0f, l.width - cx - l.border[1] - l.padding[1]);
    const float ch = std::max(0.0f, l.height - cy - l.border[3] - l.padding[3]);
    if (const ImageNode* im = w.get<ImageNode>(e); im && im->color.is_visible()) {
        ImagePixels p = image_pixels(w, r, im->image);
        if (p.rgba || p.encoded)
            out.push_back({ImageCmd{cx, cy, cw, ch, std::move(p), im->color}, s.transform, s.clip});
    }
    if (const Text* t = w.get<Text>(e);
        t && !t->text.empty() && st.tree.nodes[s.node].is_measured) {
        const TextFont* f = w.get<TextFont>(e);
        auto face = f ? st.fonts.face(f->font, w) : nullptr;
        if (face) {
            const float size = f->font_size;
            const LineHeight* lh = w.get<LineHeight>(e);
            const float line_h = lh ? lh->resolve(size) : 1.2f * size;
            const auto m = face->metrics(size);
            const float ascent = std::round(m.ascent), descent = std::round(m.descent);
            // Distance from the top of the content box to the first baseline, with ascent, descent
            // and leading rounded as in measure_text_box. A line height of 24 with ascent 15.6 and
            // descent 4.4 gives floor((24 - 20) / 2) + 16 = 18.
            const float first = std::floor((line_h - (ascent + descent)) / 2) + ascent;
            const TextLayout* tl = w.get<TextLayout>(e);
            const JustifyText justify = tl ? tl->justify : JustifyText::Left;
            TextCmd cmd;
            cmd.face = face;
            cmd.size = size;
            const auto& lines = text_lines(w, st, e, cw);
            for (size_t i = 0; i < lines.size(); ++i) {
                const auto& line = lines[i];
                // `begin` and `end` are byte offsets into the text, and the y stored is the line's
                // baseline: with a first baseline of 18 and a line height of 24, the second line
                // sits at `cy` + 42.
                cmd.lines.push_back({t->text.substr(line.begin, line.end - line.begin),
                                     cx + ui::line_offset(justify, cw, line.width),
                                     cy + first + static_cast<float>(i) * line_h});
            }
            const TextColor* tc = w.get<TextColor>(e);
            cmd.color = tc ? tc->color : WHITE;
            if (const TextShadow* ts = w.get<TextShadow>(e); ts && ts->color.is_visible()) {
                // Copied while `cmd` is still whole, since the push after this block moves it
                // away, and pushed first so that it lies beneath the text. The offset is applied
                // inside the node's own transform, so it turns and scales with the node.
                TextCmd shadow = cmd;
                shadow.color = ts->color;
                out.push_back({std::move(shadow),
                               s.transform.then(Affine2::translation(ts->offset.x, ts->offset.y)),
                               s.clip});
            }
            out.push_back({std::move(cmd), s.transform, s.clip});
        }
    }
    if (const Outline* o = w.get<Outline>(e); o && o->color.is_visible()) {
        const float width = px(o->width, l.width, vw, vh);
        if (width > 0) {
            out.push_back({OutlineCmd{0, 0, l.width, l.height, radii, width,
                                      px(o->offset, l.width, vw, vh), o->color},
                           s.transform, s.clip});
        }
    }
}

// Whether everything the node paints lies outside its clip, as the rows of a long list
// scrolled out of view do. Its paint may reach past its box by an outline, a shadow
// or text overflowing it, so the box is widened by those first.
bool wholly_clipped(World& w, const UiState& st, const StackEntry& s) {
    if (s.clip.is_unbounded()) return false;
    const ui::NodeLayout& l = st.tree.nodes[s.node].layout;
    const float vw = st.viewport_w, vh = st.viewport_h;
    float reach = 2.0f;  // anti-aliased edges
    // A negative offset draws the outline inwards and must not reduce the reach, hence the floor
    // at 0.
    if (const Outline* o = w.get<Outline>(s.entity)) {
        reach += px(o->width, l.width, vw, vh) + std::max(0.0f, px(o->offset, l.width, vw, vh));
    }
    if (const BoxShadow* shadows = w.get<BoxShadow>(s.entity)) {
        // Adds up all shadows instead of taking the farthest. Too large a reach only means that a
        // hidden node is drawn needlessly, while too small a one would make visible paint vanish.
        for (const ShadowStyle& bs : shadows->shadows) {
            reach += std::abs(px(bs.x_offset, l.width, vw, vh)) +
                     std::abs(px(bs.y_offset, l.height, vw, vh)) +
                     std::abs(px(bs.spread_radius, l.width, vw, vh)) +
                     std::abs(px(bs.blur_radius, l.width, vw, vh));
        }
    }
    if (w.get<Text>(s.entity)) reach += std::max(l.width, l.height);
    // All four corners are needed because under a rotation any of them can be the outermost; the
    // loop below takes their bounding box in the clip's space.
    const render::Vec2 corners[] = {s.transform.apply({-reach, -reach}),
                                    s.transform.apply({l.width + reach, -reach}),
                                    s.transform.apply({-reach, l.height + reach}),
                                    s.transform.apply({l.width + reach, l.height + reach})};
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const render::Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    // Touching the clip's edge counts as outside, since no area is shared.
    return x1 <= s.clip.x0 || x0 >= s.clip.x1 || y1 <= s.clip.y0 || y0 >= s.clip.y1;
}

}  // namespace

// Rebuilds `list` and `keys` from scratch, one key per command at the same index. The scene comes
// first so that the whole UI paints over it.
void build_draw_list(World& w, UiState& st, UiRenderer& r) {
    r.list.clear();
    r.keys.clear();
    add_scene(w, st, r.list, r.keys);
    for (const StackEntry& s : st.stack) {
        // A transform scaled down to almost nothing would show nothing, so such nodes are left out
        // along with hidden and clipped ones.
        if (s.visible && !s.clip.is_empty() && s.transform.scale() >= 1e-6f &&
            !wholly_clipped(w, st, s)) {
            add_node(w, st, r, s);
            // Growing the keys to the command count gives each command the node just added the
            // same key: three commands get three copies, and a node that pushed nothing gets none.
            r.keys.resize(r.list.commands.size(), s.entity.to_bits());
        }
    }
}

// Builds the frame, compares it with the one last shown, draws the difference, and keeps the new
// frame for the next comparison. It does nothing without a render target, but UiState and
// UiRenderer must already exist as resources.
void draw_ui(World& w) {
    RenderTarget* rt = w.get_resource_ptr<RenderTarget>();
    if (rt == nullptr || rt->renderer == nullptr) return;
    UiState& st = *w.get_resource_ptr<UiState>();
    UiRenderer& r = *w.get_resource_ptr<UiRenderer>();
    // SDL textures belong to the renderer that made them, so a new renderer needs a new backend,
    // and forgetting the shown frame forces a full draw.
    if (r.renderer != rt->renderer || !r.backend) {
        r.backend = std::make_shared<SdlBackend>(rt->renderer);
        r.renderer = rt->renderer;
        r.shown.reset();
    }
    build_draw_list(w, st, r);
    auto* stats = w.get_resource_ptr<FrameStats>();
    if (stats) stats->draw_items += r.list.commands.size();
    const ClearColor* cc = w.get_resource<ClearColor>();
    const ClearColor clear = cc ? *cc : ClearColor{};
    // The shown frame can serve as a base only if size, exposure count and clear colour are all
    // unchanged; otherwise every pixel may be stale.
    const bool same_window = r.shown && r.shown->width == rt->physical_width &&
                             r.shown->height == rt->physical_height &&
                             r.shown->exposures == rt->exposures && r.shown->clear == clear;
    // No present is requested on this path, so an unchanged frame costs only the building and
    // comparing of its list.
    if (same_window && r.shown->list == r.list) {
        // The window already shows this frame.
        r.list.clear();
        return;
    }
    // Only what changed since the frame shown is drawn again, unless that is most of it.
    render::Damage damage{true, {}};
    if (same_window) {
        damage = render::find_damage({&r.shown->list, &r.shown->keys, &r.shown->bounds},
                                     {&r.list, &r.keys, &r.bounds}, rt->physical_width,
                                     rt->physical_height);
    } else {
        // There is no frame to compare with, so the bounds are worked out here; they are stored
        // with the shown frame and serve find_damage on the next call.
        r.bounds.resize(r.list.commands.size());
        for (size_t i = 0; i < r.list.commands.size(); ++i)
            r.bounds[i] = render::command_bounds(r.list.commands[i]);
    }
    // A change wholly out of sight (off the window) leaves the pixels shown as they are.
    if (damage.full || !damage.rects.empty()) {
        // The backend's counters are running totals, so this frame's share is the difference taken
        // after drawing.
        const uint64_t vertices_before = r.backend->vertices_drawn();
        const uint64_t commands_before = r.backend->commands_drawn();
        // Null rectangles and bounds ask for a full draw. The result says whether the drawn frame
        // is kept, which decides below whether the next call may draw only its changes.
        rt->keeps_frame = r.backend->draw_kept(r.list, rt->physical_width, rt->physical_height,
                                               Color::srgba(clear.r, clear.g, clear.b, clear.a),
                                               damage.full ? nullptr : &damage.rects,
                                               damage.full ? nullptr : &r.bounds);
        rt->present_requested = true;
        if (stats) {
            stats->commands_drawn += r.backend->commands_drawn() - commands_before;
            stats->vertices += r.backend->vertices_drawn() - vertices_before;
        }
    }
    // Pixels of file images now in a texture are dead weight (a poster is 2 MB): drop
    // them; the backend decodes the file's bytes again should it need a new texture.
    std::vector<uint64_t> uploaded;
    // Must run before the loop below resets `rgba` and `encoded`, which this test reads. Images
    // without encoded bytes are left out, as their pixels could not be decoded again.
    for (const render::DrawCommand& c : r.list.commands)
        if (const auto* im = std::get_if<render::ImageCmd>(&c.shape);
            im && im->image.rgba && im->image.encoded &&
            r.backend->has_image(im->image.id, im->image.version))
            uploaded.push_back(im->image.id);
    if (rt->keeps_frame) {
        // Pixels point into assets that may go before the next frame.
        for (render::DrawCommand& c : r.list.commands)
            if (auto* im = std::get_if<render::ImageCmd>(&c.shape)) {
                im->image.rgba.reset();
                im->image.encoded.reset();
            }
        if (!r.shown) r.shown.emplace();
        // Swapping stores the new frame without copying it and leaves the previous one's buffers
        // in `r`, to be cleared and filled again.
        std::swap(r.shown->list, r.list);
        std::swap(r.shown->keys, r.keys);
        std::swap(r.shown->bounds, r.bounds);
        r.shown->width = rt->physical_width;
        r.shown->height = rt->physical_height;
        r.shown->exposures = rt->exposures;
        r.shown->clear = clear;
    } else {
        // Without a kept frame there is nothing to draw changes onto, so the next call has to draw
        // everything.
        r.shown.reset();
    }
    // The list's image commands can hold pointers into assets that do not keep them alive, so they
    // must not outlast this call.
    r.list.clear();
    if (uploaded.empty()) return;
    auto* images = w.get_resource_ptr<Assets<Image>>();
    if (images == nullptr) return;
    // Tracked write access would give the image a new revision, and its texture would then count
    // as outdated. Swapping with an empty vector frees the storage, which clear() would keep. An
    // image used by two nodes is listed twice, and the second swap finds it already empty.
    for (uint64_t id : uploaded)
        if (Image* img = images->get_mut_untracked(Handle<Image>{id}))
            std::vector<uint8_t>().swap(img->rgba);
    // The decoder's and the dropped buffers' pages sit free in the allocator's arenas;
    // hand them back to the system.
    vg::release_free_memory();
}

}  // namespace engine::ui_detail
