// A headless app with the UI plugin and the Outfit font, and small spawning helpers.
#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/testing/headless.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/pointer_events.hpp"
#include "engine/ui/ui_plugin.hpp"

namespace ui_test {

// Starts a headless app with the UI plugin and one loaded font, and gives tests short calls to
// build node trees and read back the outcome. A test spawns its nodes, calls h.step() so that
// layout runs, and then reads computed() or centre(), which show the state as of the last step.
// After a change to a node another step is needed before reading again.
inline std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Owns the app and a handle to the font, which text() puts on the labels it spawns.
struct UiApp {
    engine::testing::HeadlessApp h;
    engine::Handle<engine::Font> font;

    explicit UiApp(engine::testing::HeadlessOptions options = {}) : h(std::move(options)) {
        h.app().add_plugin(engine::UiPlugin{});
        // A file that can't be opened gives an empty byte vector here, not an error.
        auto bytes = std::make_shared<const std::vector<uint8_t>>(
            read_bytes(std::string(VG_SOURCE_DIR) + "/assets/fonts/Outfit-Regular.ttf"));
        font = world().resource_mut<engine::Assets<engine::Font>>().add(engine::Font{bytes});
    }
    engine::World& world() { return h.world(); }

    template <typename... Cs>
    engine::Entity spawn(engine::Entity parent, engine::Node node, Cs&&... extra) {
        engine::Entity e = world().spawn(std::move(node), std::forward<Cs>(extra)...);
        // The placeholder entity means no parent; root() passes it to get a node at the top of a
        // tree.
        if (!(parent == engine::Entity::placeholder())) world().add_child(parent, e);
        return e;
    }
    template <typename... Cs>
    engine::Entity root(engine::Node node, Cs&&... extra) {
        return spawn(engine::Entity::placeholder(), std::move(node), std::forward<Cs>(extra)...);
    }
    engine::Entity text(engine::Entity parent, const std::string& s, float size = 20) {
        return spawn(parent, engine::Node{}, engine::Text{s}, engine::TextFont{font, size});
    }
    engine::ComputedNode computed(engine::Entity e) {
        const auto* c = world().get<engine::ComputedNode>(e);
        // An entity without the component gives a default value, so a failed lookup shows up in
        // the caller's size checks.
        return c ? *c : engine::ComputedNode{};
    }
    engine::Vec2 centre(engine::Entity e) {
        const auto* g = world().get<engine::UiGlobalTransform>(e);
        // (-1, -1) marks an entity without a global transform.
        return g ? g->center : engine::Vec2{-1, -1};
    }
    // Takes logical pixels. Press and release go into the same frame, and the step at the end lets
    // observers run before this returns.
    void click_at(engine::Vec2 p) {
        h.mouse_move(p);
        h.mouse_down(engine::MouseButton::Left);
        h.mouse_up(engine::MouseButton::Left);
        h.step();
    }
};

inline engine::Node full() {
    engine::Node n;
    n.width = engine::Val::percent(100);
    n.height = engine::Val::percent(100);
    return n;
}

// The size is where flex layout starts from: a node may still shrink in a crowded parent unless
// flex_shrink is set to 0.
inline engine::Node sized(float w, float h) {
    engine::Node n;
    n.width = engine::Val::px(w);
    n.height = engine::Val::px(h);
    return n;
}

}  // namespace ui_test
