// Drawing only what changed must give the picture a full redraw gives. Two apps get the
// same tree and the same seeded changes (text, colour, move, add, remove, scroll, clip,
// z-order, visibility, rotation, a mesh replaced in place); one draws each frame as it
// would, the other afresh every frame (its window counted as exposed), and after every
// frame both windows hold the same pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/frame_stats.hpp"
#include "engine/platform/render_target.hpp"
#include "engine/render/damage.hpp"
#include "engine/render/mesh2d.hpp"
#include "ui_fixture.hpp"

namespace {

using namespace engine;
using ui_test::UiApp;

// Its own generator, so a seed gives the same run with any standard library.
struct Rng {
    // The whole state of the generator: saving this number and putting it back replays the same
    // draws, which is how two apps receive one change.
    uint64_t s;
    uint64_t next() {
        // The state advances by a fixed odd step and wraps at 64 bits, so it takes every value
        // before repeating. The scrambling works on the copy z and leaves the state alone.
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. With n of 0 or less it gives 0 without drawing, so the state does not
    // move.
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<uint64_t>(n)); }
    float range(float lo, float hi) {
        // One of 10,000 even steps from lo, with hi itself left out: range(0, 14) moves in steps
        // of 0.0014.
        return lo + (hi - lo) * static_cast<float>(next() % 10000) / 10000.0f;
    }
    bool chance(float p) { return range(0, 1) < p; }
    Color colour() {
        // About one colour in four is translucent, with an alpha from 60 to 239; the others are
        // opaque. Translucent paint shows any difference in what was drawn beneath it.
        return Color::srgb_u8(static_cast<uint8_t>(below(256)), static_cast<uint8_t>(below(256)),
                              static_cast<uint8_t>(below(256)),
                              chance(0.25f) ? static_cast<uint8_t>(60 + below(180)) : 255);
    }
};

// What the changes may touch; entity ids are the same in both apps.
struct Rig {
    // Roots are kept out of the boxes, which are what the changes remove, so a parent for new
    // boxes remains however many are gone.
    std::vector<Entity> roots;
    std::vector<Entity> boxes;  // under a root, may be removed
    std::vector<Entity> texts;
    std::vector<Entity> scrollers;
    std::vector<Entity> sprites;
    std::vector<Handle<Mesh>> meshes;
    Handle<Image> image;
    // Compares ids and handles, so it holds while both apps create and remove things in the same
    // order. A mismatch means later picks would touch different entities.
    friend bool operator==(const Rig&, const Rig&) = default;
};

Node box(float w, float h) {
    Node n;
    n.width = Val::px(w);
    n.height = Val::px(h);
    return n;
}

Handle<Image> gradient(World& w) {
    Image img;
    img.width = 16;
    img.height = 16;
    img.rgba.resize(16 * 16 * 4);
    for (uint32_t i = 0; i < 16 * 16; ++i) {
        // Red grows by 16 per column and green by 16 per row. For i = 35 the column is 3 and the
        // row 2, giving red 48 and green 32; the largest value, 15 * 16 = 240, fits a byte.
        img.rgba[i * 4] = static_cast<uint8_t>((i % 16) * 16);
        img.rgba[i * 4 + 1] = static_cast<uint8_t>((i / 16) * 16);
        img.rgba[i * 4 + 2] = 180;
        img.rgba[i * 4 + 3] = 255;
    }
    return w.resource_mut<Assets<Image>>().add(std::move(img));
}

