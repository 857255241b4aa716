// The program's app in the headless harness with the Blockdrop screen: entering it,
// keys, mouse and touches in logical pixels, and fixtures of boards and trays.
#pragma once

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_server.hpp"
#include "engine/testing/headless.hpp"
#include "engine/ui/node.hpp"
#include "games/blockdrop/systems.hpp"
#include "vg_core/blockdrop/rules.hpp"
#include "vg_core/store/files.hpp"
#include "vorrel_games/run_app.hpp"

namespace bdt {

namespace bd = vorrel_games::games::blockdrop;
namespace rules = vg_core::blockdrop;
using engine::KeyCode;

// A board from 7 strings of 8 ('.' empty, a digit the colour, any other letter 1).
inline rules::Board board_of(const std::vector<std::string>& rows) {
    rules::Board b{};
    for (size_t r = 0; r < rows.size() && r < 7; ++r) {
        for (size_t c = 0; c < rows[r].size() && c < 8; ++c) {
            const char ch = rows[r][c];
            if (ch == '.') continue;
            b[r * 8 + c] = (ch >= '1' && ch <= '7') ? static_cast<uint8_t>(ch - '0') : 1;
        }
    }
    return b;
}

// A tray of shapes by name ("" an empty slot), colours 1, 2, 3.
inline rules::Tray tray_of(const std::vector<std::string>& names) {
    rules::Tray t{};
    for (size_t i = 0; i < names.size() && i < 3; ++i) {
        if (names[i].empty()) continue;
        t[i] = rules::shape_by_name(names[i], static_cast<uint8_t>(i + 1));
    }
    return t;
}

inline rules::BlockdropGame game_of(const std::vector<std::string>& rows,
                                    const std::vector<std::string>& names, uint32_t seed = 7) {
    rules::BlockdropGame g = rules::new_blockdrop_game(seed);
    g.board = board_of(rows);
    g.tray = tray_of(names);
    g.plan = g.clear_plan = false;
    g.stuck = rules::tray_is_stuck(g);
    return g;
}

class Screen {
public:
    // A fresh app; unless `keep_files`, without the games kept by an earlier app of
    // the same test.
    explicit Screen(uint32_t width = 430, uint32_t height = 880, double scale = 1.0,
                    std::optional<rules::BlockdropGame> game = std::nullopt,
                    bool keep_files = false, const std::string& asset_root = VG_SOURCE_DIR) {
        setenv("ENGINE_ASSET_ROOT", asset_root.c_str(), 1);
        if (!keep_files) {
            std::error_code ec;
            std::filesystem::remove(vg_core::data_dir() / "blockdrop-game.json", ec);
        }
        engine::testing::HeadlessOptions options;
        options.window = vorrel_games::primary_window({width, height});
        if (scale != 1.0) {
            options.window.resolution.scale_factor_override = scale;
        }
        harness = std::make_unique<engine::testing::HeadlessApp>(options);
        harness->app().set_error_handler([this](const engine::EngineError& e) {
            errors.push_back(
                fmt::format("{} `{}`: {}", engine::kind_name(e.kind), e.name, e.message));
        });
        if (game) {
            bd::Play play;
            play.game = *game;
            harness->app().insert_resource(std::move(play));
        }
        vorrel_games::ShellOptions shell;
        // The clocks follow the harness's fake time from a fixed start, so a game dealt
        // from the clock is the same game every run.
        shell.clocks = vorrel_games::clocks_following([h = harness.get()] { return h->now(); },
                                                      1704067200000);  // 2024-01-01 UTC
        vorrel_games::add_shell(harness->app(), std::move(shell));
    }
    ~Screen() { EXPECT_TRUE(errors.empty()) << fmt::format("{}", fmt::join(errors, "\n")); }

    engine::World& world() { return harness->world(); }
    bd::Play& play() { return world().resource_mut<bd::Play>(); }
    const bd::Metrics& metrics() { return world().resource<bd::Metrics>(); }

    void start() {
        harness->step();
        world().resource<engine::AssetServer>().wait_idle();
        harness->steps(3);
    }
    // Starts the program and opens Blockdrop as a chosen tile would.
    void enter() {
        start();
        world().resource_mut<vorrel_games::CurrentGame>().index = 0;
        world().resource_mut<engine::NextState<vorrel_games::Screen>>().set(
            vorrel_games::Screen::Game);
        settle();
    }
    // Frames until the deal-in and the fitting are done.
    void settle() { harness->steps(40); }
    void step(int n = 1) { harness->steps(n); }
    void press(KeyCode key) {
        harness->key_down(key);
        harness->step();
        harness->key_up(key);
        harness->step();
    }
    vorrel_games::Screen screen() {
        return world().resource<engine::State<vorrel_games::Screen>>().current;
    }

    template <typename Marker>
    engine::Entity single() {
        auto q = world().query<engine::Entity, engine::With<Marker>>();
        auto one = q.single();
        EXPECT_TRUE(static_cast<bool>(one));
        return one ? *one : engine::Entity::placeholder();
    }
    // Logical centre of a node.
    engine::Vec2 centre(engine::Entity node) {
        const auto* g = world().get<engine::UiGlobalTransform>(node);
        const auto* c = world().get<engine::ComputedNode>(node);
        if (!g || !c) return {};
        return {g->center.x * c->inverse_scale_factor, g->center.y * c->inverse_scale_factor};
    }
    engine::Vec2 logical_size(engine::Entity node) {
        const auto* c = world().get<engine::ComputedNode>(node);
        return c ? c->logical_size() : engine::Vec2{};
    }
    engine::Entity slot(uint32_t index) {
        for (auto [e, s] : world().query<engine::Entity, const bd::TraySlot>()) {
            if (s->index == index) return e;
        }
        ADD_FAILURE() << "no slot " << index;
        return engine::Entity::placeholder();
    }
    // The centre of board cell (row, col), logical.
    engine::Vec2 cell_centre(int32_t row, int32_t col) {
        for (auto [e, c] : world().query<engine::Entity, const bd::CellNode>()) {
            if (c->row == static_cast<uint32_t>(row) && c->col == static_cast<uint32_t>(col)) {
                return centre(e);
            }
        }
        return {};
    }
    std::optional<engine::Entity> text_entity(std::string_view text) {
        for (auto [e, t] : world().query<engine::Entity, const engine::Text>()) {
            if (t->text == text) return e;
        }
        return std::nullopt;
    }
    std::optional<engine::Entity> button(bd::BlockdropAction action) {
        for (auto [e, b] : world().query<engine::Entity, const bd::PanelButton>()) {
            if (b->action == static_cast<uint8_t>(action)) return e;
        }
        return std::nullopt;
    }

    std::unique_ptr<engine::testing::HeadlessApp> harness;
    std::vector<std::string> errors;
};

}  // namespace bdt
