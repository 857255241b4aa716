// Sudoku generation speed: puzzles per second, attempts per puzzle, and the median and
// 99th-percentile time per puzzle for each level over 500 seeds. The screen generates on
// its main thread, so the 99th percentile is the figure that matters.
//
// When qqwing is on PATH (this benchmark never installs it), its expert generation rate
// is printed beside ours for reference; it grades by another rule.
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "vg_core/sudoku/generator.hpp"

using namespace vg_core::sudoku;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint64_t SEEDS = 500;
constexpr int QQWING_PUZZLES = 200;

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Takes its own copy to sort, so the caller's samples keep their order and can be passed again for
// another percentile. Needs at least one sample, since size() - 1 wraps round on an empty vector.
double percentile(std::vector<double> sorted_ms, double p) {
    std::sort(sorted_ms.begin(), sorted_ms.end());
    // Nearest rank, rounded by adding 0.5 before the cast truncates. With 500 samples, p = 0.5
    // gives 250.0, index 250; p = 0.99 gives 494.51, index 494, which leaves five slower samples
    // above it.
    const auto rank = static_cast<size_t>(p * static_cast<double>(sorted_ms.size() - 1) + 0.5);
    return sorted_ms[std::min(rank, sorted_ms.size() - 1)];
}

void bench_level(Difficulty level) {
    std::vector<double> ms;
    ms.reserve(SEEDS);
    uint64_t attempts = 0;
    uint64_t clue_sum = 0;
    const auto start = Clock::now();
    for (uint64_t seed = 0; seed < SEEDS; ++seed) {
        const auto t0 = Clock::now();
        // The seeds are fixed and consecutive, so each run and each level works through the same
        // 500.
        const GeneratedPuzzle g = generate_puzzle_counted(0x5EED0000 + seed, level);
        ms.push_back(ms_between(t0, Clock::now()));
        attempts += g.attempts;
        // A zero given is an empty cell. This count falls outside the per-puzzle sample but inside
        // total_s, so the puzzles per second figure carries its small cost.
        for (const uint8_t d : g.puzzle.givens) clue_sum += d != 0 ? 1 : 0;
    }
    const double total_s = ms_between(start, Clock::now()) / 1000.0;
    const std::string name = difficulty_key(level);
    fmt::print("sudoku_{}_puzzles_per_sec {:.1f} puzzles/s\n", name,
               static_cast<double>(SEEDS) / total_s);
    fmt::print("sudoku_{}_attempts_per_puzzle {:.2f} attempts\n", name,
               static_cast<double>(attempts) / SEEDS);
    fmt::print("sudoku_{}_clues_per_puzzle {:.1f} clues\n", name,
               static_cast<double>(clue_sum) / SEEDS);
    fmt::print("sudoku_{}_median_ms {:.3f} ms\n", name, percentile(ms, 0.5));
    fmt::print("sudoku_{}_p99_ms {:.3f} ms\n", name, percentile(ms, 0.99));
}

bool on_path(std::string_view program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    std::string_view rest(path);
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        // On the last entry colon is npos, which substr takes as "the rest". The loop must then
        // break before remove_prefix, because npos + 1 wraps to 0 and would never shorten rest.
        const std::string_view dir = rest.substr(0, colon);
        if (!dir.empty()) {
            const std::string candidate = fmt::format("{}/{}", dir, program);
            if (access(candidate.c_str(), X_OK) == 0) return true;
        }
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return false;
}

void bench_qqwing() {
    if (!on_path("qqwing")) {
        fmt::print(stderr, "qqwing not installed: no reference figure\n");
        return;
    }
    const std::string command =
        fmt::format("qqwing --generate {} --difficulty expert --one-line", QQWING_PUZZLES);
    // Unlike bench_level, this span includes starting a process and reading its output through a
    // pipe.
    const auto start = Clock::now();
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) return;
    int lines = 0;
    char buf[512];
    while (std::fgets(buf, sizeof buf, out) != nullptr) {
        // A 9 x 9 grid on one line takes 81 characters, so shorter lines are not counted as
        // puzzles.
        if (std::string_view(buf).size() >= 81) ++lines;
    }
    // pclose waits for the child to end, so the clock is read after it. The result is a raw wait
    // status: an exit code of 1 shows as 256 on Linux.
    const int status = pclose(out);
    const double secs = ms_between(start, Clock::now()) / 1000.0;
    if (status != 0 || lines == 0) {
        fmt::print(stderr, "qqwing failed (status {}, {} puzzles)\n", status, lines);
        return;
    }
    fmt::print("qqwing_expert_puzzles_per_sec {:.1f} puzzles/s\n", lines / secs);
}

}  // namespace

int main() {
    for (const Difficulty level : DIFFICULTIES) bench_level(level);
    bench_qqwing();
    return 0;
}