Mesh star(Rng& rng, float size) {
    Mesh m;
    // From 3 to 7 points. Vertex 0 is the centre, and the rim around it alternates between tips at
    // the full size and notches at 0.45 of it.
    const int points = 3 + rng.below(5);
    m.positions.push_back({0, 0, 0});
    m.colors.push_back({rng.range(0, 1), rng.range(0, 1), rng.range(0, 1), 1});
    for (int i = 0; i < 2 * points; ++i) {
        const float a = static_cast<float>(i) * 3.14159f / static_cast<float>(points);
        const float r = i % 2 == 0 ? size : size * 0.45f;
        m.positions.push_back({r * std::cos(a), r * std::sin(a), 0});
        m.colors.push_back({rng.range(0, 1), rng.range(0, 1), rng.range(0, 1), rng.range(0.5f, 1)});
    }
    // A fan from the centre, in which the remainder closes the ring: with 3 points the rim is
    // vertices 1 to 6, and the last triangle is 0, 6, 1.
    for (int i = 0; i < 2 * points; ++i)
        m.indices.insert(m.indices.end(), {0u, static_cast<uint32_t>(1 + i),
                                           static_cast<uint32_t>(1 + (i + 1) % (2 * points))});
    return m;
}

// Paint of every kind, some of it reaching past the box.
void paint(UiApp& a, Entity e, Rng& rng) {
    World& w = a.world();
    // Each kind is drawn for separately, and one that is not chosen leaves the entity as it was.
    // Painting a box again therefore keeps whatever older paint is not replaced.
    if (rng.chance(0.8f)) w.insert(e, BackgroundColor{rng.colour()});
    if (rng.chance(0.4f)) w.insert(e, BorderColor::all(rng.colour()));
    if (rng.chance(0.5f)) w.insert(e, BorderRadius::all(Val::px(rng.range(0, 14))));
    // An offset below 0 pulls the ring into the box, while a positive one puts it outside, where
    // the damaged area has to be larger than the node.
    if (rng.chance(0.15f))
        w.insert(e, Outline{Val::px(rng.range(1, 4)), Val::px(rng.range(-3, 5)), rng.colour()});
    if (rng.chance(0.15f))
        w.insert(e, BoxShadow::single({Color::srgba(0, 0, 0, 0.5f), Val::px(rng.range(-4, 6)),
                                       Val::px(rng.range(-4, 6)), Val::px(rng.range(0, 3)),
                                       Val::px(rng.range(0, 9))}));
}

const char* const WORDS[] = {"Play", "04:59", "Best 1200", "Wörd", "Ag", "jump!", "Ω", "ii", "WW"};

std::string words(Rng& rng) {
    // One to three words. The 9 is the length of WORDS and has to change along with it.
    std::string s = WORDS[rng.below(9)];
    for (int n = rng.below(3); n > 0; --n) s += std::string(" ") + WORDS[rng.below(9)];
    return s;
}

Entity add_text(UiApp& a, Rig& rig, Entity parent, Rng& rng) {
    // Sizes and lengths both vary, so a later change of text can alter its parent's layout as well
    // as its own pixels.
    const Entity t = a.text(parent, words(rng), rng.range(10, 26));
    a.world().insert(t, TextColor{rng.colour()});
    if (rng.chance(0.2f)) a.world().insert(t, TextShadow{{1.5f, 2}, rng.colour()});
    // Registering the text is what lets later changes pick it; a text spawned without this step
    // would keep its words and colour.
    rig.texts.push_back(t);
    return t;
}

