/*
 * Opens the score queue at start, in the data folder if possible and otherwise in a private temp
 * folder, and can merge a leftover fallback file into a queue. The bool returned with the queue is
 * true when the data folder worked. The merge runs under the queue file's lock and in a fixed
 * order: write the merged file, update the memory, then remove the fallback. A failure before the
 * removal therefore leaves the leftover scores on disk.
 */
#include "vorrel_games/family/queue_start.hpp"

#include <unordered_set>

#include "engine/app/log.hpp"
#include "vg_base/panic.hpp"
#include "vg_base/private_temp.hpp"
#include "vg_family/queue/changes.hpp"
#include "vorrel_games/family/family_handle.hpp"

namespace vorrel_games::family {

namespace fs = std::filesystem;
namespace queue = vg_family::queue;

// The first folder's error is dropped; a caller sees an error only if the second folder fails too,
// and then it is the second one's.
vg::Result<fs::path> fallback_queue_path() {
    if (vg::Result<fs::path> mine = vg::private_temp_dir()) return *mine / FALLBACK_QUEUE_FILE;
    vg::Result<fs::path> run = vg::run_private_temp_dir();
    if (!run) return vg::error(run.error());
    return *run / FALLBACK_QUEUE_FILE;
}

// The fallback is called only after the data folder has failed, so a normal start asks for no temp
// folder. If the fallback fails as well there is no queue to return, and the program panics.
FamilyQueue open_family_queue(const fs::path& data_dir,
                              const std::function<vg::Result<fs::path>()>& fallback,
                              const vg::WallClock& clock) {
    vg::Result<queue::OpenedQueue> opened = queue::open_score_queue(data_dir / QUEUE_FILE, clock);
    if (opened) return {std::move(*opened), true};
    engine::log::error(LOG_TARGET, "family: data folder {}: {}", data_dir.string(), opened.error());
    vg::Result<fs::path> second_path = fallback();
    if (!second_path) VG_PANIC("a temp folder for the score queue: {}", second_path.error());
    vg::Result<queue::OpenedQueue> second = queue::open_score_queue(*second_path, clock);
    if (!second) VG_PANIC("a temp folder for the score queue: {}", second.error());
    return {std::move(*second), false};
}

void take_over_fallback_queue(queue::ScoreQueue& queue, const fs::path& fallback) {
    std::error_code ec;
    // symlink_status doesn't follow links, so a link at this path is left alone. A missing file
    // ends the takeover here too, without an exception.
    if (!fs::is_regular_file(fs::symlink_status(fallback, ec))) return;
    vg::Result<queue::OpenedQueue> left = queue::open_score_queue(fallback, queue.clock);
    if (!left) {
        engine::log::warn(LOG_TARGET, "family: leftover queue {}: {}", fallback.string(),
                          left.error());
        return;
    }
    // A newer program's file is not ours to empty.
    if (left->report.newer) return;

    // Held until the function returns, so loading, merging and writing count as one step for
    // others that take this lock. The file is loaded again under it because the list in memory may
    // be older.
    const std::optional<vg_core::StoreLock> lock = queue::lock_queue_file(queue);
    if (!lock) return;
    vg::Result<queue::LoadedQueue> current = queue::load_queue_file(queue);
    if (!current) {
        engine::log::warn(LOG_TARGET, "family: queue {}: {}", queue.path.string(), current.error());
        return;
    }
    std::vector<queue::PendingScore> scores = std::move(current->scores);
    std::unordered_set<std::string> ids;
    for (const queue::PendingScore& s : scores) ids.insert(s.id);
    uint64_t added = 0;
    uint64_t dropped = 0;
    for (queue::PendingScore& s : left->queue.scores) {
        // Skips ids the queue already holds and repeats within the fallback. If an earlier run
        // wrote the queue but couldn't remove the fallback, this run adds 0 scores, skips the
        // write and just tries the removal again.
        if (!ids.insert(s.id).second) continue;
        ++added;
        // The returned scores are the ones pushed out by the limits. They aren't taken off the
        // added count: 5 new scores with 2 pushed out are logged as 5 taken and 2 dropped.
        dropped += queue::add_with_caps(scores, std::move(s)).size();
    }
    if (added > 0) {
        if (vg::Status written = queue::write_queue_file(queue, scores); !written) {
            // The fallback file stays, so the next start tries again.
            engine::log::warn(LOG_TARGET, "family: queue {}: {}", queue.path.string(),
                              written.error());
            return;
        }
    }
    queue.scores = std::move(scores);
    fs::remove(fallback, ec);
    engine::log::info(LOG_TARGET, "family: took {} scores from {} ({} dropped by the limits)",
                      added, fallback.string(), dropped);
}

}  // namespace vorrel_games::family
