// bench/handover: what the family side costs the main thread. The family plugin's
// build with an empty queue and with 1,000 scores waiting; one finished-score
// hand-over (a locked queue cycle with its durable write) with 10 and with 1,000
// waiting, median and p99; and the who-plays query with 1,000 waiting.
//
// A plain durable replace of a file of the same size is printed beside the hand-over:
// on a busy disk both move together.
//
// Every sample starts a fresh headless app on a queue file written for it, in a
// private data folder, with nobody signed in and a server address where nothing
// listens, so no request is made.
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/app.hpp"
#include "engine/app/log.hpp"
#include "vg_base/thread_name.hpp"
#include "vg_family/queue/file.hpp"
#include "vorrel_games/family/family_plugin.hpp"
#include "vorrel_games/family/hand_over.hpp"
#include "vorrel_games/family/queue_start.hpp"
#include "vorrel_games/run_app.hpp"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace vorrel_games;

namespace {

constexpr int SAMPLES = 60;
constexpr int WHO_CALLS = 2000;

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// A queue of `n` scores, a third of them unclaimed, the rest spread over nine people.
void write_queue(const fs::path& file, int n) {
    std::vector<vg_family::queue::PendingScore> scores;
    for (int i = 0; i < n; ++i) {
        vg_family::queue::PendingScore s;
        s.id = fmt::format("{:032x}", i + 1);
        s.person_id = i % 3 == 0 ? 0 : 1 + i % 9;
        s.game = i % 2 == 0 ? "blockdrop" : "puzzlestack";
        s.score = static_cast<uint32_t>(100 + i);
        s.detail = family::score_detail_map({{"lines", i % 40}, {"from", "app"}});
        s.played_at = 1'750'000'000'000 + i;
        scores.push_back(std::move(s));
    }
    fs::create_directories(file.parent_path());
    fs::remove(file);
    if (n == 0) return;
    const vg::Result<std::string> bytes = vg_family::queue::render_queue_file(scores);
    const vg::Status written = vg_core::write_atomic(file, *bytes);
    if (!written) {
        fmt::print(stderr, "handover: {}\n", written.error());
        std::exit(1);
    }
}

family::FamilyOptions bench_options() {
    family::FamilyOptions o;
    o.server_address = "https://127.0.0.1:9";
    // No keyring: nothing is sealed, since nobody signs in.
    o.sealer = vg_family::Sealer{
        [](std::string_view) -> vg::Result<std::string> { return vg::error("no sealing here"); },
        [](std::string_view) -> vg::Result<std::string> { return vg::error("no sealing here"); }};
    return o;
}

struct Sample {
    double build_ms = 0;
    double hand_over_ms = 0;
    double who_us = 0;
};

Sample one_sample(const fs::path& data, int waiting, bool ask_who) {
    write_queue(data / family::QUEUE_FILE, waiting);
    engine::App app;
    app.add_plugin(default_plugins(shell::DEFAULT_WINDOW_SIZE, "assets", true));
    Sample s;
    const auto t0 = Clock::now();
    app.add_plugin(family::FamilyPlugin{bench_options()});
    s.build_ms = ms_since(t0);
    const family::FamilyHandle* handle = app.world().get_resource<family::FamilyHandle>();
    const auto t1 = Clock::now();
    (void)family::record_finished_score(handle, "blockdrop", 1234,
                                        family::score_detail_map({{"lines", 14},
                                                                  {"placed", 40},
                                                                  {"bestCombo", 3},
                                                                  {"perfects", 0},
                                                                  {"secondChance", 0},
                                                                  {"from", "app"}}));
    s.hand_over_ms = ms_since(t1);
    if (ask_who) {
        const auto t2 = Clock::now();
        uint64_t guests = 0;
        for (int i = 0; i < WHO_CALLS; ++i)
            guests += family::signed_in_person_id(handle).is_guest();
        s.who_us = ms_since(t2) * 1000.0 / WHO_CALLS;
        if (guests != WHO_CALLS) std::exit(1);
    }
    return s;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    return v[i];
}

}  // namespace

int main() {
    vg::mark_main_thread();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    engine::set_log_to_stderr(false);
    std::string pattern = (fs::temp_directory_path() / "vg-bench-handover-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    const fs::path root = pattern;
    setenv("APPDATA", (root / "appdata").c_str(), 1);
    const fs::path data = root / "appdata" / "Vorrel Games";

    // The first build in a process also sets up the HTTPS library once.
    fmt::print("family_plugin_build_ms_first {:.3f} ms\n", one_sample(data, 0, false).build_ms);
    for (const int waiting : {10, 1000}) {
        std::vector<double> build, hand_over, who;
        for (int i = 0; i < SAMPLES; ++i) {
            const Sample s = one_sample(data, waiting, waiting == 1000);
            build.push_back(s.build_ms);
            hand_over.push_back(s.hand_over_ms);
            who.push_back(s.who_us);
        }
        fmt::print("record_finished_score_ms_median_{} {:.3f} ms\n", waiting,
                   percentile(hand_over, 0.5));
        fmt::print("record_finished_score_ms_p99_{} {:.3f} ms\n", waiting,
                   percentile(hand_over, 0.99));
        // The floor under a hand-over: one durable replace of a file of that size.
        const std::string bytes = read_file(data / family::QUEUE_FILE);
        std::vector<double> plain;
        for (int i = 0; i < SAMPLES; ++i) {
            const auto t0 = Clock::now();
            (void)vg_core::write_atomic(data / "plain.json", bytes);
            plain.push_back(ms_since(t0));
        }
        fmt::print("plain_durable_write_ms_median_{} {:.3f} ms\n", waiting, percentile(plain, 0.5));
        if (waiting == 1000) {
            fmt::print("family_plugin_build_ms_1000 {:.3f} ms\n", percentile(build, 0.5));
            fmt::print("signed_in_person_id_us_1000 {:.3f} us\n", percentile(who, 0.5));
        }
    }
    std::vector<double> empty_build;
    for (int i = 0; i < SAMPLES; ++i) empty_build.push_back(one_sample(data, 0, false).build_ms);
    fmt::print("family_plugin_build_ms_empty {:.3f} ms\n", percentile(empty_build, 0.5));
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