// A card like the screenshot's: rounded per-side borders, a shadow, shadowed text, an
// image with an outline, and a row of badges.
void card_tree(UiApp& a, Rig& rig, Rng& rng) {
    Node root = ui_test::full();
    root.padding = UiRect::all(Val::px(12));
    root.column_gap = Val::px(12);
    root.flex_wrap = FlexWrap::Wrap;
    root.align_items = AlignItems::FlexStart;
    const Entity r = a.root(root, BackgroundColor{Color::srgb_u8(236, 238, 242)});
    rig.roots.push_back(r);
    // Six cards of 110 px do not fit across a 360 px window, so they wrap, and a change in one
    // card can shift those that follow.
    for (int i = 0; i < 6; ++i) {
        Node card = box(110, 70);
        card.border = UiRect::all(Val::px(3));
        card.padding = UiRect::all(Val::px(6));
        card.flex_direction = FlexDirection::Column;
        const Entity c =
            a.spawn(r, card, BackgroundColor{Color::srgb_u8(255, 255, 250)},
                    BorderColor{Color::srgb_u8(220, 60, 60), Color::srgb_u8(60, 160, 60),
                                Color::srgb_u8(60, 60, 220), Color::srgb_u8(220, 180, 0)},
                    BorderRadius::all(Val::px(12)),
                    BoxShadow::single({Color::srgba(0, 0, 0, 0.45f), Val::px(3), Val::px(5),
                                       Val::px(0), Val::px(8)}));
        rig.boxes.push_back(c);
        add_text(a, rig, c, rng);
        Node pic = box(24, 24);
        pic.margin.top = Val::px(4);
        // The picture is registered next to its card, so it can be removed or moved alone. Its
        // outline is 2 px wide at a distance of 2 px and so reaches 4 px past the node.
        rig.boxes.push_back(a.spawn(c, pic, ImageNode{rig.image, WHITE},
                                    Outline{Val::px(2), Val::px(2), Color::srgb_u8(30, 120, 220)}));
    }
}

// A scrolling, clipped list of rows over a header, as the level lists are.
void list_tree(UiApp& a, Rig& rig, Rng& rng) {
    Node root = ui_test::full();
    root.flex_direction = FlexDirection::Column;
    const Entity r = a.root(root, BackgroundColor{Color::srgb_u8(20, 24, 32)});
    rig.roots.push_back(r);
    // The width of 0 is a placeholder, replaced by 100 percent on the next line; the rows below do
    // the same.
    Node header = box(0, 36);
    header.width = Val::percent(100);
    header.padding = UiRect::all(Val::px(6));
    const Entity h = a.spawn(r, header, BackgroundColor{Color::srgb_u8(60, 70, 90)});
    rig.boxes.push_back(h);
    add_text(a, rig, h, rng);
    Node list;
    list.flex_grow = 1;
    list.flex_direction = FlexDirection::Column;
    list.overflow = Overflow{OverflowAxis::Visible, OverflowAxis::Scroll};
    list.padding = UiRect::all(Val::px(8));
    list.row_gap = Val::px(4);
    // Together with the growth above, a minimum of 0 lets the list take just the height left under
    // the header, though its rows need far more.
    list.min_height = Val::px(0);
    const Entity l = a.spawn(r, list, BackgroundColor{Color::srgb_u8(30, 34, 44)});
    rig.boxes.push_back(l);
    // The list is also among the boxes, so it can be repainted, moved or have its overflow changed
    // besides being scrolled.
    rig.scrollers.push_back(l);
    // Sixty rows of 20 px and 59 gaps of 4 px make 1436 px, several times the 280 px window, so
    // most rows lie outside the clip.
    for (int i = 0; i < 60; ++i) {
        Node row = box(0, 20);
        row.width = Val::percent(100);
        // Without this the rows would be squeezed to fit the list, and there would be little or
        // nothing to scroll.
        row.flex_shrink = 0;
        row.padding = UiRect::axes(Val::px(8), Val::px(2));
        const Entity e = a.spawn(l, row, BackgroundColor{Color::srgb_u8(50, 56, 72)},
                                 BorderRadius::all(Val::px(6)));
        rig.boxes.push_back(e);
        const Entity t = a.text(e, words(rng), 13);
        a.world().insert(t, TextColor{rng.colour()});
        rig.texts.push_back(t);
    }
}

