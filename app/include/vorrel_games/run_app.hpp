// The program's entry: builds the application and runs its event loop.
#pragma once

#include <string>

#include "engine/app.hpp"
#include "engine/platform/platform_plugin.hpp"
#include "vorrel_games/family/family_plugin.hpp"
#include "vorrel_games/shell/clocks.hpp"
#include "vorrel_games/shell/startup_config.hpp"

namespace vorrel_games {

// Runs the program; returns 0 once the window has been closed.
int run_app();

// Start-up after the crash hook: the error handler, the engine's plugins with the
// window from VG_WINDOW and the asset folder, then add_shell.
void build_app(engine::App& app);

// The primary window: "Vorrel Games", the given logical size, centred, at least
// 360 × 640.
[[nodiscard]] engine::Window primary_window(shell::WindowSize size);

// The engine's standard plugins with the program's window and asset folder.
[[nodiscard]] engine::DefaultPlugins default_plugins(shell::WindowSize size,
                                                     std::string asset_folder, bool headless);

// What the shell is built with. The program passes the defaults; only tests, tools and
// benchmarks pass others.
struct ShellOptions {
    // Inserted as the Clocks resource.
    Clocks clocks;
    // The family server, its trust root, the sealer, the clock and the sync-cycle
    // observer (the clock defaults to `clocks.wall_ms`).
    family::FamilyOptions family;
};

// Everything start-up adds after the engine's own plugins: the application-wide state
// (Clocks from the options), the Screen state, the games, the shell's systems and
// keyboard focus. Tests and tools build their headless app through this too.
void add_shell(engine::App& app, ShellOptions options = {});

// At start-up: the one 2D camera, for the whole run.
void spawn_camera(engine::Commands commands);

}  // namespace vorrel_games
