// Costs of the Marble Glide rules: one 1/120 s run step over three minutes of play,
// a frame's 40 steps, and growing the terrain by 10,000 units.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "vg_core/marbleglide/run_step.hpp"
#include "vg_core/marbleglide/terrain.hpp"

namespace mg = vg_core::marbleglide;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int STEPS_PER_RUN = 3 * 60 * 120;
constexpr int STEPS_PER_FRAME = 40;
constexpr int RUNS = 30;

// Presses down the slopes and late in a flight, as a player chasing speed would.
bool press_for(const mg::RunState& s) {
    if (s.run.ground) return mg::terrain_slope_at(s.terrain, *s.run.ground) < 0;
    return s.run.vel.y < 0 && s.run.air > 0.5;
}

double ns_since(Clock::time_point start) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

}  // namespace

int main() {
    uint64_t sink = 0;

    // Three minutes of play each; a run that night ends early is followed by a new one.
    double step_ns = 0.0;
    std::vector<double> frame_ns;
    uint64_t steps = 0;
    uint64_t seed = 1;
    for (int r = 0; r < RUNS; ++r) {
        mg::RunState state = mg::new_run_state(seed++, 0x050505);
        for (int frame = 0; frame < STEPS_PER_RUN / STEPS_PER_FRAME; ++frame) {
            const auto start = Clock::now();
            for (int i = 0; i < STEPS_PER_FRAME; ++i) {
                if (state.run.over) state = mg::new_run_state(seed++, 0x050505);
                sink += mg::step_run(state, press_for(state)).size();
            }
            const double ns = ns_since(start);
            step_ns += ns;
            frame_ns.push_back(ns);
            steps += STEPS_PER_FRAME;
        }
        sink += state.run.coins;
    }
    const double per_step = step_ns / static_cast<double>(steps);
    std::printf("step_run_per_step %.1f ns\n", per_step);
    std::printf("step_run_per_frame_of_40 %.1f ns\n", per_step * STEPS_PER_FRAME);
    std::sort(frame_ns.begin(), frame_ns.end());
    std::printf("step_run_p99_frame_of_40 %.1f ns\n", frame_ns[frame_ns.size() * 99 / 100]);
    std::printf("step_run_worst_frame_of_40 %.1f ns\n", frame_ns.back());

    // Growing the terrain 10,000 units at a time, out to 1,000,000.
    constexpr int CHUNKS = 100;
    constexpr int TERRAINS = 50;
    double extend_ns = 0.0;
    for (int t = 0; t < TERRAINS; ++t) {
        mg::Terrain terrain = mg::new_terrain(1000 + t);
        const auto start = Clock::now();
        for (int c = 1; c <= CHUNKS; ++c) mg::extend_terrain(terrain, 10000.0 * c);
        extend_ns += ns_since(start);
        sink += terrain.points.size();
    }
    std::printf("extend_terrain_per_10000_units %.1f ns\n", extend_ns / (TERRAINS * CHUNKS));

    // Keeps the work from being optimised away.
    volatile uint64_t keep = sink;
    (void)keep;
    return 0;
}
