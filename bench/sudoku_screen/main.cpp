// bench/sudoku_screen: what the Sudoku screen costs a frame, in the program's shell on
// the headless harness, entered in Playing. A frame's screen cost is timed from a probe
// at the end of PreUpdate to one at the start of Last (the Sudoku chain and layout).
//
// Prints: sudoku_screen_nodes, sudoku_build_layout_ms (median of 30 rebuilds with
// their first layout, per size), sudoku_resize_systems_ms, sudoku_digit_systems_ms (a
// typed digit, games store removed), sudoku_autosave_write_ms (median and maximum) and
// sudoku_idle_systems_ms (clock running, no input) with the layouts run while idle.

#include <fmt/format.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/frame_stats.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/testing/headless.hpp"
#include "engine/ui/node.hpp"
#include "vorrel_games/games/sudoku/keeping.hpp"
#include "vorrel_games/games/sudoku/play.hpp"
#include "vorrel_games/games/sudoku/screen.hpp"
#include "vorrel_games/keep/keep.hpp"
#include "vorrel_games/run_app.hpp"
#include "vorrel_games/shell/picker.hpp"
#include "../common/headless_program.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using engine::KeyCode;
namespace sd = vorrel_games::games::sudoku;

struct Probe {
    Clock::time_point pre_update_end;
    double last_ms = 0.0;  // the screen's cost in the last frame
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

size_t nodes_under(const engine::World& w, engine::Entity e) {
    size_t n = w.get<engine::Node>(e) ? 1 : 0;
    if (const auto* kids = w.get<engine::Children>(e)) {
        for (engine::Entity k : kids->entities) n += nodes_under(w, k);
    }
    return n;
}

void print(const char* name, double value, const char* unit) {
    fmt::print("{} {:.3f} {}\n", name, value, unit);
}

}  // namespace

int main() {
    const auto folder = bench_common::headless_program_folder("/tmp/sudoku-bench-XXXXXX");
    if (!folder) return 1;

    engine::testing::HeadlessApp h;
    h.app().init_resource<Probe>();
    // The Last probe goes in before the shell's own Last systems.
    h.app().add_systems(
        engine::Last, engine::system("bench_last", [](engine::ResMut<Probe> p) {
            p->last_ms =
                std::chrono::duration<double, std::milli>(Clock::now() - p->pre_update_end).count();
        }));
    vorrel_games::add_shell(h.app());
    h.app().add_systems(engine::PreUpdate,
                        engine::system("bench_pre_update", [](engine::ResMut<Probe> p) {
                            p->pre_update_end = Clock::now();
                        }));
    h.focus(true);
    h.step();
    h.world().resource<engine::AssetServer>().wait_idle();
    h.steps(3);
    for (auto [e, tile] : h.world().query<engine::Entity, const vorrel_games::PickerTile>()) {
        if (tile->game == 3) {
            h.click(e);
            break;
        }
    }
    h.world().resource<engine::AssetServer>().wait_idle();
    h.steps(30);
    h.press(KeyCode::Enter);  // Easy, the auto-focused card
    h.steps(3);
    if (h.world().resource<sd::Play>().mode != sd::SudokuMode::Playing) {
        fmt::print(stderr, "sudoku_screen: the screen did not reach Playing\n");
        return 1;
    }
    const auto last_ms = [&] { return h.world().resource<Probe>().last_ms; };
    const auto stats = [&] { return h.world().resource<engine::FrameStats>(); };

    size_t nodes = 0;
    for (auto root : h.world().query<engine::Entity, engine::With<sd::Root>>()) {
        nodes += nodes_under(h.world(), root);
    }
    print("sudoku_screen_nodes", static_cast<double>(nodes), "nodes");

    std::vector<double> build_small, build_large, systems;
    for (int i = 0; i < 60; ++i) {
        const bool large = i % 2 == 0;
        h.resize(large ? 1280 : 430, large ? 800 : 880);
        h.step();
        (large ? build_large : build_small).push_back(last_ms());
        systems.push_back(stats().secs(engine::Update) * 1000.0);
        h.steps(2);
    }
    print("sudoku_build_layout_ms_430x880", median(build_small), "ms");
    print("sudoku_build_layout_ms_1280x800", median(build_large), "ms");
    print("sudoku_resize_systems_ms", median(systems), "ms");

    h.world().remove_resource<sd::GameStore>();
    h.press(KeyCode::ArrowDown);
    h.press(KeyCode::KeyN);
    std::vector<double> digits;
    for (int i = 0; i < 30; ++i) {
        h.key_down(KeyCode::Digit1);
        h.step();
        digits.push_back(last_ms());
        h.key_up(KeyCode::Digit1);
        h.step();
    }
    print("sudoku_digit_systems_ms", median(digits), "ms");

    {
        sd::GameStore store = vorrel_games::keep::open_game_store<vg_core::SudokuForm>();
        sd::Play play = h.world().resource<sd::Play>();
        play.game_owner = vg_core::PlayerKey::guest();
        play.clock_started.reset();
        std::vector<double> writes;
        for (int i = 0; i < 30; ++i) {
            play.secs = i;
            const auto t0 = Clock::now();
            sd::autosave(play, &store, true, 0.0);
            writes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        print("sudoku_autosave_write_ms_median", median(writes), "ms");
        print("sudoku_autosave_write_ms_max", *std::max_element(writes.begin(), writes.end()),
              "ms");
    }

    h.steps(5);
    std::vector<double> idle;
    uint64_t layouts = 0;
    for (int i = 0; i < 120; ++i) {
        h.step();
        idle.push_back(last_ms());
        layouts += stats().layout_runs;
    }
    print("sudoku_idle_systems_ms", median(idle), "ms");
    print("sudoku_idle_layouts_per_2s", static_cast<double>(layouts), "layouts");
    std::filesystem::remove_all(*folder);
    return 0;
}
