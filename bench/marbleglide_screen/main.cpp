// bench/marbleglide_screen: what the Marble Glide screen costs a frame, in the program's
// shell on the headless harness with a pinned clock, at 430 × 880 and 1280 × 800. Stamp
// systems stand before and after the screen's chain in Update; layout is PostUpdate and
// drawing Render, from the engine's frame statistics.
//
// Prints per size: rolling frames of 1/60 s while pressing (the chain's median and p99
// without the frames that wrote the game file, layout, drawing, the whole frame), a
// 0.25 s frame (30 steps), the ready panel's build frame (chain and layout), entering
// with a kept run at x = 1e6, and the scene's vertices; once: a game-file write.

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
#include "engine/assets/assets.hpp"
#include "engine/render/mesh2d.hpp"
#include "engine/testing/headless.hpp"
#include "games/marbleglide/keep.hpp"
#include "games/marbleglide/meshes.hpp"
#include "vg_core/store/files.hpp"
#include "vorrel_games/games/marbleglide/state.hpp"
#include "vorrel_games/keep/keep.hpp"
#include "vorrel_games/run_app.hpp"
#include "vorrel_games/shell/clocks.hpp"
#include "vorrel_games/shell/names.hpp"
#include "vorrel_games/shell/picker.hpp"
#include "../common/headless_program.hpp"

