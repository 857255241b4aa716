/*
 * Connects the keep library's reports to the app's log and error log, through hooks that it calls
 * with text and a line for each progress load.
 */
#include "vorrel_games/keep/keep.hpp"

#include <fmt/format.h>

#include "engine/app/log.hpp"
#include "vorrel_games/crashlog/error_log.hpp"

namespace vorrel_games::keep {

vg_core::KeepHooks keep_hooks() {
    return {
        [](const std::string& text) { engine::log::info(LOG_TARGET, "{}", text); },
        [](const std::string& text) { engine::log::warn(LOG_TARGET, "{}", text); },
        [](const std::string& text) { crashlog::append_error_log(text); },
    };
}

void log_progress_open(std::string_view game, std::string_view what,
                       const std::filesystem::path& path, const vg_core::LoadReport& report,
                       std::string_view target) {
    engine::log::info(target, "{}: {} in {} ({})", game, what, path.string(), report);
    // The line above is logged either way; a load error also goes to the error log, so a failed
    // load leaves a record in both.
    if (report.error) {
        crashlog::append_error_log(fmt::format("{} {}: {}", game, what, *report.error));
    }
}

}  // namespace vorrel_games::keep
