// Drawing the 2,000-node Sudoku-shaped screen offscreen at 430 × 880 through the whole
// engine (headless harness, UI plugin, SDL software renderer): the median time of a
// frame that draws an unchanged tree, and of one whose timer text changes (beside a
// full redraw of that frame); then, at 430 × 880 and 1280 × 800, an unchanged frame
// beside a full redraw of the same frame; then a scrolling list of 790 nodes, most of
// them out of view, beside a full redraw of the same scroll.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "../layout/sudoku_tree.hpp"
#include "engine/app.hpp"
#include "engine/platform/render_target.hpp"
#include "engine/render/sdl_backend.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/testing/headless.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/ui_plugin.hpp"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

Entity spawn_tree(World& w, const nlohmann::json& j, Handle<Font> font, Entity parent,
                  std::vector<Entity>& texts) {
    Node style;
    for (const auto& [k, v] : j["style"].items())
        (void)probe::apply_css(style, k, v.get<std::string>());
    const Entity e = w.spawn(std::move(style));
    if (!(parent == Entity::placeholder())) w.add_child(parent, e);
    if (j.contains("text")) {
        w.insert(e, Text{j["text"].get<std::string>()}, TextFont{font, j["font-size"].get<float>()},
                 TextColor{Color::srgb_u8(30, 30, 40)});
        texts.push_back(e);
    } else {
        w.insert(e, BorderColor::all(Color::srgb_u8(120, 120, 140)), BorderRadius::all(Val::px(3)));
        if (j.contains("children") && j["children"].size() == 9) {
            w.insert(e, BackgroundColor{Color::srgb_u8(250, 250, 255)});
        }
    }
    if (j.contains("children")) {
        for (const auto& c : j["children"]) spawn_tree(w, c, font, e, texts);
    }
    return e;
}

double ms_since(Clock::time_point a) {
    return std::chrono::duration<double, std::milli>(Clock::now() - a).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The median of an unchanged frame and of a full redraw of the same frame (the
// window counted as exposed, so the kept frame is drawn afresh), and of a clock tick,
// at one size.
void unchanged_beside_full(float width, float height) {
    testing::HeadlessOptions options;
    options.window.requested_width = width;
    options.window.requested_height = height;
    testing::HeadlessApp h(std::move(options));
    h.app().add_plugin(UiPlugin{});
    std::ifstream in(std::string(VG_SOURCE_DIR) + "/" + bench_ui::FONT, std::ios::binary);
    auto bytes = std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                              std::istreambuf_iterator<char>());
    const Handle<Font> font = h.world().resource_mut<Assets<Font>>().add(Font{bytes});
    std::vector<Entity> texts;
    spawn_tree(h.world(), bench_ui::sudoku_tree(), font, Entity::placeholder(), texts);
    h.steps(5);
    std::vector<double> still, full, triangles;
    for (int i = 0; i < 100; ++i) {
        auto a = Clock::now();
        h.step();
        still.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
        h.world().resource_mut<RenderTarget>().exposures += 1;
        a = Clock::now();
        h.step();
        full.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
    }
    std::vector<double> ticking;
    for (int i = 0; i < 100; ++i) {
        h.world().get_mut<Text>(texts[1])->text = fmt::format("Medium  04:{:02}", i % 60);
        const auto a = Clock::now();
        h.step();
        ticking.push_back(ms_since(a));
    }
    // The same full redraw with rectangles drawn as triangles, as they once were.
    render::SdlBackend::draw_rectangles_as_triangles(true);
    for (int i = 0; i < 100; ++i) {
        h.world().resource_mut<RenderTarget>().exposures += 1;
        const auto a = Clock::now();
        h.step();
        triangles.push_back(ms_since(a));
    }
    render::SdlBackend::draw_rectangles_as_triangles(false);
    const int w = static_cast<int>(width), hh = static_cast<int>(height);
    fmt::print("frame_unchanged_{}x{} {:.3f} ms\n", w, hh, median(still));
    fmt::print("frame_text_change_{}x{} {:.3f} ms\n", w, hh, median(ticking));
    fmt::print("frame_full_redraw_{}x{} {:.3f} ms\n", w, hh, median(full));
    fmt::print("frame_full_redraw_triangles_{}x{} {:.3f} ms\n", w, hh, median(triangles));
    fmt::print("frame_full_redraw_share_{}x{} {:.3f} of the triangles'\n", w, hh,
               median(full) / median(triangles));
}

// A level list: 263 rows of a tile and a label in a scrolling column, 790 nodes, of
// which a screenful is in view; each frame scrolls it by a few pixels.
void scrolling_list() {
    testing::HeadlessApp h;
    h.app().add_plugin(UiPlugin{});
    std::ifstream in(std::string(VG_SOURCE_DIR) + "/" + bench_ui::FONT, std::ios::binary);
    auto bytes = std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                              std::istreambuf_iterator<char>());
    const Handle<Font> font = h.world().resource_mut<Assets<Font>>().add(Font{bytes});
    World& w = h.world();
    Node list;
    list.width = Val::percent(100);
    list.height = Val::percent(100);
    list.flex_direction = FlexDirection::Column;
    list.overflow = Overflow{OverflowAxis::Visible, OverflowAxis::Scroll};
    list.padding = UiRect::all(Val::px(12));
    list.row_gap = Val::px(6);
    const Entity scroller = w.spawn(list, BackgroundColor{Color::srgb_u8(24, 28, 40)});
    for (int i = 0; i < 263; ++i) {
        Node row;
        row.height = Val::px(44);
        row.flex_shrink = 0;
        row.align_items = AlignItems::Center;
        row.column_gap = Val::px(10);
        row.padding = UiRect::axes(Val::px(10), Val::px(4));
        row.border = UiRect::all(Val::px(1));
        const Entity r =
            w.spawn(row, BackgroundColor{Color::srgb_u8(44, 50, 70)},
                    BorderColor::all(Color::srgb_u8(90, 100, 130)), BorderRadius::all(Val::px(8)));
        w.add_child(scroller, r);
        Node tile;
        tile.width = Val::px(32);
        tile.height = Val::px(32);
        const Entity t = w.spawn(tile, BackgroundColor{Color::srgb_u8(240, 190, 60)},
                                 BorderRadius::all(Val::px(6)));
        w.add_child(r, t);
        const Entity label = w.spawn(Node{}, Text{fmt::format("Level {}", i + 1)},
                                     TextFont{font, 18}, TextColor{Color::srgb_u8(230, 232, 240)});
        w.add_child(r, label);
    }
    h.steps(5);
    const size_t nodes = w.query<const Node>().count();
    std::vector<double> scroll, full;
    float offset = 0;
    for (int i = 0; i < 200; ++i) {
        offset = std::fmod(offset + 7.0f, 9000.0f);
        w.insert(scroller, ScrollPosition{{0, offset}});
        if (i >= 100) w.resource_mut<RenderTarget>().exposures += 1;
        const auto a = Clock::now();
        h.step();
        (i >= 100 ? full : scroll).push_back(ms_since(a));
    }
    fmt::print("frame_scroll_list_nodes {} count\n", nodes);
    fmt::print("frame_scroll_list {:.3f} ms\n", median(scroll));
    fmt::print("frame_scroll_list_full_redraw {:.3f} ms\n", median(full));
}

}  // namespace

