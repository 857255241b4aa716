// A headless app with the family plugin against the family test server: the test
// sealer, a pinned wall clock and a count of the sync thread's cycles.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/log.hpp"
#include "engine/testing/headless.hpp"
#include "engine/testing/step_until.hpp"
#include "test_env.hpp"
#include "vg_family/testing/family_server.hpp"
#include "vorrel_games/family/family_plugin.hpp"
#include "vorrel_games/family/hand_over.hpp"
#include "vorrel_games/run_app.hpp"

namespace family_test {

namespace fs = std::filesystem;
using namespace vorrel_games::family;

// An address where nothing listens: for runs that never reach a server.
inline constexpr std::string_view NO_SERVER = "https://127.0.0.1:9";

struct Cycles {
    std::mutex lock;
    std::condition_variable changed;
    uint64_t count = 0;
};

// Points the data folder and the temporary folder at fresh folders of their own.
struct Folders {
    explicit Folders(const std::string& name)
        : root(vg::testing::test_root() / name),
          appdata(root / "appdata"),
          data(appdata / "Vorrel Games"),
          tmp(root / "tmp") {
        fs::create_directories(appdata);
        fs::create_directories(tmp);
        setenv("APPDATA", appdata.c_str(), 1);
        setenv("TMPDIR", tmp.c_str(), 1);
    }
    [[nodiscard]] fs::path private_tmp() const {
        return tmp / ("vorrel-games-" + std::to_string(getuid()));
    }
    fs::path root, appdata, data, tmp;
};

struct RunOptions {
    std::string server = std::string(NO_SERVER);
    int64_t now_ms = 1'750'000'000'000;
    // Runs on the sync thread at every cycle, after it is counted.
    std::function<void()> on_cycle;
    // The whole program's shell (add_shell) instead of the family plugin alone.
    bool whole_shell = false;
    // None: the test sealer.
    std::optional<vg_family::Sealer> sealer;
};

// One start of the program's family side, in the folders the environment names.
class FamilyRun {
public:
    explicit FamilyRun(RunOptions run = {}) {
        setenv("ENGINE_ASSET_ROOT", VG_SOURCE_DIR, 1);
        now_ms->store(run.now_ms);
        if (run.whole_shell) {
            engine::testing::HeadlessOptions window;
            window.window = vorrel_games::primary_window(vorrel_games::shell::DEFAULT_WINDOW_SIZE);
            h = std::make_unique<engine::testing::HeadlessApp>(window);
            vorrel_games::ShellOptions shell;
            shell.family = options(run);
            vorrel_games::add_shell(h->app(), std::move(shell));
        } else {
            h = std::make_unique<engine::testing::HeadlessApp>();
            h->app().add_plugin(FamilyPlugin{options(run)});
        }
    }
    ~FamilyRun() { h.reset(); }

    [[nodiscard]] FamilyOptions options(const RunOptions& run) {
        FamilyOptions o;
        o.server_address = run.server;
        o.hub = vg_family::testing::trusting_test_root();
        o.sealer = run.sealer ? *run.sealer : vg_family::testing::test_sealer();
        o.clock = [now = now_ms] { return now->load(); };
        o.on_cycle = [cycles = cycles, extra = run.on_cycle](int64_t) {
            {
                const std::lock_guard guard(cycles->lock);
                ++cycles->count;
            }
            cycles->changed.notify_all();
            if (extra) extra();
        };
        return o;
    }

    [[nodiscard]] const FamilyHandle* handle() { return h->world().get_resource<FamilyHandle>(); }
    [[nodiscard]] uint64_t cycle_count() {
        const std::lock_guard guard(cycles->lock);
        return cycles->count;
    }
    // Waits (in real time) until the sync thread has run `n` cycles in all.
    bool wait_for_cycles(uint64_t n, double secs = 20.0) {
        std::unique_lock guard(cycles->lock);
        return cycles->changed.wait_for(guard, std::chrono::duration<double>(secs),
                                        [&] { return cycles->count >= n; });
    }
    bool step_until(const std::function<bool()>& done, double secs = 20.0) {
        return engine::testing::step_until(*h, done, secs);
    }
    ScoreSaveStatus hand_over(const std::string& game, uint32_t score, Detail detail = {}) {
        return record_finished_score(handle(), game, score, std::move(detail));
    }
    // Signs in through the handle and waits until the screens see the person.
    bool sign_in(const std::string& name, const std::string& pin, int64_t id) {
        handle()->sync->sign_in(name, pin);
        return step_until(
            [&] { return signed_in_person_id(handle()) == vg_core::PlayerKey::of_person(id); });
    }

    std::shared_ptr<std::atomic<int64_t>> now_ms = std::make_shared<std::atomic<int64_t>>(0);
    std::shared_ptr<Cycles> cycles = std::make_shared<Cycles>();
    std::unique_ptr<engine::testing::HeadlessApp> h;
};

// The messages of the family log target, in order.
inline std::vector<std::string> family_lines(const engine::LogCapture& log) {
    std::vector<std::string> lines;
    for (const engine::LogRecord& r : log.records()) {
        if (r.target == LOG_TARGET) lines.push_back(r.message);
    }
    return lines;
}

inline std::vector<std::string> lines_starting(const engine::LogCapture& log,
                                               std::string_view prefix) {
    std::vector<std::string> found;
    for (std::string& line : family_lines(log)) {
        if (line.rfind(prefix, 0) == 0) found.push_back(std::move(line));
    }
    return found;
}

inline std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void write_bytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace family_test
