// bench/blockdrop_screen: what the Blockdrop screen costs a frame, in the program's
// shell on the headless harness at 430 x 880 with a seeded game. A frame's screen cost
// is the frame's schedules minus its PreRender..PostRender span (the drawing).
//
// Prints medians of 100 frames: blockdrop_idle_ms (settled), blockdrop_drag_ms (a
// mouse-held shape crossing the board), blockdrop_clear_ms (the 0.5 s after a row and
// column clear with a combo) with blockdrop_clear_frame_ms (the whole frame),
// blockdrop_resize_ms (the frame after a resize across the stacked / side-by-side
// flip, 100 resizes), blockdrop_enter_ms (the
// frame that enters the screen), and blockdrop_keep_write_ms (one placement's write).

#include <fmt/format.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/app/frame_stats.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/testing/headless.hpp"
#include "engine/ui/node.hpp"
#include "games/blockdrop/systems.hpp"
#include "vg_core/blockdrop/record.hpp"
#include "vg_core/blockdrop/rules.hpp"
#include "vorrel_games/run_app.hpp"
#include "../common/headless_program.hpp"

namespace {

namespace bd = vorrel_games::games::blockdrop;
namespace rules = vg_core::blockdrop;
using engine::KeyCode;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void print(const char* name, double value) {
    fmt::print("{} {:.3f} ms\n", name, value);
}

struct Bench {
    engine::testing::HeadlessApp h;

    const engine::FrameStats& stats() { return h.world().resource<engine::FrameStats>(); }
    double drawing_ms() {
        const auto& s = stats();
        return 1000.0 * (s.secs(engine::PreRender) + s.secs(engine::Render) +
                         s.secs(engine::PostRender));
    }
    double frame_ms() { return 1000.0 * stats().total_secs(); }
    double screen_ms() { return frame_ms() - drawing_ms(); }
    bd::Play& play() { return h.world().resource_mut<bd::Play>(); }
    void go(vorrel_games::Screen screen) {
        h.world().resource_mut<engine::NextState<vorrel_games::Screen>>().set(screen);
    }
    void press(KeyCode k) {
        h.key_down(k);
        h.step();
        h.key_up(k);
        h.step();
    }
    engine::Vec2 centre(engine::Entity e) { return h.centre_of(e).value_or(engine::Vec2{}); }
    engine::Entity slot0() {
        for (auto [e, s] : h.world().query<engine::Entity, const bd::TraySlot>()) {
            if (s->index == 0) return e;
        }
        return engine::Entity::placeholder();
    }
    engine::Entity cell(uint32_t row, uint32_t col) {
        for (auto [e, c] : h.world().query<engine::Entity, const bd::CellNode>()) {
            if (c->row == row && c->col == col) return e;
        }
        return engine::Entity::placeholder();
    }
};

// Row 3 and column 4 one cell short, so a dot at (3, 4) clears both.
rules::BlockdropGame cross_game(uint32_t seed) {
    rules::BlockdropGame g = rules::new_blockdrop_game(seed);
    g.board = {};
    for (uint32_t c = 0; c < 8; ++c) g.board[3 * 8 + c] = 2;
    for (uint32_t r = 0; r < 7; ++r) g.board[r * 8 + 4] = 5;
    g.board[3 * 8 + 4] = 0;
    g.board[0] = 1;
    g.tray = {rules::shape_by_name("dot", 1), rules::shape_by_name("dot", 3),
              rules::shape_by_name("dot", 4)};
    g.combo = 1;
    g.stuck = false;
    return g;
}

}  // namespace

