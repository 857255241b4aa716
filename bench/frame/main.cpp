// Drawing the 2,000-node Sudoku-shaped screen offscreen at 430 × 880 through the whole
// engine (headless harness, UI plugin, SDL software renderer): the median time of a
// frame that draws an unchanged tree, and of one whose timer text changes; then, at
// 430 × 880 and 1280 × 800, an unchanged frame beside a full redraw of the same frame.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "../layout/sudoku_tree.hpp"
#include "engine/app.hpp"
#include "engine/platform/render_target.hpp"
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

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The median of an unchanged frame and of a full redraw of the same frame (the
// window counted as exposed, so the kept frame is drawn afresh), at one size.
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
    std::vector<double> still, full;
    for (int i = 0; i < 100; ++i) {
        auto a = Clock::now();
        h.step();
        still.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
        h.world().resource_mut<RenderTarget>().exposures += 1;
        a = Clock::now();
        h.step();
        full.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
    }
    const int w = static_cast<int>(width), hh = static_cast<int>(height);
    fmt::print("frame_unchanged_{}x{} {:.3f} ms\n", w, hh, median(still));
    fmt::print("frame_full_redraw_{}x{} {:.3f} ms\n", w, hh, median(full));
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
    for (int i = 0; i < 100; ++i) {
        h.world().get_mut<Text>(texts[1])->text = fmt::format("Medium  04:{:02}", i % 60);
        const auto a = Clock::now();
        h.step();
        ticking.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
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
    fmt::print("frame_hierarchy_change {:.3f} ms\n", median(structural));
    unchanged_beside_full(430, 880);
    unchanged_beside_full(1280, 800);
    return 0;
}
