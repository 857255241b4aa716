// The program's entry: builds the application and runs its event loop.
#pragma once

#include "engine/app.hpp"

namespace vorrel_games {

// Runs the program; returns 0 once the window has been closed.
int run_app();

// Everything start-up adds after the engine's own plugins: the application-wide state,
// the Screen state, the games, the shell's systems and keyboard focus. Tests build
// their headless app through this too.
void add_shell(engine::App& app);

}  // namespace vorrel_games
