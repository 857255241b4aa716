// The idle loop: a headless app with a reactive 5 s wait (focused and unfocused) runs
// 12 s of real time. It must run no frame between wake-ups: about three frames (0 s,
// 5 s, 10 s), and close to no CPU.
#include <fmt/format.h>
#include <sys/resource.h>

#include <chrono>
#include <thread>

#include "engine/app.hpp"
#include "engine/platform/pacing.hpp"
#include "engine/platform/platform_plugin.hpp"
#include "engine/platform/waker.hpp"

using namespace engine;

namespace {

double cpu_secs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main() {
    set_log_level(LogLevel::Warn);
    App app;
    Window window;
    window.title = "idle";
    window.requested_width = 430;
    window.requested_height = 880;
    app.add_plugin(DefaultPlugins{window, "assets", true});
    app.insert_resource(UpdateSettings{UpdateMode::reactive(5.0), UpdateMode::reactive(5.0)});
    const auto start = std::chrono::steady_clock::now();
    app.add_systems(Last, system("stop_after_12s", [start](MessageWriter<AppExit> exit) {
                        if (std::chrono::steady_clock::now() - start >= std::chrono::seconds(12))
                            exit.write(AppExit{0});
                    }));
    // Something must wake the loop at 12 s so the app can end; a waker thread does.
    const EventLoopWaker waker = app.world().resource<EventLoopWaker>();
    std::thread stopper([waker] {
        std::this_thread::sleep_for(std::chrono::milliseconds(12050));
        waker.wake();
    });
    const double cpu0 = cpu_secs();
    app.run();
    const double cpu = cpu_secs() - cpu0;
    stopper.join();
    const FrameCount& frames = app.world().resource<FrameCount>();
    fmt::print("idle.frames_run {} frames\n", frames.frames_run);
    fmt::print("idle.frames_drawn {} frames\n", frames.frames_drawn);
    fmt::print("idle.cpu_secs {:.3f} s\n", cpu);
    return 0;
}
