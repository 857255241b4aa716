/*
 * Reads and writes the JSON file behind a score queue. Bytes go through a strict reader first and
 * a lenient one when that refuses them; damaged bytes are copied aside before any scores are
 * handed back. The queue also carries an image, the last known bytes with their scores, so that
 * reloading an unchanged file needs no parsing. Opening tries to take the file lock itself, while
 * the load, reload and write functions take none and leave that to their caller.
 */
#include "vg_family/queue/file.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "vg_core/json/read.hpp"
#include "vg_family/log.hpp"

namespace vg_family::queue {

namespace fs = std::filesystem;
namespace json = vg_core::json;

namespace {

// Deep enough for any detail a game hands over; deeper files count as damaged.
constexpr std::size_t QUEUE_MAX_DEPTH = json::GAMES_MAX_DEPTH;

// The parser accepts a name given twice, so the strict reader finds repeats by this walk. For
// {"a":[{"b":1,"b":2}]} the outer object has none, but the walk through the array reaches the
// inner object and gives true.
bool has_repeated_names(const json::Value& value) {
    if (const json::Object* object = value.if_object()) {
        if (!object->repeated().empty()) return true;
        for (const auto& [name, member] : *object) {
            if (has_repeated_names(member)) return true;
        }
    } else if (const json::Array* array = value.if_array()) {
        for (const json::Value& item : *array) {
            if (has_repeated_names(item)) return true;
        }
    }
    return false;
}

// The version of a file from a newer program, read from the generic value.
std::optional<uint64_t> newer_version(const json::Value& value) {
    const json::Object* file = value.if_object();
    const json::Value* version = file ? file->find("version") : nullptr;
    const auto number = version ? version->as_u64() : std::nullopt;
    if (number && *number > QUEUE_FILE_VERSION) return number;
    return std::nullopt;
}

// The whole file as one queue::File, or nothing when any part of it is not right
// (a name given twice anywhere included).
std::optional<std::vector<PendingScore>> read_strict(const json::Value& value) {
    const json::Object* file = value.if_object();
    if (!file || has_repeated_names(value)) return std::nullopt;
    const json::Value* version = file->find("version");
    const json::Value* scores = file->find("scores");
    if (!version || !version->as_u64() || !scores || !scores->is_array()) return std::nullopt;
    std::vector<PendingScore> out;
    for (const json::Value& entry : scores->array()) {
        auto score = pending_score_from_json(entry);
        if (!score) return std::nullopt;
        out.push_back(std::move(*score));
    }
    return out;
}

// Whatever entries can still be read, and how many could not. A repeated name keeps
// its last value.
std::vector<PendingScore> read_lenient(const json::Value& value, uint64_t& skipped) {
    std::vector<PendingScore> out;
    // A bare array at the top is taken as the list of entries itself; an object must hold the list
    // under "scores".
    const json::Array* entries = value.if_array();
    if (const json::Object* file = value.if_object()) {
        const json::Value* scores = file->find("scores");
        entries = scores ? scores->if_array() : nullptr;
    }
    if (!entries) return out;
    for (const json::Value& entry : *entries) {
        auto score = pending_score_from_json(entry);
        if (!score || score->id.empty()) {
            ++skipped;
            continue;
        }
        out.push_back(std::move(*score));
    }
    return out;
}

// With ids a, b, a the third insert reports false and that entry goes, leaving a and b in order.
// The set is captured by reference because the algorithm may copy the predicate, and the copies
// must share it. Dropped duplicates are not added to the skipped count.
void keep_first_of_each_id(std::vector<PendingScore>& scores) {
    std::unordered_set<std::string> seen;
    std::erase_if(scores, [&seen](const PendingScore& s) { return !seen.insert(s.id).second; });
}

}  // namespace

vg::Result<std::string> render_queue_file(const std::vector<PendingScore>& scores) {
    std::string out = fmt::format("{{\"version\":{},\"scores\":[", QUEUE_FILE_VERSION);
    for (std::size_t i = 0; i < scores.size(); ++i) {
        if (i > 0) out += ',';
        if (!append_pending_score(out, scores[i])) {
            return vg::error(fmt::format("score {} holds text that is not UTF-8", i));
        }
    }
    out += "]}";
    return out;
}

std::optional<vg_core::StoreLock> lock_queue_file(const ScoreQueue& queue) {
    // Cleared first so that an errno left by an earlier call is not reported as the reason; it is
    // copied below before the formatting can change it.
    errno = 0;
    auto lock = vg_core::lock_store_file(queue.path);
    if (!lock) {
        const int err = errno;
        push_sync_log(fmt::format("score file lock {}: {}",
                                  vg_core::path_with_suffix(queue.path, ".lock").string(),
                                  err ? std::strerror(err) : "the lock could not be taken"));
    }
    return lock;
}

ParsedQueueFile parse_queue_file(std::string_view bytes) {
    // One generic reading serves the newer-version test, the strict reading and the
    // lenient one: the file is read on every change, so it is parsed only once.
    auto parsed = json::parse(bytes, {QUEUE_MAX_DEPTH, json::Repeats::LastWins});
    const json::Value generic = parsed ? std::move(*parsed) : json::Value();
    ParsedQueueFile out;
    // Tested before either reader, because a newer layout may fail the strict one and would then
    // be taken as damaged. The early return leaves scores empty and damaged unset.
    if (const auto newer = newer_version(generic)) {
        out.report.newer = newer;
        return out;
    }
    if (auto strict = parsed ? read_strict(generic) : std::nullopt) {
        out.scores = std::move(*strict);
    } else {
        // Also reached when the only trouble was a repeated name, so damaged can be set with
        // nothing skipped.
        out.scores = read_lenient(generic, out.report.skipped);
        out.damaged = true;
    }
    keep_first_of_each_id(out.scores);
    return out;
}

namespace {

vg::Result<LoadedQueue> loaded_from_bytes(const ScoreQueue& queue, std::string bytes) {
    ParsedQueueFile parsed = parse_queue_file(bytes);
    if (parsed.damaged) {
        // Set the bytes aside before anything can replace them.
        auto copy = vg_core::keep_bad_copy(queue.path, bytes, queue.clock);
        // Without the copy the load fails, so open_score_queue never reaches its rewrite of the
        // damaged file.
        if (!copy) return vg::error(copy.error());
        parsed.report.backed_up = true;
    }
    return LoadedQueue{parsed.report, std::move(parsed.scores), std::move(bytes)};
}

}  // namespace

vg::Result<LoadedQueue> load_queue_file(const ScoreQueue& queue) {
    auto read = vg_core::read_whole_file(queue.path);
    if (!read) return vg::error(read.error());
    if (!read->has_value()) return LoadedQueue{};
    return loaded_from_bytes(queue, std::move(**read));
}

vg::Result<LoadedQueue> reload_queue_file(ScoreQueue& queue) {
    // Taken out of the queue at once, so every return below leaves it without an image; a caller
    // that wants the shortcut next time must set a new one.
    std::optional<QueueFileImage> image = std::exchange(queue.image, std::nullopt);
    auto read = vg_core::read_whole_file(queue.path);
    if (!read) return vg::error(read.error());
    if (!read->has_value()) return LoadedQueue{};
    if (image && **read == image->bytes) {
        return LoadedQueue{{}, std::move(image->scores), std::move(**read)};
    }
    return loaded_from_bytes(queue, std::move(**read));
}

// Leaves queue.image alone. Reload compares the whole contents, so if this write changes the
// bytes, the old image no longer matches and the file is parsed again.
vg::Status write_queue_file(const ScoreQueue& queue, const std::vector<PendingScore>& scores) {
    auto bytes = render_queue_file(scores);
    if (!bytes) return vg::error(bytes.error());
    return vg_core::write_atomic(queue.path, *bytes);
}

vg::Status write_queue_file_remembered(ScoreQueue& queue, const std::vector<PendingScore>& scores) {
    // Dropped before the write, so that a failure leaves no image behind. The scores passed in
    // must not be the image's own list, because this line destroys it.
    queue.image.reset();
    auto bytes = render_queue_file(scores);
    if (!bytes) return vg::error(bytes.error());
    if (vg::Status written = vg_core::write_atomic(queue.path, *bytes); !written) return written;
    queue.image = QueueFileImage{std::move(*bytes), scores};
    return vg::success();
}

vg::Result<OpenedQueue> open_score_queue(const fs::path& path, vg::WallClock clock) {
    if (path.has_parent_path()) {
        // The directory has to exist before the lock is tried, since the lock file sits beside the
        // queue file.
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        if (ec) return vg::error(fmt::format("{}: {}", path.parent_path().string(), ec.message()));
    }
    OpenedQueue opened;
    opened.queue.path = path;
    opened.queue.clock = std::move(clock);
    // Once taken, the lock lasts to the end of the function, so it covers the load, the damaged
    // copy and the rewrite.
    const auto lock = lock_queue_file(opened.queue);
    auto loaded = reload_queue_file(opened.queue);
    if (!loaded) return vg::error(loaded.error());
    opened.queue.scores = std::move(loaded->scores);
    opened.report = loaded->report;
    // Replaces the damaged file with the rescued scores, so the next opening need not rescue them
    // again. A newer file takes neither branch: it stays as it is and gets no image.
    if (opened.report.backed_up && !opened.report.newer) {
        if (auto written = write_queue_file_remembered(opened.queue, opened.queue.scores);
            !written) {
            return vg::error(written.error());
        }
    } else if (!opened.report.newer && !loaded->bytes.empty()) {
        opened.queue.image = QueueFileImage{std::move(loaded->bytes), opened.queue.scores};
    }
    return opened;
}

}  // namespace vg_family::queue
