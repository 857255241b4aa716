/*
 * Converts a marbleglide run in progress to and from JSON. Reading pulls each field through
 * record::Fields by its index, carries on with placeholders after a bad one, and lets
 * record::finish settle the result. Writing produces an object under the same names, with vectors
 * as two-number arrays.
 */
#include "vg_core/store/game_records.hpp"
#include "vg_core/store/record_fields.hpp"

namespace vg_core {

vg::Result<marbleglide::Run> run_from_value(const json::Value& value) {
    // Each index below counts from 0 in this list, so "ground" is 4 and "over" is 18. An array
    // record must follow the same order and hold 19 values.
    record::Fields f(value, {"seed", "levels", "pos", "vel", "ground", "speed", "time", "night_x",
                             "score", "mult", "best_mult", "smooth", "coins", "coin_value",
                             "collected", "air", "sky_done", "spin", "over"});
    marbleglide::Run run;
    run.seed = f.integer<std::uint64_t>(0);
    const std::vector<std::uint8_t> levels = f.integers<std::uint8_t>(1, 3);
    // Guards the indexing; with any other size run.levels keeps its default.
    if (levels.size() == 3) {
        run.levels = {levels[0], levels[1], levels[2]};
    }
    // numbers returns two elements even when the field is bad, so pos[0] and pos[1] exist in
    // either case. The same holds for vel.
    const std::vector<double> pos = f.numbers(2, 2);
    run.pos = {pos[0], pos[1]};
    const std::vector<double> vel = f.numbers(3, 2);
    run.vel = {vel[0], vel[1]};
    // Missing or null leaves ground empty without an error.
    run.ground = f.optional_number(4);
    run.speed = f.number(5);
    run.time = f.number(6);
    run.night_x = f.number(7);
    run.score = f.number(8);
    run.mult = f.integer<std::uint32_t>(9);
    run.best_mult = f.integer<std::uint32_t>(10);
    run.smooth = f.integer<std::uint32_t>(11);
    run.coins = f.integer<std::uint32_t>(12);
    run.coin_value = f.integer<std::uint32_t>(13);
    for (std::uint64_t id : f.integers<std::uint64_t>(14)) {
        run.collected.insert(id);
    }
    run.air = f.number(15);
    run.sky_done = f.boolean(16);
    run.spin = f.number(17);
    run.over = f.boolean(18);
    return record::finish(f, std::move(run));
}

json::Value run_to_value(const marbleglide::Run& run) {
    json::Array collected;
    collected.reserve(run.collected.size());
    for (std::uint64_t id : run.collected) {
        collected.emplace_back(id);
    }
    // Names must stay in step with run_from_value. A position of x 1.5 and y 2 is written as [1.5,
    // 2].
    return json::Object{
        {"seed", run.seed},
        {"levels", json::Array{run.levels[0], run.levels[1], run.levels[2]}},
        {"pos", json::Array{run.pos.x, run.pos.y}},
        {"vel", json::Array{run.vel.x, run.vel.y}},
        {"ground", run.ground ? json::Value(*run.ground) : json::Value()},
        {"speed", run.speed},
        {"time", run.time},
        {"night_x", run.night_x},
        {"score", run.score},
        {"mult", run.mult},
        {"best_mult", run.best_mult},
        {"smooth", run.smooth},
        {"coins", run.coins},
        {"coin_value", run.coin_value},
        {"collected", std::move(collected)},
        {"air", run.air},
        {"sky_done", run.sky_done},
        {"spin", run.spin},
        {"over", run.over},
    };
}

}  // namespace vg_core
