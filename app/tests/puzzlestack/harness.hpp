// The whole program in the headless harness, entered into the Puzzle Stack screen, with
// helpers to find its nodes and press its keys and controls.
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
#include "vg_base/clock.hpp"
#include "vg_core/puzzlestack/record.hpp"
#include "vg_core/store/files.hpp"
#include "vg_core/store/game_file.hpp"
#include "vorrel_games/desktop/focus.hpp"
#include "vorrel_games/games/puzzlestack/keeping.hpp"
#include "vorrel_games/games/puzzlestack/play.hpp"
#include "vorrel_games/games/puzzlestack/screen.hpp"
#include "vorrel_games/run_app.hpp"
#include "vorrel_games/shell/app_state.hpp"
#include "vorrel_games/shell/names.hpp"

namespace puzzlestack_harness {

namespace ps = vorrel_games::games::puzzlestack;

// The pinned wall clock: seeds are its low 32 bits of nanoseconds.
inline constexpr uint64_t PINNED_NANOS = 1'767'000'000'123'456'700ull;
// Runs the whole program without a window, with a pinned clock and so a known seed, and gives
// tests a handle on the game screen and its file. The free functions work on the kept file, so a
// game can be written before the program starts and read back afterwards. The class starts the
// program and loads its assets in the constructor; a test then enters the screen, sends keys,
// clicks or touches, steps frames and reads the game's resources. Engine errors are gathered and
// fail the test at the end.
inline constexpr uint32_t PINNED_SEED = static_cast<uint32_t>(PINNED_NANOS & 0xFFFFFFFFu);

inline std::filesystem::path game_file() {
    return vg_core::data_dir() / vg_core::PuzzlestackForm::FILE_NAME;
}

// The player's record in the file, if any.
inline std::optional<vg_core::puzzlestack::Saved> kept_in_file(const std::string& key = "guest") {
    // A file that does not load, a player who is not in it and a record that cannot be read all
    // end as nullopt, so a test cannot tell them apart here.
    vg_core::GameFileLoad loaded = vg_core::load_game_file(game_file());
    auto* read = std::get_if<vg_core::GameFileLoaded>(&loaded);
    if (!read) return std::nullopt;
    const vg_core::json::Value* value = read->players.find(key);
    if (!value) return std::nullopt;
    vg::Result<vg_core::puzzlestack::Saved> saved = vg_core::puzzlestack_saved_from_value(*value);
    if (!saved) return std::nullopt;
    return *saved;
}

// Writes a kept game for the guest before the program starts.
inline void keep_before_start(const vg_core::puzzlestack::PuzzleStackGame& game) {
    // The store writes inside this folder, which may not exist before the program's first run.
    std::filesystem::create_directories(game_file().parent_path());
    auto [store, report] =
        vg_core::open_kept_games_at<vg_core::PuzzlestackForm>(game_file(), "puzzlestack", {});
    // A failed ASSERT returns from this helper only; the calling test goes on, with the failure
    // recorded.
    ASSERT_TRUE(store.keep_write(vg_core::PlayerKey::guest(),
                                 vg_core::puzzlestack::puzzlestack_saved_clone(game)));
}

class Game {
public:
    explicit Game(float width = 430, float height = 880) {
        setenv("ENGINE_ASSET_ROOT", VG_SOURCE_DIR, 1);
        engine::testing::HeadlessOptions options;
        options.window = vorrel_games::primary_window(
            {static_cast<uint32_t>(width), static_cast<uint32_t>(height)});
        harness = std::make_unique<engine::testing::HeadlessApp>(options);
        harness->app().set_error_handler([this](const engine::EngineError& e) {
            errors.push_back(
                fmt::format("{} `{}`: {}", engine::kind_name(e.kind), e.name, e.message));
        });
        vorrel_games::ShellOptions shell;
        // Ticks are 100 ns long. The pinned time ends in two zeros, so the division loses nothing
        // and the seed still matches its low bits.
        shell.clocks.wall_ticks = [] { return vg::UNIX_EPOCH_TICKS + PINNED_NANOS / 100; };
        vorrel_games::add_shell(harness->app(), std::move(shell));
        harness->step();
        // Loads finish here, so the frames that follow do not depend on disk speed.
        world().resource<engine::AssetServer>().wait_idle();
        harness->steps(2);
    }
    ~Game() { EXPECT_TRUE(errors.empty()) << fmt::format("{}", fmt::join(errors, "\n")); }

    engine::World& world() { return harness->world(); }
    // Enters the screen the way the picker does.
    void enter() {
        // The index is set before the state change is requested, so the screen knows which game to
        // open when the next step carries it out.
        world().resource_mut<vorrel_games::CurrentGame>().index = ps::GAME_INDEX;
        world().resource_mut<engine::NextState<vorrel_games::Screen>>().set(
            vorrel_games::Screen::Game);
        harness->step();
        harness->steps(2);
    }
    void leave() {
        world().resource_mut<engine::NextState<vorrel_games::Screen>>().set(
            vorrel_games::Screen::Picker);
        harness->steps(2);
    }
    void step(int n = 1) { harness->steps(n); }
    void wait(double secs) {
        // Counts 60 frames to the second and rounds to the nearest: 0.2 s is 12 frames and 3.2 s
        // is 192.
        const int frames = static_cast<int>(secs * 60.0 + 0.5);
        harness->steps(frames);
    }
    void press(engine::KeyCode key) { harness->press(key); }
    void click(engine::Entity node) { EXPECT_TRUE(harness->click(node)); }
    void tap(engine::Entity node) { EXPECT_TRUE(harness->tap(node)); }

    const ps::Play& play() { return world().resource<ps::Play>(); }
    ps::Play& play_mut() { return world().resource_mut<ps::Play>(); }
    ps::KeptPuzzleStack& store() { return world().resource_mut<ps::KeptPuzzleStack>(); }

    // Returns the first node with this code, or nothing while the screen is not open. Look it up
    // again after a resize, as the nodes are rebuilt.
    std::optional<engine::Entity> control(ps::Intent intent) {
        for (auto [e, ctl] : world().query<engine::Entity, const ps::Ctl>()) {
            if (ctl->code == static_cast<uint8_t>(intent)) return e;
        }
        return std::nullopt;
    }
    std::optional<engine::Entity> well() {
        for (auto e : world().query<engine::Entity, engine::With<ps::Well>>()) return e;
        return std::nullopt;
    }
    std::string text(ps::TxtKind kind) {
        for (auto [txt, t] : world().query<const ps::Txt, const engine::Text>()) {
            if (txt->kind == kind) return t->text;
        }
        // A marker that differs from an empty text, so a missing node is not mistaken for a blank
        // label.
        return "<none>";
    }
    bool shown(engine::Entity e) {
        // Takes in the visibility of the parents, so a node in a hidden panel counts as hidden, as
        // does one without the component.
        const auto* v = world().get<engine::InheritedVisibility>(e);
        return v && v->visible;
    }
    template <typename Marker>
    bool panel_shown() {
        // The first node with the marker decides; with none, the panel counts as not shown.
        for (auto e : world().query<engine::Entity, engine::With<Marker>>()) return shown(e);
        return false;
    }
    // Counts the nodes of the whole world, the shell's included.
    size_t nodes() { return world().query<const engine::Node>().count(); }

    std::unique_ptr<engine::testing::HeadlessApp> harness;
    std::vector<std::string> errors;
};

}  // namespace puzzlestack_harness
