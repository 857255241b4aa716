/*
 * Flushes the progress store and reports failures both to the log and to the error log; the
 * wrapper's destructor uses the same path.
 */
#include "games/marbleglide/progress_store.hpp"

#include <fmt/format.h>

#include "engine/app/log.hpp"
#include "vorrel_games/games/marbleglide/state.hpp"
#include "vorrel_games/crashlog/error_log.hpp"

namespace vorrel_games::games::marbleglide {

ProgressStore::~ProgressStore() {
    // Moving from a wrapper clears its flag, so just the final holder flushes. The returned error
    // is dropped because it has already been reported.
    if (live_) {
        (void)flush_progress(store);
    }
}

std::optional<std::string> flush_progress(vg_core::MarbleStore& store) {
    std::optional<std::string> error = vg_core::store_flush(store);
    if (error) {
        report_progress_failure("progress not saved", *error);
    }
    return error;
}

void report_progress_failure(std::string_view what, const std::string& error) {
    engine::log::warn(LOG_TARGET, "marbleglide: {}: {}", what, error);
    crashlog::append_error_log(fmt::format("marbleglide progress: {}", error));
}

}  // namespace vorrel_games::games::marbleglide
