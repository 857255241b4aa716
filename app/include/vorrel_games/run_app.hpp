// The program's entry: builds the application and runs its event loop.
#pragma once

namespace vorrel_games {

// Runs the program and returns the process exit status.
int run_app();

}  // namespace vorrel_games