namespace {

namespace fs = std::filesystem;
namespace mg = vorrel_games::games::marbleglide;
using Clock = std::chrono::steady_clock;
using engine::KeyCode;

// Drives the real screen frame by frame and turns what each frame leaves behind into printed
// figures. Two systems bracket the screen's chain and put its duration in this resource, which is
// overwritten every frame, so a figure has to be read after one step and before the next. Each
// size gets its own app and data folder and walks one session in a fixed order: ready panel,
// rolling, slow frames, then leaving and re-entering. The file writes are timed last, with no app
// running.
struct Stamps {
    Clock::time_point before;
    double chain_ms = 0.0;
};

// Takes its own copy, so callers keep their samples in recorded order. No samples give 0, which is
// what a figure prints when its loop never ran.
double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    // The index is cut down to a whole number: 30 samples at 0.5 give index 15, the sixteenth
    // smallest, with no averaging of the middle two. The min keeps q = 1 inside the vector.
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

void print(const std::string& name, double value, const char* unit) {
    fmt::print("{} {:.3f} {}\n", name, value, unit);
}

// A file that can't be read gives the default time instead of throwing. Two looks at a file that
// doesn't exist yet therefore compare equal, and the frame that creates it counts as a write.
fs::file_time_type written_at(const fs::path& p) {
    std::error_code ec;
    const auto t = fs::last_write_time(p, ec);
    return ec ? fs::file_time_type{} : t;
}

struct Bench {
    engine::testing::HeadlessApp h;
    explicit Bench(engine::testing::HeadlessOptions o) : h(o) {
        h.app().init_resource<Stamps>();
        vorrel_games::ShellOptions shell;
        // The lambda holds this Bench's address, so a Bench must stay where it was built while its
        // app lives; run_size keeps it as a local and never moves it.
        shell.clocks = vorrel_games::clocks_following([this] { return h.now(); }, 1767268800000);
        vorrel_games::add_shell(h.app(), std::move(shell));
        // Both probes find their place by system name. If either named system is renamed or the
        // chain gets a new first or last system, these two strings have to follow, or the span no
        // longer covers the chain.
        h.app().add_systems(engine::Update,
                            engine::system("bench_before_chain", [](engine::ResMut<Stamps> s) {
                                s->before = Clock::now();
                            }).before("marbleglide_auto_pause"));
        h.app().add_systems(engine::Update,
                            engine::system("bench_after_chain", [](engine::ResMut<Stamps> s) {
                                s->chain_ms = std::chrono::duration<double, std::milli>(
                                                  Clock::now() - s->before)
                                                  .count();
                            }).after("marbleglide_autosave"));
    }
    engine::World& w() { return h.world(); }
    mg::Mg& state() { return w().resource_mut<mg::Mg>(); }
    double chain() { return w().resource<Stamps>().chain_ms; }
    const engine::FrameStats& stats() { return w().resource<engine::FrameStats>(); }
    // Reads the figures of the frame most recently stepped, converted from seconds.
    double ms(engine::ScheduleLabel l) { return stats().secs(l) * 1000.0; }
    // Brings the app from start to the ready panel. Assets are waited for twice, before the picker
    // is used and again after the click, so that loading doesn't run into the measured frames.
    void open() {
        h.focus(true);
        h.step();
        w().resource<engine::AssetServer>().wait_idle();
        h.steps(3);
        for (auto [e, tile] : w().query<engine::Entity, const vorrel_games::PickerTile>()) {
            if (tile->game == mg::GAME_INDEX) h.click(e);
        }
        w().resource<engine::AssetServer>().wait_idle();
        h.steps(5);
    }
};

// The sections depend on each other: each one starts from the phase and keys the one before it
// left.
void run_size(const fs::path& folder, uint32_t width, uint32_t height) {
    const std::string tag = fmt::format("{}x{}", width, height);
    // Each size starts from an empty data folder of its own.
    const fs::path data = folder / tag;
    fs::create_directories(data);
    // Has to come before the Bench is built, so the shell never sees the previous size's folder.
    // The last argument lets the second size replace the first one's value.
    setenv("APPDATA", data.c_str(), 1);
    engine::testing::HeadlessOptions options;
    options.window = vorrel_games::primary_window({width, height});
    Bench b(options);
    b.open();

    // The ready panel's build frame.
    std::vector<double> build, build_chain;
    for (int i = 0; i < 30; ++i) {
        // Dropping the key makes the next step build the panel again; without this only the first
        // of the 30 samples could be a build.
        b.state().panel_key.reset();
        b.h.step();
        build.push_back(b.chain() + b.ms(engine::PostUpdate));
        build_chain.push_back(b.chain());
    }
    print("marbleglide_ready_build_ms_" + tag, quantile(build, 0.5), "ms");
    print("marbleglide_ready_build_systems_ms_" + tag, quantile(build_chain, 0.5), "ms");

    // Rolling while pressing.
    const fs::path game_file = vg_core::data_dir() / "marbleglide-game.json";
    // Space stays down through both the rolling and the quarter-second loops. The five steps after
    // it are not sampled, so the frames around the press stay out of the figures.
    b.h.key_down(KeyCode::Space);
    b.h.steps(5);
    std::vector<double> chain, layout, drawing, whole;
    size_t vertices = 0;
    // At most 600 frames, 10 s of play at 1/60 s; a run that ends sooner just leaves fewer
    // samples.
    for (int i = 0; i < 600 && b.state().phase == mg::MarblePhase::Rolling; ++i) {
        const auto before = written_at(game_file);
        b.h.step();
        // Only the chain's list skips frames that saved, as the save would dominate the p99. The
        // other lists take every frame and can be longer than this one.
        if (written_at(game_file) == before) chain.push_back(b.chain());
        layout.push_back(b.ms(engine::PostUpdate));
        drawing.push_back(b.ms(engine::Render));
        whole.push_back(b.stats().total_secs() * 1000.0);
        size_t v = 0;
        for (auto m : b.w().query<const engine::Mesh2d, engine::With<mg::draw::Layer>>()) {
            v += b.w().resource<engine::Assets<engine::Mesh>>().get(m->mesh)->positions.size();
        }
        // Keeps the largest per-frame total over all layers, since the amount of terrain in view
        // changes as the marble rolls.
        vertices = std::max(vertices, v);
    }
    print("marbleglide_rolling_chain_median_ms_" + tag, quantile(chain, 0.5), "ms");
    print("marbleglide_rolling_chain_p99_ms_" + tag, quantile(chain, 0.99), "ms");
    print("marbleglide_rolling_layout_median_ms_" + tag, quantile(layout, 0.5), "ms");
    print("marbleglide_rolling_drawing_median_ms_" + tag, quantile(drawing, 0.5), "ms");
    print("marbleglide_rolling_frame_median_ms_" + tag, quantile(whole, 0.5), "ms");
    print("marbleglide_scene_vertices_max_" + tag, static_cast<double>(vertices), "vertices");

    // Quarter-second frames: 30 steps each.
    std::vector<double> slow;
    // Carries on with the same run, for up to 20 × 0.25 = 5 s more of play.
    for (int i = 0; i < 20 && b.state().phase == mg::MarblePhase::Rolling; ++i) {
        const auto before = written_at(game_file);
        b.h.step(0.25);
        if (written_at(game_file) == before) slow.push_back(b.chain());
    }
    print("marbleglide_quarter_second_chain_ms_" + tag, quantile(slow, 0.5), "ms");
    b.h.key_up(KeyCode::Space);

    // Entering with a kept run far along the hills.
    std::vector<double> enter;
    for (int i = 0; i < 10; ++i) {
        b.h.press(KeyCode::Escape);
        {
            // This store lives only in the inner block, so it is closed before the app's own store
            // is opened again on the same file.
            mg::KeptRuns store = vorrel_games::keep::open_game_store<vg_core::RunForm>();
            vg_core::marbleglide::Run run = vg_core::marbleglide::new_run_state(77, 0).run;
            run.pos.x = 1e6;
            // Night follows 2000 units behind the marble, at x = 998,000, so the kept run is still
            // alive when it is taken up.
            run.night_x = 1e6 - 2000;
            run.time = 500;
            (void)store.keep_write(vg_core::PlayerKey::guest(), run);
        }
        // The app's store was opened before the record above was written. It is replaced by a
        // freshly opened one, and the remembered owner is cleared, so that entering takes the far
        // run from the file and not the state of the last visit.
        b.w().remove_resource<mg::KeptRuns>();
        b.w().insert_resource(vorrel_games::keep::open_game_store<vg_core::RunForm>());
        b.state().run_owner.reset();
        for (auto [e, tile] : b.w().query<engine::Entity, const vorrel_games::PickerTile>()) {
            if (tile->game == mg::GAME_INDEX) b.h.mouse_move({0, 0}), b.h.click(e);
        }
        double on_enter = 0.0;
        // Sums by name, because more than one schedule can carry the name OnEnter.
        for (const auto& s : b.stats().schedules) {
            if (s.name == "OnEnter") on_enter += s.secs;
        }
        // click() ran the entering frame and one more: the entry was in the one before.
        enter.push_back(on_enter * 1000.0);
        b.h.steps(2);
    }
    print("marbleglide_enter_kept_run_ms_" + tag, quantile(enter, 0.5), "ms");
}

// Opens its store under the APPDATA value the last run_size left set, so it must run after the
// sizes and before the folder is removed.
void run_writes() {
    mg::KeptRuns store = vorrel_games::keep::open_game_store<vg_core::RunForm>();
    vg_core::marbleglide::Run run = vg_core::marbleglide::new_run_state(5, 0).run;
    std::vector<double> writes;
    for (int i = 0; i < 50; ++i) {
        // A new time each round, so no two writes in a row hand over the same record.
        run.time = i;
        const auto t0 = Clock::now();
        (void)store.keep_write(vg_core::PlayerKey::guest(), run);
        writes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    print("marbleglide_game_file_write_median_ms", quantile(writes, 0.5), "ms");
}

}  // namespace

int main() {
    const auto folder = bench_common::headless_program_folder("/tmp/marbleglide-bench-XXXXXX");
    if (!folder) return 1;
    run_size(*folder, 430, 880);
    run_size(*folder, 1280, 800);
    run_writes();
    std::error_code ec;
    // The error_code form keeps a failed clean-up from throwing after the figures have been
    // printed.
    fs::remove_all(*folder, ec);
    return 0;
}
