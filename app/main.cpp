/*
 * Marks the main thread and installs the terminate handler before running the app.
 */
#include "vg_base/panic.hpp"
#include "vg_base/thread_name.hpp"
#include "vorrel_games/run_app.hpp"

int main() {
    vg::mark_main_thread();
    vg::install_terminate_handler();
    return vorrel_games::run_app();
}
