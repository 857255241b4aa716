// The program's shell in the headless harness with the Marble Glide screen: a pinned
// clock, every engine error collected, and finders for the screen's nodes.
#pragma once

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_server.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/testing/headless.hpp"
#include "engine/ui/node.hpp"
#include "vorrel_games/desktop/focus.hpp"
#include "vorrel_games/games/marbleglide/state.hpp"
#include "vorrel_games/run_app.hpp"
#include "vorrel_games/shell/app_state.hpp"
#include "vorrel_games/shell/names.hpp"
#include "vorrel_games/shell/picker.hpp"

namespace mg_test {

// 2026-01-01 00:00 UTC in 100 ns ticks since 1601.
inline constexpr uint64_t PINNED_TICKS = 116444736000000000ull + 17672256000000000ull;

// Starts the whole program without a window and drives it as a player would, by stepping frames
// and clicking nodes found by their text. The options fix the window's size, scale and wall clock,
// so a run does not depend on the machine's time. A test builds the screen object, calls open()
// once to load assets and enter the game from the picker, and then reads or changes the game's
// state between steps. Engine errors gather along the way and fail the test when the object is
// destroyed.
struct ScreenOptions {
    float width = 430;
    float height = 880;
    double scale = 1.0;
    uint64_t ticks = PINNED_TICKS;
};

class Screen {
public:
    explicit Screen(ScreenOptions o = {}) {
        // Set before the harness exists, so the asset root is in the environment when the program
        // starts.
        setenv("ENGINE_ASSET_ROOT", VG_SOURCE_DIR, 1);
        engine::testing::HeadlessOptions options;
        options.window = vorrel_games::primary_window(
            {static_cast<uint32_t>(o.width), static_cast<uint32_t>(o.height)});
        if (o.scale != 1.0) options.window.resolution.scale_factor_override = o.scale;
        harness = std::make_unique<engine::testing::HeadlessApp>(options);
        // The handler holds `this`, so the object must stay at one address. It can be neither
        // copied nor moved, given the unique_ptr member and the declared destructor.
        harness->app().set_error_handler([this](const engine::EngineError& e) {
            errors.push_back(
                fmt::format("{} `{}`: {}", engine::kind_name(e.kind), e.name, e.message));
        });
        vorrel_games::ShellOptions shell;
        const uint64_t ticks = o.ticks;
        // Captures a copy of the ticks, since the constructor's parameter is gone by the time the
        // clock is read.
        shell.clocks.wall_ticks = [ticks] { return ticks; };
        vorrel_games::add_shell(harness->app(), std::move(shell));
    }
    ~Screen() { EXPECT_TRUE(errors.empty()) << fmt::format("{}", fmt::join(errors, "\n")); }

    engine::World& world() { return harness->world(); }
    vorrel_games::games::marbleglide::Mg& mg() {
        return world().resource_mut<vorrel_games::games::marbleglide::Mg>();
    }
    vorrel_games::Screen screen() {
        return world().resource<engine::State<vorrel_games::Screen>>().current;
    }
    void step(int n = 1) { harness->steps(n); }

    // Starts the program and opens Marble Glide by its picker tile.
    void open() {
        harness->step();
        // Waiting for the loads between frames keeps the later steps independent of how fast the
        // disk is.
        world().resource<engine::AssetServer>().wait_idle();
        harness->steps(3);
        open_again();
    }
    // Needs the picker on screen. If the tile is missing, nothing is clicked and the two frames
    // still run.
    void open_again() {
        for (auto [e, tile] : world().query<engine::Entity, const vorrel_games::PickerTile>()) {
            if (tile->game == 5) {
                harness->click(e);
                // The click may change the world under the query, so the loop ends at once.
                break;
            }
        }
        harness->steps(2);
    }
    std::optional<engine::Entity> text(std::string_view wanted, int nth = 0) {
        for (auto [e, t] : world().query<engine::Entity, const engine::Text>()) {
            // nth counts down on matches only, because && skips it otherwise. With nth = 1 the
            // first match lowers it to 0 and the second is returned.
            if (t->text == wanted && nth-- == 0) return e;
        }
        return std::nullopt;
    }
    // The button a label sits in.
    std::optional<engine::Entity> button_of(std::string_view label) {
        auto t = text(label);
        if (!t) return std::nullopt;
        // Looks one level up, so the label must be a direct child of its button.
        const auto* parent = world().get<engine::Parent>(*t);
        return parent ? std::optional<engine::Entity>(parent->entity) : std::nullopt;
    }
    bool click(std::string_view label) {
        auto b = button_of(label);
        EXPECT_TRUE(b) << label;
        // A missing label fails the test and returns false without reading the empty optional.
        return b && harness->click(*b);
    }
    const vorrel_games::KeyFocus& focus() { return world().resource<vorrel_games::KeyFocus>(); }

    std::unique_ptr<engine::testing::HeadlessApp> harness;
    // A test that provokes an error on purpose has to empty this before the object goes.
    std::vector<std::string> errors;
};

}  // namespace mg_test
