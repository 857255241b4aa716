// The program's shell in the headless harness, driven into the Sudoku screen.
#pragma once

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/asset_server.hpp"
#include "engine/testing/headless.hpp"
#include "engine/ui/node.hpp"
#include "vg_core/store/files.hpp"
#include "vorrel_games/desktop/focus.hpp"
#include "vorrel_games/games/sudoku/play.hpp"
#include "vorrel_games/games/sudoku/screen.hpp"
#include "vorrel_games/run_app.hpp"
#include "vorrel_games/shell/picker.hpp"

namespace sudoku_screen_test {

using engine::KeyCode;

// 2026-01-01 00:00:00 UTC on the wall clocks; the monotonic clock never moves.
inline vorrel_games::ShellOptions pinned_clocks() {
    vorrel_games::ShellOptions options;
    options.clocks.wall_ms = [] { return int64_t{1'767'225'600'000}; };
    options.clocks.wall_ticks = [] { return uint64_t{134'114'880'000'000'000}; };
    // A game's clock still runs in these tests, because it follows the frame time passed to
    // step().
    options.clocks.monotonic = [] { return 0.0; };
    return options;
}

// Owns one running shell. The constructor takes it as far as the picker, enter_sudoku() goes on
// from there, and the input methods step the frames themselves, so a test can read the state right
// after a call. The error handler keeps a pointer to this object, so it must stay where it was
// built.
class SudokuShell {
public:
    explicit SudokuShell(float width = 430, float height = 880,
                         vorrel_games::ShellOptions shell = pinned_clocks(), bool focused = true,
                         bool fresh_folder = true, const std::string& assets = VG_SOURCE_DIR) {
        // The variable belongs to the whole process, so each shell sets it again before its app is
        // made, whatever the one before it used.
        setenv("ENGINE_ASSET_ROOT", assets.c_str(), 1);
        // The files have to go before add_shell, since they are read at start-up. Pass false to
        // restart on the same files or to use ones a test has prepared.
        if (fresh_folder) {
            for (const char* name : {"sudoku.json", "sudoku-game.json"}) {
                std::filesystem::remove(vg_core::data_dir() / name);
            }
        }
        engine::testing::HeadlessOptions options;
        options.window.requested_width = static_cast<uint32_t>(width);
        options.window.requested_height = static_cast<uint32_t>(height);
        harness = std::make_unique<engine::testing::HeadlessApp>(options);
        // Installed ahead of the shell so that errors from adding the plugins and from start-up
        // are collected too.
        harness->app().set_error_handler([this](const engine::EngineError& e) {
            errors.push_back(
                fmt::format("{} `{}`: {}", engine::kind_name(e.kind), e.name, e.message));
        });
        vorrel_games::add_shell(harness->app(), std::move(shell));
        harness->focus(focused);
        harness->step();
        // The first frame gets loading under way; this waits for it to finish, and the further
        // frames let the systems take up the results.
        world().resource<engine::AssetServer>().wait_idle();
        harness->steps(3);
    }
    // An engine error collected along the way fails the test here, even if its own checks passed.
    ~SudokuShell() { EXPECT_TRUE(errors.empty()) << fmt::format("{}", fmt::join(errors, "\n")); }

    engine::World& world() { return harness->world(); }
    void step(int n = 1, double dt = 1.0 / 60.0) { harness->steps(n, dt); }
    // Down and up get a frame each, so a second press of the same key is seen as new and not as
    // one long hold. A press therefore costs two frames.
    void press(KeyCode key) {
        harness->key_down(key);
        harness->step();
        harness->key_up(key);
        harness->step();
    }
    // Layout is in physical pixels and the pointer in logical ones: at a scale factor of 2, a
    // centre at 400 becomes 400 * 0.5 = 200. A node without layout fails the test and gives the
    // origin.
    engine::Vec2 centre(engine::Entity node) {
        const auto* global = world().get<engine::UiGlobalTransform>(node);
        const auto* computed = world().get<engine::ComputedNode>(node);
        EXPECT_TRUE(global && computed);
        if (!global || !computed) return {};
        return {global->center.x * computed->inverse_scale_factor,
                global->center.y * computed->inverse_scale_factor};
    }
    void click(engine::Entity node) {
        harness->mouse_move(centre(node));
        harness->mouse_down(engine::MouseButton::Left);
        harness->step();
        harness->mouse_up(engine::MouseButton::Left);
        harness->step();
    }
    void tap(engine::Entity node) {
        // Read once, so the finger lifts where it came down even if the press changes the layout.
        const engine::Vec2 at = centre(node);
        harness->touch_down(1, at);
        harness->step();
        harness->touch_up(1, at);
        harness->step();
    }
    vorrel_games::Screen screen() {
        return world().resource<engine::State<vorrel_games::Screen>>().current;
    }
    // Clicks the picker's Sudoku tile and lets the screen lay out.
    void enter_sudoku() {
        for (auto [e, tile] : world().query<engine::Entity, const vorrel_games::PickerTile>()) {
            if (tile->game == 3) {
                click(e);
                // The click has run frames that may have removed the tiles, so the query must not
                // be advanced after it.
                break;
            }
        }
        world().resource<engine::AssetServer>().wait_idle();
        step(2);
    }
    // The whole text has to be equal, not just a part of it; the first match in query order is
    // returned.
    std::optional<engine::Entity> text_entity(std::string_view text) {
        for (auto [e, t] : world().query<engine::Entity, const engine::Text>()) {
            if (t->text == text) return e;
        }
        return std::nullopt;
    }
    template <typename Marker, typename Pred>
    std::optional<engine::Entity> find(Pred pred) {
        for (auto [e, m] : world().query<engine::Entity, const Marker>()) {
            if (pred(*m)) return e;
        }
        return std::nullopt;
    }
    std::optional<engine::Entity> cell(uint64_t index) {
        return find<vorrel_games::games::sudoku::CellBg>(
            [&](const auto& c) { return c.cell == index; });
    }
    std::optional<engine::Entity> pad_key(uint8_t digit) {
        return find<vorrel_games::games::sudoku::PadKey>(
            [&](const auto& k) { return k.digit == digit; });
    }
    const vorrel_games::games::sudoku::Play& play() {
        return world().resource<vorrel_games::games::sudoku::Play>();
    }
    std::optional<engine::Entity> focused() {
        return world().resource<vorrel_games::KeyFocus>().entity;
    }
    // The text under a node (its first text descendant), for naming buttons.
    std::string text_under(engine::Entity node) {
        // The node's own text wins; otherwise the children are searched in order, depth first.
        if (const auto* t = world().get<engine::Text>(node)) {
            if (!t->text.empty()) return t->text;
        }
        if (const auto* kids = world().get<engine::Children>(node)) {
            for (engine::Entity k : kids->entities) {
                std::string s = text_under(k);
                // Skips child text whose first UTF-8 byte is 0xE0 or more, as with the private-use
                // characters of icon fonts (U+E000 starts with 0xEE). A button with an icon before
                // its label is thus named by the label.
                if (!s.empty() && static_cast<unsigned char>(s[0]) < 0xE0) return s;
            }
        }
        return "";
    }

    std::unique_ptr<engine::testing::HeadlessApp> harness;
    std::vector<std::string> errors;
};

}  // namespace sudoku_screen_test
