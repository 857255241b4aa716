// bench/startup: time from process start to the first drawn frame of the picker
// (median of 20 runs), and the resident memory, thread count and CPU time used 3 s
// after start.
//
// Each run starts this program again as a child that builds the application exactly
// as the program does and writes one byte to a pipe once the first frame has been
// presented. Without a display the child uses SDL's offscreen driver.

#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/app.hpp"
#include "vg_base/panic.hpp"
#include "vg_base/thread_name.hpp"
#include "vorrel_games/crashlog/error_log.hpp"
#include "vorrel_games/run_app.hpp"

extern char** environ;

namespace {

constexpr int RUNS = 20;
constexpr int CPU_RUNS = 5;
using Clock = std::chrono::steady_clock;

// The child: the program's own start-up (or, for comparison, only the engine's
// plugins with the same window), plus a note on the pipe after the first presented
// frame.
int child(int fd, bool engine_only) {
    vg::mark_main_thread();
    vg::install_terminate_handler();
    vorrel_games::crashlog::install_crash_hook();
    engine::App app;
    if (engine_only) {
        app.add_plugin(vorrel_games::default_plugins(vorrel_games::shell::DEFAULT_WINDOW_SIZE,
                                                     "assets", false));
    } else {
        vorrel_games::build_app(app);
    }
    app.add_systems(engine::PostRender,
                    engine::system("note_first_frame", [fd](engine::Res<engine::FrameCount> frames,
                                                            engine::Local<bool> noted) {
                        if (*noted || frames->frames_drawn == 0) return;
                        *noted = true;
                        const char byte = 1;
                        (void)!write(fd, &byte, 1);
                    }).after("present_frame"));
    (void)app.run();
    return 0;
}

// VmRSS in kB and Threads from /proc/<pid>/status.
void read_status(pid_t pid, long& rss_kb, long& threads) {
    std::ifstream in(fmt::format("/proc/{}/status", pid));
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") in >> rss_kb;
        if (key == "Threads:") in >> threads;
        std::string rest;
        std::getline(in, rest);
    }
}

// User and system CPU seconds from /proc/<pid>/stat (after the command name, which
// may hold spaces, utime and stime are the 12th and 13th fields).
double read_cpu_secs(pid_t pid) {
    std::ifstream in(fmt::format("/proc/{}/stat", pid));
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = all.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(all.substr(close + 1));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 1; i <= 13 && rest >> field; ++i) {
        if (i == 12) utime = std::stoull(field);
        if (i == 13) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Figures {
    double first_frame_ms = 0;
    long rss_kb = 0;
    long threads = 0;
    double cpu_secs = 0;
};

// Starts the child RUNS times and measures it.
std::optional<Figures> measure(char* self, const char* mode) {
    char** argv = &self;
    std::vector<double> first_frame_ms;
    long rss_kb = 0, threads = 0;
    std::vector<double> cpu_secs;
    for (int run = 0; run < RUNS; ++run) {
        int fds[2];
        if (pipe(fds) != 0) return std::nullopt;
        const std::string fd_text = std::to_string(fds[1]);
        char* child_argv[] = {argv[0], const_cast<char*>(mode), const_cast<char*>(fd_text.c_str()),
                              nullptr};
        // The child's log lines would drown the figures.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const auto start = Clock::now();
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, child_argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return std::nullopt;
        close(fds[1]);
        char byte = 0;
        const bool drew = read(fds[0], &byte, 1) == 1;
        const auto drawn = Clock::now();
        close(fds[0]);
        if (!drew) {
            fmt::print(stderr, "startup: the program ended before its first frame\n");
            waitpid(pid, nullptr, 0);
            return std::nullopt;
        }
        first_frame_ms.push_back(std::chrono::duration<double, std::milli>(drawn - start).count());
        if (run < CPU_RUNS) {
            // Memory and threads once things have calmed down, and the CPU time so far
            // (in ticks of 10 ms: the median of a few runs).
            std::this_thread::sleep_until(start + std::chrono::seconds(3));
            if (run == 0) read_status(pid, rss_kb, threads);
            cpu_secs.push_back(read_cpu_secs(pid));
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    std::sort(first_frame_ms.begin(), first_frame_ms.end());
    std::sort(cpu_secs.begin(), cpu_secs.end());
    return Figures{(first_frame_ms[RUNS / 2 - 1] + first_frame_ms[RUNS / 2]) / 2, rss_kb, threads,
                   cpu_secs[CPU_RUNS / 2]};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) return child(std::atoi(argv[2]), false);
    if (argc == 3 && std::strcmp(argv[1], "--child-engine") == 0)
        return child(std::atoi(argv[2]), true);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("SDL_VIDEODRIVER")) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    if (!std::getenv("ENGINE_ASSET_ROOT")) setenv("ENGINE_ASSET_ROOT", VG_SOURCE_DIR, 1);
    const auto program = measure(argv[0], "--child");
    const auto engine_only = measure(argv[0], "--child-engine");
    if (!program || !engine_only) return 1;
    fmt::print("startup_first_frame_median {:.1f} ms\n", program->first_frame_ms);
    fmt::print("startup_resident_memory_3s {:.1f} MB\n", program->rss_kb / 1024.0);
    fmt::print("startup_threads_3s {} threads\n", program->threads);
    fmt::print("startup_cpu_first_3s {:.3f} s\n", program->cpu_secs);
    // The engine's share: its plugins and the same window, without the program.
    fmt::print("startup_engine_only_first_frame_median {:.1f} ms\n", engine_only->first_frame_ms);
    fmt::print("startup_engine_only_resident_memory_3s {:.1f} MB\n", engine_only->rss_kb / 1024.0);
    fmt::print("startup_engine_only_threads_3s {} threads\n", engine_only->threads);
    fmt::print("startup_engine_only_cpu_first_3s {:.3f} s\n", engine_only->cpu_secs);
    return 0;
}