// The 2D scene beneath a HUD.
void scene_tree(UiApp& a, Rig& rig, Rng& rng) {
    a.world().spawn(Camera2d{});
    for (int i = 0; i < 4; ++i) {
        // Each sprite has a mesh of its own, so replacing one mesh in place changes one sprite's
        // picture.
        rig.meshes.push_back(a.world().resource_mut<Assets<Mesh>>().add(star(rng, 30)));
        Transform t;
        // The index serves as depth, so overlapping stars have distinct depths and a settled
        // order.
        t.translation = {rng.range(-100, 100), rng.range(-80, 80), static_cast<float>(i)};
        t.rotation = rng.range(0, 3);
        rig.sprites.push_back(a.world().spawn(Mesh2d{rig.meshes.back()}, t));
    }
    Node hud = ui_test::full();
    hud.justify_content = JustifyContent::SpaceBetween;
    hud.align_items = AlignItems::FlexStart;
    hud.padding = UiRect::all(Val::px(8));
    // This root has no background, so the stars show around the pills and through their half
    // transparent fill. A star that moves underneath means the pill must be drawn again as well.
    const Entity r = a.root(hud);
    rig.roots.push_back(r);
    for (int i = 0; i < 3; ++i) {
        Node pill = box(70, 26);
        pill.padding = UiRect::all(Val::px(4));
        const Entity p = a.spawn(r, pill, BackgroundColor{Color::srgba(0, 0, 0, 0.5f)},
                                 BorderRadius::all(Val::px(13)));
        rig.boxes.push_back(p);
        add_text(a, rig, p, rng);
    }
}

// Random nesting of flex boxes with random paint, text, images, transforms and clips.
void random_children(UiApp& a, Rig& rig, Entity parent, Rng& rng, int depth) {
    // Depth 4 gives no children and ends the recursion. Above that there are 1 to 4, so a call at
    // depth 0 nests boxes four levels deep.
    const int n = depth > 3 ? 0 : 1 + rng.below(4);
    for (int i = 0; i < n; ++i) {
        if (rng.chance(0.3f)) {
            add_text(a, rig, parent, rng);
            continue;
        }
        Node node;
        // A side that is left unset is sized by the layout, so a change inside such a box can
        // resize it and push its neighbours.
        if (rng.chance(0.7f)) node.width = Val::px(rng.range(10, 140));
        if (rng.chance(0.7f)) node.height = Val::px(rng.range(10, 90));
        node.padding = UiRect::all(Val::px(rng.range(0, 8)));
        // Margins down to -4 make neighbours overlap, so redrawing one box can involve the paint
        // of another.
        node.margin = UiRect::all(Val::px(rng.range(-4, 8)));
        if (rng.chance(0.3f)) node.border = UiRect::all(Val::px(rng.range(1, 4)));
        node.flex_direction = rng.chance(0.5f) ? FlexDirection::Row : FlexDirection::Column;
        node.flex_wrap = rng.chance(0.3f) ? FlexWrap::Wrap : FlexWrap::NoWrap;
        if (rng.chance(0.15f)) node.overflow = Overflow{OverflowAxis::Clip, OverflowAxis::Clip};
        if (rng.chance(0.1f)) {
            node.position_type = PositionType::Absolute;
            node.left = Val::px(rng.range(-10, 200));
            node.top = Val::px(rng.range(-10, 150));
        }
        const Entity e = a.spawn(parent, node);
        rig.boxes.push_back(e);
        paint(a, e, rng);
        if (rng.chance(0.1f)) a.world().insert(e, ImageNode{rig.image, rng.colour()});
        // Shifting, scaling and turning take the paint away from the rectangle the layout gave the
        // box.
        if (rng.chance(0.1f))
            a.world().insert(e, UiTransform{{rng.range(-8, 8), rng.range(-8, 8)},
                                            {rng.range(0.7f, 1.3f), rng.range(0.7f, 1.3f)},
                                            rng.range(-0.5f, 0.5f)});
        if (rng.chance(0.1f)) a.world().insert(e, ZIndex{rng.below(5) - 2});
        random_children(a, rig, e, rng, depth + 1);
    }
}