int main() {
    set_log_level(LogLevel::Warn);
    testing::HeadlessApp h;
    h.app().add_plugin(UiPlugin{});
    std::ifstream in(std::string(VG_SOURCE_DIR) + "/" + bench_ui::FONT, std::ios::binary);
    auto bytes = std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                              std::istreambuf_iterator<char>());
    const Handle<Font> font = h.world().resource_mut<Assets<Font>>().add(Font{bytes});
    std::vector<Entity> texts;
    spawn_tree(h.world(), bench_ui::sudoku_tree(), font, Entity::placeholder(), texts);
    h.steps(5);
    std::vector<double> still, ticking;
    for (int i = 0; i < 100; ++i) {
        const auto a = Clock::now();
        h.step();
        still.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
    }
    // The clock ticks; then it ticks with the window counted as exposed each time, so
    // the same frames are drawn in full.
    std::vector<double> ticking_full;
    for (int i = 0; i < 200; ++i) {
        h.world().get_mut<Text>(texts[1])->text = fmt::format("Medium  04:{:02}", i % 60);
        if (i >= 100) h.world().resource_mut<RenderTarget>().exposures += 1;
        const auto a = Clock::now();
        h.step();
        (i >= 100 ? ticking_full : ticking).push_back(ms_since(a));
    }
    // A popup node comes and goes: the hierarchy changes every frame.
    std::vector<double> structural;
    const Entity board = [&] {
        for (auto [e, n] : h.world().query<Entity, const Node>()) {
            if (!h.world().get<Parent>(e)) return e;
        }
        return Entity::placeholder();
    }();
    Entity popup = Entity::placeholder();
    for (int i = 0; i < 100; ++i) {
        if (popup.is_placeholder()) {
            Node n;
            n.position_type = PositionType::Absolute;
            n.width = Val::px(100);
            n.height = Val::px(40);
            popup = h.world().spawn(std::move(n), BackgroundColor{Color::srgb_u8(200, 60, 60)});
            h.world().add_child(board, popup);
        } else {
            h.world().despawn(popup);
            popup = Entity::placeholder();
        }
        const auto a = Clock::now();
        h.step();
        structural.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
    }
    fmt::print("frame_nodes {} count\n", h.world().query<const Node>().count());
    fmt::print("frame_unchanged {:.3f} ms\n", median(still));
    fmt::print("frame_text_change {:.3f} ms\n", median(ticking));
    fmt::print("frame_text_change_full_redraw {:.3f} ms\n", median(ticking_full));
    fmt::print("frame_text_change_share {:.3f} of the full redraw\n",
               median(ticking) / median(ticking_full));
    fmt::print("frame_hierarchy_change {:.3f} ms\n", median(structural));
    unchanged_beside_full(430, 880);
    unchanged_beside_full(1280, 800);
    scrolling_list();
    return 0;
}
