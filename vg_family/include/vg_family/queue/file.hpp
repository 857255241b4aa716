// The pending-score queue file: its exact form, its lock, and reading and writing it
// whole. Every read and write happens under the lock file, and a file that cannot be
// read whole is copied aside before anything replaces it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "vg_base/clock.hpp"
#include "vg_base/result.hpp"
#include "vg_core/store/files.hpp"
#include "vg_family/queue/score.hpp"

namespace vg_family::queue {

// The version this program writes; 0 and 1 are read as it, 2 and up are newer.
inline constexpr uint64_t QUEUE_FILE_VERSION = 1;

struct QueueLoadReport {
    std::optional<uint64_t> newer;  // the version found, when newer than ours
    uint64_t skipped = 0;           // entries left out because they could not be read
    bool backed_up = false;         // a ".bad" copy was made; the file is to be rewritten

    friend bool operator==(const QueueLoadReport&, const QueueLoadReport&) = default;
};

// What the file held when this process last read or wrote it: its bytes and the
// scores they hold. A change cycle that finds exactly these bytes under the lock again
// takes the scores from here instead of parsing the file; anything else (another copy
// of the program, an edit by hand) is read whole.
struct QueueFileImage {
    std::string bytes;
    std::vector<PendingScore> scores;
};

// The open queue, one per process, kept inside the shared sync state.
struct ScoreQueue {
    std::filesystem::path path;
    std::vector<PendingScore> scores;               // queue order, as last read or changed
    std::vector<PendingScore> unsaved;              // only in memory: the file could not be written
    vg::WallClock clock = vg::system_wall_clock();  // names the ".bad" copies
    // Ids the server has taken or refused for good in this run. They are never sent
    // again, and every cycle that reaches the file takes them out of it, so a removal
    // that could not be written does not bring them back.
    std::unordered_set<std::string> settled;
    // Told how long each locked change cycle took (the benchmark watches it).
    std::function<void(std::chrono::nanoseconds)> on_cycle_time;
    std::optional<QueueFileImage> image;
};

struct OpenedQueue {
    ScoreQueue queue;
    QueueLoadReport report;
};

struct LoadedQueue {
    QueueLoadReport report;
    std::vector<PendingScore> scores;
    std::string bytes;  // as read; empty for a missing file
};

// Opens the queue at start-up: creates the folder, reads the file under its lock and,
// when it was damaged, writes back what could be read. A missing file stays missing.
[[nodiscard]] vg::Result<OpenedQueue> open_score_queue(
    const std::filesystem::path& path, vg::WallClock clock = vg::system_wall_clock());
// The lock on path + ".lock"; none (after a log line) when it cannot be taken.
[[nodiscard]] std::optional<vg_core::StoreLock> lock_queue_file(const ScoreQueue& queue);
// Reads the file; does not change the queue.
[[nodiscard]] vg::Result<LoadedQueue> load_queue_file(const ScoreQueue& queue);
// Replaces the file with the list, through a flushed temporary file and a rename.
[[nodiscard]] vg::Status write_queue_file(const ScoreQueue& queue,
                                          const std::vector<PendingScore>& scores);
// load_queue_file for a change cycle: when the file holds exactly the bytes of the
// queue's image, the image's scores without parsing. The image is used up either way;
// the cycle's write makes the next one.
[[nodiscard]] vg::Result<LoadedQueue> reload_queue_file(ScoreQueue& queue);
// write_queue_file that, once the file is written, keeps the bytes and the list as the
// queue's image.
[[nodiscard]] vg::Status write_queue_file_remembered(ScoreQueue& queue,
                                                     const std::vector<PendingScore>& scores);

// What the bytes of a queue file hold, before anything is copied aside: `damaged` when
// the file is not one valid queue::File (its entries then come from the lenient
// reading). The report's `backed_up` is left to the caller.
struct ParsedQueueFile {
    QueueLoadReport report;
    std::vector<PendingScore> scores;
    bool damaged = false;
};
[[nodiscard]] ParsedQueueFile parse_queue_file(std::string_view bytes);

// The file's exact bytes for a list: compact, keys in record order, no final newline.
[[nodiscard]] vg::Result<std::string> render_queue_file(const std::vector<PendingScore>& scores);

}  // namespace vg_family::queue
