// "marbleglide.json" as the screen holds it: the shop store, whose changes that could
// not be written get one more try when the store is dropped.
#pragma once

#include <optional>
#include <string>

#include "vg_core/store/marble_store.hpp"

namespace vorrel_games::games::marbleglide {

struct ProgressStore {
    vg_core::MarbleStore store;

    explicit ProgressStore(vg_core::MarbleStore opened) : store(std::move(opened)) {}
    ProgressStore(ProgressStore&& other) noexcept
        : store(std::move(other.store)), live_(std::exchange(other.live_, false)) {}
    ProgressStore& operator=(ProgressStore&&) = delete;
    ~ProgressStore();

private:
    bool live_ = true;
};

// Writes the changes earlier writes left, reporting a failure like any progress write
// ("marbleglide: progress not saved: …" and the error-log line). Gives the failure.
std::optional<std::string> flush_progress(vg_core::MarbleStore& store);

// The report of a failed progress write: a warning with `what` ("purchase not saved",
// "style not saved", …) and "marbleglide progress: …" in the error log.
void report_progress_failure(std::string_view what, const std::string& error);

}  // namespace vorrel_games::games::marbleglide
