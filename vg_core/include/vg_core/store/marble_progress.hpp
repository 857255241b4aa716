// The stored form of a player's Marble Glide progress record in "marbleglide.json".
#pragma once

#include "vg_base/result.hpp"
#include "vg_core/json/value.hpp"
#include "vg_core/marbleglide/progress.hpp"

namespace vg_core {

// Reads one player's value. Members of unknown names go to `extra` unchanged; a known
// member given twice, or of the wrong type or range, refuses the record.
[[nodiscard]] vg::Result<marbleglide::Progress> marble_progress_from_value(
    const json::Value& value);
// The record's JSON object, every member written, `extra` among them by name.
[[nodiscard]] json::Value marble_progress_to_value(const marbleglide::Progress& progress);

}  // namespace vg_core
