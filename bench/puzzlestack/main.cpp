// bench/puzzlestack: what the Puzzle Stack screen costs a frame, in the program's shell
// on the headless harness at 430 x 880 with a pinned seed. A piece falls with soft drop
// and moves sideways every 10 frames. A frame's screen cost is timed from a probe at the
// end of PreUpdate to one at the start of Last (the Puzzle Stack chain and layout). The
// data folder is made in the working folder, so its writes reach the disk.
//
// Prints: puzzlestack_nodes, puzzlestack_falling_systems_ms (median),
// puzzlestack_falling_frame_ms (median, drawing included), puzzlestack_cells_written
// (mean, in frames that move the piece and in the others), puzzlestack_levelup_systems_ms
// (every cell redrawn), puzzlestack_rebuild_ms (a resize frame) and
// puzzlestack_piece_write_ms (a deal frame with its fsynced write; median and maximum).

#include <fmt/format.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "engine/assets/asset_server.hpp"
#include "engine/testing/headless.hpp"
#include "engine/ui/node.hpp"
#include "vg_base/clock.hpp"
#include "vorrel_games/games/puzzlestack/play.hpp"
#include "vorrel_games/games/puzzlestack/screen.hpp"
#include "vorrel_games/run_app.hpp"
#include "vorrel_games/shell/names.hpp"
#include "../common/headless_program.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using engine::KeyCode;
namespace ps = vorrel_games::games::puzzlestack;

struct Probe {
    Clock::time_point pre_update_end;
    double last_ms = 0.0;  // the screen's cost in the last frame
    size_t cells_written = 0;
};

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}
double mean(const std::vector<double>& v) {
    return v.empty() ? 0.0
                     : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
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

// Starts a new game when the last one topped out, and runs to the first piece.
void keep_playing(engine::testing::HeadlessApp& h) {
    const ps::Play& play = h.world().resource<ps::Play>();
    if (play.paused) h.world().resource_mut<ps::Play>().paused = false;
    if (play.over_for) {
        h.key_up(KeyCode::ArrowDown);
        h.press(KeyCode::Enter);
    }
    while (h.world().resource<ps::Play>().countdown > 0.0f) h.step();
}

void run();

}  // namespace

int main() {
    const auto made = bench_common::headless_program_folder(
        (std::filesystem::current_path() / "puzzlestack-bench-XXXXXX").string());
    if (!made) return 1;
    const std::string folder = made->string();
    run();
    std::filesystem::remove_all(folder);
    return 0;
}

namespace {

// Everything runs here, so the app and its stores are gone before the folder is removed.
void run() {
    engine::testing::HeadlessApp h;
    h.app().init_resource<Probe>();
    h.app().add_systems(
        engine::Last,
        engine::system("bench_last",
                       [](engine::ResMut<Probe> p,
                          engine::Query<engine::Entity, engine::Changed<ps::CellView>> cells) {
                           p->last_ms = ms_since(p->pre_update_end);
                           p->cells_written = cells.count();
                       }));
    vorrel_games::ShellOptions options;
    options.clocks.wall_ticks = [] { return vg::UNIX_EPOCH_TICKS + 17'670'001'234'567ull; };
    vorrel_games::add_shell(h.app(), std::move(options));
    h.app().add_systems(engine::PreUpdate,
                        engine::system("bench_pre_update", [](engine::ResMut<Probe> p) {
                            p->pre_update_end = Clock::now();
                        }));
    h.step();
    h.world().resource<engine::AssetServer>().wait_idle();
    h.steps(3);
    h.world().resource_mut<vorrel_games::CurrentGame>().index = ps::GAME_INDEX;
    h.world().resource_mut<engine::NextState<vorrel_games::Screen>>().set(
        vorrel_games::Screen::Game);
    h.step();
    h.world().resource<engine::AssetServer>().wait_idle();
    keep_playing(h);
    h.steps(3);
    const auto probe = [&] { return h.world().resource<Probe>(); };

    size_t nodes = 0;
    for (auto root : h.world().query<engine::Entity, engine::With<ps::Root>>()) {
        nodes += nodes_under(h.world(), root);
    }
    print("puzzlestack_nodes", static_cast<double>(nodes), "nodes");

    std::vector<double> systems, frames, moved_cells, still_cells;
    h.key_down(KeyCode::ArrowDown);
    for (int i = 0; i < 600; ++i) {
        keep_playing(h);
        if (!h.world().resource<ps::Play>().game.over) h.key_down(KeyCode::ArrowDown);
        const bool sideways = i % 10 == 0;
        const KeyCode key = (i / 10) % 2 == 0 ? KeyCode::ArrowLeft : KeyCode::ArrowRight;
        if (sideways) h.key_down(key);
        const auto before = h.world().resource<ps::Play>().game.active;
        const auto t0 = Clock::now();
        h.step();
        frames.push_back(ms_since(t0));
        systems.push_back(probe().last_ms);
        const auto after = h.world().resource<ps::Play>().game.active;
        (before != after ? moved_cells : still_cells)
            .push_back(static_cast<double>(probe().cells_written));
        if (sideways) h.key_up(key);
    }
    h.key_up(KeyCode::ArrowDown);
    print("puzzlestack_falling_systems_ms", median(systems), "ms");
    print("puzzlestack_falling_frame_ms", median(frames), "ms");
    print("puzzlestack_cells_written_moving", mean(moved_cells), "cells");
    print("puzzlestack_cells_written_still", mean(still_cells), "cells");

    std::vector<double> levelups;
    for (int i = 0; i < 30; ++i) {
        keep_playing(h);
        ps::Play& play = h.world().resource_mut<ps::Play>();
        for (size_t c = 20; c < 220; ++c) play.game.board[c] = static_cast<uint8_t>(1 + c % 7);
        h.step();                                             // drawn once at this level
        h.world().resource_mut<ps::Play>().game.lines += 10;  // the next step raises the level
        h.step();
        levelups.push_back(probe().last_ms);
        h.world().resource_mut<ps::Play>().game.board.fill(0);
        h.step();
    }
    print("puzzlestack_levelup_systems_ms", median(levelups), "ms");

    std::vector<double> rebuilds;
    for (int i = 0; i < 30; ++i) {
        h.resize(i % 2 == 0 ? 431 : 430, 880);
        h.step();
        rebuilds.push_back(probe().last_ms);
        h.steps(2);
    }
    print("puzzlestack_rebuild_ms", median(rebuilds), "ms");

    std::vector<double> writes;
    h.world().resource_mut<ps::Play>().game.board.fill(0);
    for (int i = 0; i < 60 && writes.size() < 40; ++i) {
        keep_playing(h);
        const uint32_t pieces = h.world().resource<ps::Play>().game.pieces;
        h.key_down(KeyCode::Space);
        h.step();
        h.key_up(KeyCode::Space);
        if (h.world().resource<ps::Play>().game.pieces != pieces) writes.push_back(probe().last_ms);
        h.steps(25);  // past the flash of a clear
        if (i % 8 == 7) h.world().resource_mut<ps::Play>().game.board.fill(0);
    }
    print("puzzlestack_piece_write_ms_median", median(writes), "ms");
    print("puzzlestack_piece_write_ms_max",
          writes.empty() ? 0.0 : *std::max_element(writes.begin(), writes.end()), "ms");
}

}  // namespace