void random_tree(UiApp& a, Rig& rig, Rng& rng) {
    Node root = ui_test::full();
    root.flex_wrap = FlexWrap::Wrap;
    root.align_content = AlignContent::FlexStart;
    // The random colour is made opaque, so the root fully covers what lies behind it.
    const Entity r = a.root(root, BackgroundColor{rng.colour().with_alpha(1)});
    rig.roots.push_back(r);
    random_children(a, rig, r, rng, 0);
    // A second group under the same root, started at depth 1 and so one level shallower.
    random_children(a, rig, r, rng, 1);
}

// One change, drawn from `rng`, done to one app (the other gets the same draw).
void change(UiApp& a, Rig& rig, Rng& rng) {
    World& w = a.world();
    // The list must not be empty, as there would be no element 0 to return; the cases test for
    // that before they call it.
    auto pick = [&](const std::vector<Entity>& v) {
        return v[rng.below(static_cast<int>(v.size()))];
    };
    // Values 0 to 10 have cases of their own, and 11 falls to the default, which paints a box
    // again.
    switch (rng.below(12)) {
        case 0:
            if (!rig.texts.empty()) w.get_mut<Text>(pick(rig.texts))->text = words(rng);
            break;
        case 1:
            if (!rig.boxes.empty()) w.insert(pick(rig.boxes), BackgroundColor{rng.colour()});
            break;
        case 2:
            if (!rig.texts.empty()) w.insert(pick(rig.texts), TextColor{rng.colour()});
            break;
        case 3:  // move
            if (!rig.boxes.empty()) {
                const Entity e = pick(rig.boxes);
                // Two ways to move: a margin goes through layout and can push siblings along,
                // while a transform shifts or turns this box and what it holds.
                if (rng.chance(0.5f)) {
                    w.get_mut<Node>(e)->margin.left = Val::px(rng.range(-6, 30));
                } else {
                    w.insert(e, UiTransform{{rng.range(-20, 20), rng.range(-20, 20)},
                                            {1, 1},
                                            rng.chance(0.3f) ? rng.range(-1, 1) : 0});
                }
            }
            break;
        case 4: {  // add
            const Entity parent =
                rig.boxes.empty() || rng.chance(0.3f) ? pick(rig.roots) : pick(rig.boxes);
            const Entity e = a.spawn(parent, box(rng.range(8, 90), rng.range(8, 60)));
            paint(a, e, rng);
            // The new box joins the list, so later changes can paint it, nest others in it or
            // remove it.
            rig.boxes.push_back(e);
            if (rng.chance(0.4f)) add_text(a, rig, e, rng);
            break;
        }
        case 5:  // remove (a small subtree: the run goes on with most of the tree)
            if (!rig.boxes.empty()) {
                const Entity e = pick(rig.boxes);
                const Children* ch = w.get<Children>(e);
                // A null pointer means no children. The limit of three spares large parents such
                // as the 60 row list, whose loss would leave little for the remaining frames to
                // test.
                if (ch == nullptr || ch->size() <= 3) w.despawn(e);
            }
            break;
        case 6:
            if (!rig.scrollers.empty())
                w.insert(pick(rig.scrollers), ScrollPosition{{0, rng.range(0, 1000)}});
            break;
        case 7:  // clip
            if (!rig.boxes.empty()) {
                auto n = w.get_mut<Node>(pick(rig.boxes));
                // Turns clipping on for a box that is visible vertically and off for one that is
                // not. A scrolling list counts as not visible, so it loses its scrolling here.
                n->overflow = n.get().overflow.y == OverflowAxis::Visible
                                  ? Overflow{OverflowAxis::Clip, OverflowAxis::Clip}
                                  : Overflow{};
            }
            break;
        case 8:  // z-order
            if (!rig.boxes.empty()) {
                const Entity e = pick(rig.boxes);
                // Four times in five the order changes by ZIndex, from -3 to 3, and otherwise by
                // GlobalZIndex, from 0 to 2.
                if (rng.chance(0.8f))
                    w.insert(e, ZIndex{rng.below(7) - 3});
                else
                    w.insert(e, GlobalZIndex{rng.below(3)});
            }
            break;
        case 9:
            if (!rig.boxes.empty())
                w.insert(pick(rig.boxes),
                         rng.chance(0.5f) ? Visibility::Hidden : Visibility::Visible);
            break;
        case 10:  // a mesh or the image changed in place, a sprite moved
            if (Image* img = w.resource_mut<Assets<Image>>().get_mut(rig.image)) {
                const uint8_t shade = static_cast<uint8_t>(rng.below(256));
                // Starts at byte 2 and steps by 4, so only blue changes. The handle stays the
                // same, so the redraw has to notice the new contents and not just a new handle.
                for (size_t i = 2; i < img->rgba.size(); i += 4) img->rgba[i] = shade;
            }
            if (!rig.meshes.empty()) {
                const Handle<Mesh> m = rig.meshes[rng.below(static_cast<int>(rig.meshes.size()))];
                // The new star goes in under the old handle and may be larger or smaller, so both
                // its former and its new area need drawing.
                w.resource_mut<Assets<Mesh>>().insert(m, star(rng, rng.range(10, 50)));
            }
            if (!rig.sprites.empty()) {
                auto t = w.get_mut<Transform>(pick(rig.sprites));
                t->translation[0] += rng.range(-20, 20);
                t->rotation += rng.range(-0.5f, 0.5f);
            }
            break;
        default:
            if (!rig.boxes.empty()) paint(a, pick(rig.boxes), rng);
            break;
    }
    // Removing a box can take nested boxes and texts with it, so entities that are gone are
    // dropped from the lists. A later pick would otherwise reach one that no longer exists.
    for (auto* list : {&rig.boxes, &rig.texts, &rig.scrollers})
        std::erase_if(*list, [&](Entity e) { return !w.contains(e); });
}

