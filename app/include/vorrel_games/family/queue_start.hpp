// Opening the pending-score queue at start-up: in the data folder, else in a private
// temporary folder, and taking over what a run that fell back left there.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "vg_base/clock.hpp"
#include "vg_base/result.hpp"
#include "vg_family/queue/file.hpp"

namespace vorrel_games::family {

inline constexpr std::string_view QUEUE_FILE = "scores.json";
inline constexpr std::string_view FALLBACK_QUEUE_FILE = "vorrel-games-scores.json";

// The fallback queue file: in the user's private temporary folder, else in the run's
// own fresh private folder; an error when neither can be made.
[[nodiscard]] vg::Result<std::filesystem::path> fallback_queue_path();

struct FamilyQueue {
    vg_family::queue::OpenedQueue opened;
    bool in_data_folder = true;
};

// Opens "scores.json" in the data folder, or, after an error line naming the data
// folder, the fallback file (asked for only then). Stops the program when that fails
// too: without a queue no score can be kept.
[[nodiscard]] FamilyQueue open_family_queue(
    const std::filesystem::path& data_dir,
    const std::function<vg::Result<std::filesystem::path>()>& fallback, const vg::WallClock& clock);

// Adds the scores a run that fell back left in the fallback file to the queue (by id,
// no duplicates, caps applied), and removes that file once the queue is written.
void take_over_fallback_queue(vg_family::queue::ScoreQueue& queue,
                              const std::filesystem::path& fallback);

}  // namespace vorrel_games::family
