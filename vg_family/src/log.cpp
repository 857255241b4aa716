/*
 * Collects sync log lines in one process-wide list that drops its oldest lines beyond
 * SYNC_LOG_CAPACITY and is emptied by whoever takes it.
 */
#include "vg_family/log.hpp"

#include <deque>
#include <mutex>

namespace vg_family {
namespace {

// Process-wide by design: lines arrive from the queue, the sync thread and the handle.
struct SyncLog {
    std::mutex lock;
    std::deque<std::string> lines;
};

SyncLog& sync_log() {
    static SyncLog log;
    return log;
}

}  // namespace

void push_sync_log(std::string line) {
    SyncLog& log = sync_log();
    const std::lock_guard guard(log.lock);
    log.lines.push_back(std::move(line));
    while (log.lines.size() > SYNC_LOG_CAPACITY) log.lines.pop_front();
}

void push_sync_log(std::string_view line) {
    push_sync_log(std::string(line));
}

std::vector<std::string> take_sync_log() {
    SyncLog& log = sync_log();
    std::deque<std::string> taken;
    {
        const std::lock_guard guard(log.lock);
        // Swapping under the lock takes constant time; the strings are moved into the result after
        // the lock is released, so pushing threads hardly wait.
        taken.swap(log.lines);
    }
    return {std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end())};
}

}  // namespace vg_family