struct Case {
    const char* name;
    void (*tree)(UiApp&, Rig&, Rng&);
    uint64_t seed;
    float scale;  // scale factor override; 0 = none
};

engine::testing::HeadlessOptions window(float scale) {
    engine::testing::HeadlessOptions o;
    o.window.requested_width = 360;
    o.window.requested_height = 280;
    // The override is set only for a positive scale; a case with 0 keeps the window's default.
    if (scale > 0) o.window.resolution.scale_factor_override = scale;
    return o;
}

TEST(IncrementalDraw, equals_a_full_redraw_after_every_change) {
    const Case cases[] = {
        {"card", card_tree, 11, 0},       {"card_hidpi", card_tree, 12, 1.5f},
        {"list", list_tree, 21, 0},       {"list_hidpi", list_tree, 22, 2.0f},
        {"scene", scene_tree, 31, 0},     {"random_a", random_tree, 41, 0},
        {"random_b", random_tree, 42, 0}, {"random_c", random_tree, 43, 1.25f},
        {"random_d", random_tree, 44, 0},
    };
    constexpr int FRAMES = 30;
    int frames = 0, partial = 0;  // frames drawn, and drawn in part
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiApp inc(window(c.scale)), full(window(c.scale));
        Rig rig_inc, rig_full;
        for (auto [app, rig] : {std::pair{&inc, &rig_inc}, std::pair{&full, &rig_full}}) {
            app->world().insert_resource(ClearColor{0.1f, 0.5f, 0.3f, 1});
            rig->image = gradient(app->world());
            // Each app gets a generator of its own from the same seed. One shared by both would be
            // further along for the second app and would build a different tree.
            Rng rng{c.seed};
            c.tree(*app, *rig, rng);
        }
        ASSERT_TRUE(rig_inc == rig_full);
        Rng changes{c.seed * 1000};
        for (int frame = 0; frame < FRAMES; ++frame) {
            // Kept for the failure message: a generator set to this state repeats the count and
            // the changes of the failing frame.
            const uint64_t at = changes.s;
            // The first frame has no changes, so the freshly built trees are compared before
            // anything is touched; later frames get one to three.
            const int n = frame == 0 ? 0 : 1 + changes.below(3);
            for (int k = 0; k < n; ++k) {
                const uint64_t before = changes.s;
                change(inc, rig_inc, changes);
                // Rewinds the generator so that the second app draws the same change. Both use the
                // same number of draws while their rigs match, so the state afterwards is right
                // for the next one.
                changes.s = before;
                change(full, rig_full, changes);
            }
            ASSERT_TRUE(rig_inc == rig_full) << "frame " << frame;
            // Counting an exposure before the step makes this app draw its whole frame, which
            // gives the picture to compare with.
            full.world().resource_mut<RenderTarget>().exposures += 1;
            inc.h.step();
            full.h.step();
            const FrameStats& s = inc.world().resource<FrameStats>();
            // A frame without visible change presents nothing and adds 0, so this counts the
            // frames that were drawn.
            frames += static_cast<int>(s.presents);
            if (s.presents == 1 && s.commands_drawn < s.draw_items) ++partial;
            uint32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
            const std::vector<uint8_t> a = inc.h.read_pixels(w1, h1);
            const std::vector<uint8_t> b = full.h.read_pixels(w2, h2);
            ASSERT_EQ(w1, w2);
            ASSERT_EQ(h1, h2);
            size_t off = 0;
            // A pixel counts once however many of its four channels differ, alpha included.
            for (size_t i = 0; i < a.size(); i += 4)
                if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] ||
                    a[i + 3] != b[i + 3])
                    ++off;
            ASSERT_EQ(off, 0u) << "frame " << frame << " (changes drawn from state " << at << ")";
        }
    }
    // The run must have drawn pieces of frames, not only whole ones.
    EXPECT_GE(partial, frames / 3);
}

