// The program's side of the stores: where their reports go (the log under
// "vorrel_games::keep" and the error log) and the openings the game plugins call.
#pragma once

#include <filesystem>
#include <string_view>

#include "vg_core/store/files.hpp"
#include "vg_core/store/kept_games.hpp"
#include "vg_core/store/load_report.hpp"
#include "vg_core/store/progress_store.hpp"

namespace vorrel_games::keep {

inline constexpr std::string_view LOG_TARGET = "vorrel_games::keep";

// Info and warning lines to the log, error lines to the error log.
[[nodiscard]] vg_core::KeepHooks keep_hooks();

// Opens a game's games-in-progress store in the data folder; the opening logs its
// own report.
template <typename Form>
[[nodiscard]] vg_core::KeptGames<Form> open_game_store() {
    return std::move(vg_core::open_kept_games<Form>(keep_hooks()).first);
}

// Logs what opening a progress store found: "{game}: {what} in {path} ({report})" and,
// with an error, "{game} {what}: {error}" in the error log (for example "sudoku",
// "bests" or "marbleglide", "progress"), under the log target given.
void log_progress_open(std::string_view game, std::string_view what,
                       const std::filesystem::path& path, const vg_core::LoadReport& report,
                       std::string_view target = LOG_TARGET);

// Opens a progress store in the data folder and logs its report.
template <typename Store>
[[nodiscard]] Store open_logged_progress_store(std::string_view file_name, std::string_view game,
                                               std::string_view what,
                                               std::string_view target = LOG_TARGET) {
    const std::filesystem::path path =
        vg_core::data_dir() / std::filesystem::path(std::string(file_name));
    vg_core::Opened<Store> opened = vg_core::open_progress_store<Store>(path);
    log_progress_open(game, what, path, opened.report, target);
    return std::move(opened.store);
}

}  // namespace vorrel_games::keep