int main() {
    const auto folder = bench_common::headless_program_folder("/tmp/blockdrop-bench-XXXXXX");
    if (!folder) return 1;

    Bench b;
    {
        bd::Play play;
        play.game = rules::new_blockdrop_game(12345);
        b.h.app().insert_resource(std::move(play));
    }
    vorrel_games::add_shell(b.h.app());
    b.h.step();
    b.h.world().resource<engine::AssetServer>().wait_idle();
    b.h.steps(5);

    // Entering: the frame of each entry, then back to the picker.
    std::vector<double> enter;
    for (int i = 0; i < 30; ++i) {
        b.h.world().resource_mut<vorrel_games::CurrentGame>().index = 0;
        b.go(vorrel_games::Screen::Game);
        b.h.step();
        enter.push_back(b.screen_ms());
        b.h.steps(3);
        b.go(vorrel_games::Screen::Picker);
        b.h.steps(2);
    }
    b.go(vorrel_games::Screen::Game);
    b.h.steps(60);

    std::vector<double> idle;
    for (int i = 0; i < 100; ++i) {
        b.h.step();
        idle.push_back(b.screen_ms());
    }

    // A mouse-held shape from the tray across the board and back.
    std::vector<double> drag;
    const engine::Vec2 from = b.centre(b.slot0());
    const engine::Vec2 left = b.centre(b.cell(1, 0));
    const engine::Vec2 right = b.centre(b.cell(1, 7));
    b.h.mouse_move(from);
    b.h.step();
    b.h.mouse_down(engine::MouseButton::Left);
    b.h.step();
    for (int i = 0; i < 100; ++i) {
        const float t = static_cast<float>(i % 50) / 49.0f;
        const float k = (i / 50) % 2 == 0 ? t : 1.0f - t;
        b.h.mouse_move({left.x + (right.x - left.x) * k, left.y + (right.y - left.y) * k});
        b.h.step();
        drag.push_back(b.screen_ms());
    }
    b.h.mouse_move(from);
    b.h.step();
    b.h.mouse_up(engine::MouseButton::Left);
    b.h.steps(30);

    // Clears of a row and a column with a combo: the 0.5 s after each.
    std::vector<double> clear, clear_frame;
    for (int round = 0; round < 4; ++round) {
        b.play().game = cross_game(100 + static_cast<uint32_t>(round));
        b.play().last_cursor = bd::RowCol{3, 4};
        b.h.steps(2);
        b.press(KeyCode::Digit1);
        b.h.key_down(KeyCode::Enter);
        b.h.step();
        b.h.key_up(KeyCode::Enter);
        for (int i = 0; i < 30; ++i) {
            b.h.step();
            clear.push_back(b.screen_ms());
            clear_frame.push_back(b.frame_ms());
        }
        b.press(KeyCode::Escape);
        b.h.steps(200);  // the words and popups run out
    }

    // Across the flip: stacked 430 x 880, side by side 1280 x 800.
    std::vector<double> resize;
    for (int i = 0; resize.size() < 100; ++i) {
        if (i % 2 == 0) {
            b.h.resize(1280, 800);
        } else {
            b.h.resize(430, 880);
        }
        // The frame that reads the new size refits and relays the screen out.
        b.h.step();
        resize.push_back(b.screen_ms());
        b.h.steps(3);
    }

    // One placement's write of the kept game (lock, read, write, fsync, rename).
    std::vector<double> writes;
    auto& store = b.h.world().resource_mut<bd::Store>();
    rules::BlockdropGame g = cross_game(7);
    for (int i = 0; i < 20; ++i) {
        (void)rules::place_piece(g, static_cast<uint32_t>(i % 3), 6, static_cast<int32_t>(i % 8));
        if (g.stuck || !g.tray[0]) g = cross_game(static_cast<uint32_t>(i));
        const auto start = std::chrono::steady_clock::now();
        (void)store.keep_write(vg_core::PlayerKey::guest(), rules::blockdrop_saved_record(g));
        writes.push_back(std::chrono::duration<double, std::milli>(
                             std::chrono::steady_clock::now() - start)
                             .count());
    }

    print("blockdrop_idle_ms", median(idle));
    print("blockdrop_drag_ms", median(drag));
    print("blockdrop_clear_ms", median(clear));
    print("blockdrop_clear_frame_ms", median(clear_frame));
    print("blockdrop_resize_ms", median(resize));
    print("blockdrop_enter_ms", median(enter));
    print("blockdrop_keep_write_ms", median(writes));
    std::error_code ec;
    std::filesystem::remove_all(*folder, ec);
    return 0;
}