// Each damaged piece ends up inside one merged rectangle; the rectangles do not overlap
// (nothing is drawn twice) and are no more than asked for.
TEST(IncrementalDraw, merged_damage_covers_every_piece_once) {
    Rng rng{7};
    for (int round = 0; round < 300; ++round) {
        std::vector<render::PixelRect> pieces;
        // Every tenth round has up to 89 pieces and the others up to 11, so both crowded and
        // sparse sets are merged, and sometimes none at all.
        for (int n = rng.below(round % 10 == 0 ? 90 : 12); n > 0; --n) {
            const int x = rng.below(400), y = rng.below(300);
            pieces.push_back({x, y, x + rng.below(120), y + rng.below(80)});  // some empty
        }
        // From 1 to 6 rectangles allowed; with 1, all the pieces have to end up in a single one.
        const size_t most = 1 + static_cast<size_t>(rng.below(6));
        const std::vector<render::PixelRect> merged = render::merge_rects(pieces, most);
        ASSERT_LE(merged.size(), most) << "round " << round;
        for (const render::PixelRect& p : pieces) {
            if (p.is_empty()) continue;
            // One rectangle has to hold the whole piece; being covered by two of them together is
            // not enough.
            EXPECT_TRUE(std::any_of(merged.begin(), merged.end(),
                                    [&](const render::PixelRect& m) {
                                        return m.x0 <= p.x0 && m.y0 <= p.y0 && m.x1 >= p.x1 &&
                                               m.y1 >= p.y1;
                                    }))
                << "round " << round;
        }
        for (size_t i = 0; i < merged.size(); ++i) {
            EXPECT_FALSE(merged[i].is_empty());
            // Each pair is compared once. Rectangles that share an edge pass, as the end
            // coordinate is not part of the rectangle: one ending at x = 50 and one starting at 50
            // have no pixel in common.
            for (size_t j = i + 1; j < merged.size(); ++j)
                EXPECT_TRUE(merged[i].x1 <= merged[j].x0 || merged[j].x1 <= merged[i].x0 ||
                            merged[i].y1 <= merged[j].y0 || merged[j].y1 <= merged[i].y0)
                    << "round " << round;
        }
    }
}

}  // namespace
