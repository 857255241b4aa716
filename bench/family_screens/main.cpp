// bench/family_screens: what the family screens cost a frame, in the program's shell on
// the headless harness at 430 × 880 with 1,000 scores waiting (nobody signed in, no
// server). A frame's cost is timed from a probe at the end of PreUpdate to one at the
// start of Last (our systems and layout); the whole frame is printed beside it.
//
// Prints: who_rebuild_ms (the row rebuilt for a new generation, median and p99),
// keystroke_ms (a letter typed on the sign-in screen, median and p99, with its node
// count) and idle_family_us (an unchanged picker frame's Update schedule).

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
#include "vorrel_games/family/hand_over.hpp"
#include "vorrel_games/family/sign_in_screen.hpp"
#include "vorrel_games/family/who_row.hpp"
#include "vorrel_games/run_app.hpp"
#include "../common/headless_program.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using engine::KeyCode;

struct Probe {
    Clock::time_point pre_update_end;
    double last_ms = 0.0;
};

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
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
    const auto folder = bench_common::headless_program_folder("/tmp/family-screens-bench-XXXXXX");
    if (!folder) return 1;
    setenv("TMPDIR", folder->c_str(), 1);
    setenv("VG_FAMILY_SERVER", "offline", 1);

    engine::testing::HeadlessApp h;
    h.app().init_resource<Probe>();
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
    const auto* handle = h.world().get_resource<vorrel_games::family::FamilyHandle>();
    for (int i = 0; i < 1000; ++i) {
        (void)handle->sync->queue_score("blockdrop", static_cast<uint32_t>(i), {}, std::nullopt);
    }
    h.steps(5);
    const auto last_ms = [&] { return h.world().resource<Probe>().last_ms; };
    const auto frame_ms = [&] {
        return h.world().resource<engine::FrameStats>().total_secs() * 1000.0;
    };

    std::vector<double> rebuild, rebuild_frame;
    for (int i = 0; i < 200; ++i) {
        // A row that last showed another generation is rebuilt as for a new snapshot.
        for (auto row : h.world().query<vorrel_games::WhoRow>()) row->shown_generation = 0;
        h.step();
        rebuild.push_back(last_ms());
        rebuild_frame.push_back(frame_ms());
    }
    print("who_rebuild_ms_median", quantile(rebuild, 0.5), "ms");
    print("who_rebuild_ms_p99", quantile(rebuild, 0.99), "ms");
    print("who_rebuild_frame_ms_median", quantile(rebuild_frame, 0.5), "ms");

    std::vector<double> idle, idle_frame;
    for (int i = 0; i < 200; ++i) {
        h.step();
        idle.push_back(h.world().resource<engine::FrameStats>().secs(engine::Update) * 1e6);
        idle_frame.push_back(frame_ms());
    }
    print("idle_family_us_median", quantile(idle, 0.5), "us");
    print("idle_frame_ms_median", quantile(idle_frame, 0.5), "ms");

    h.world().resource_mut<engine::NextState<vorrel_games::Screen>>().set(
        vorrel_games::Screen::SignIn);
    h.steps(3);
    std::vector<double> keys, keys_frame;
    for (int i = 0; i < 200; ++i) {
        const bool erase = i % 2 == 1;
        if (erase) {
            h.key_down(KeyCode::Backspace);
        } else {
            h.key_with_text(KeyCode::KeyA, "a");
        }
        h.step();
        keys.push_back(last_ms());
        keys_frame.push_back(frame_ms());
        h.key_up(erase ? KeyCode::Backspace : KeyCode::KeyA);
        h.step();
    }
    size_t nodes = 0;
    for (auto root :
         h.world().query<engine::Entity, engine::With<vorrel_games::family::FormRoot>>()) {
        nodes += nodes_under(h.world(), root);
    }
    print("keystroke_nodes", static_cast<double>(nodes), "nodes");
    print("keystroke_ms_median", quantile(keys, 0.5), "ms");
    print("keystroke_ms_p99", quantile(keys, 0.99), "ms");
    print("keystroke_frame_ms_median", quantile(keys_frame, 0.5), "ms");
    return 0;
}
