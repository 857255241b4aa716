// ECS speed: spawning and despawning 10,000 entities with 4 components, a 3-component
// query over 10,000 entities, and applying 10,000 commands. Median of 21 runs, in ns
// per item.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/ecs.hpp"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int N = 10000;
// Odd, so the sorted times have one true middle: index 10, with ten on either side.
constexpr int RUNS = 21;

struct A {
    float x = 1;
};
struct B {
    float y = 2;
};
struct C {
    int z = 3;
};
struct D {
    double w = 4;
};

// Times `run` as a whole and divides by N, so `run` must handle N items per call: a 1 ms run
// counts as 100 ns. No warm-up run is discarded; the median damps outliers.
template <typename F>
double median_ns_per_item(F&& run) {
    std::vector<double> ns;
    for (int r = 0; r < RUNS; ++r) {
        const auto t0 = Clock::now();
        run();
        const auto t1 = Clock::now();
        ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / N);
    }
    std::sort(ns.begin(), ns.end());
    return ns[ns.size() / 2];
}

}  // namespace

int main() {
    {
        World w;
        std::vector<Entity> es(N);
        const double spawn = median_ns_per_item([&] {
            // Each run despawns what it spawned, so the next starts without those entities; the
            // figure covers both halves and the storage upkeep.
            for (int i = 0; i < N; ++i) es[i] = w.spawn(A{}, B{}, C{}, D{});
            for (Entity e : es) w.despawn(e);
            w.maintain_storage();
        });
        fmt::print("ecs.spawn_despawn_4c {:.1f} ns\n", spawn);
    }
    {
        World w;
        for (int i = 0; i < N; ++i) w.spawn(A{}, B{}, C{}, D{});
        // The volatile store keeps the compiler from discarding the `acc` sum as unused.
        volatile float sink = 0;
        const double query = median_ns_per_item([&] {
            float acc = 0;
            for (auto [a, b, c] : w.query<A, const B, const C>()) {
                // Writes carry over between runs: `x` gains 2 each time, from 1 to 43 after 21.
                a.bypass_change_detection().x += b->y;
                acc += static_cast<float>(c->z);
            }
            sink = acc;
        });
        (void)sink;
        fmt::print("ecs.query_3c {:.1f} ns\n", query);
    }
    {
        World w;
        std::vector<Entity> es;
        for (int i = 0; i < N; ++i) es.push_back(w.spawn(A{}));
        const double commands = median_ns_per_item([&] {
            // Building the queue is timed along with applying it. Only the first run adds B to
            // entities lacking it; later runs insert over an existing B, and the median reflects
            // those.
            CommandQueue q;
            Commands c(w, q);
            for (Entity e : es) c.entity(e).insert(B{});
            w.apply_commands(q, "bench");
        });
        fmt::print("ecs.apply_commands {:.1f} ns\n", commands);
    }
    return 0;
}
