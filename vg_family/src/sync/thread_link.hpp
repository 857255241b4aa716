// What the sync thread and the family handle share besides the state: whether the
// thread has ended, whether it may still wake the application, and the flag that
// makes a running exchange give up when the handle goes.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "channel.hpp"
#include "vg_family/sync/thread.hpp"

namespace vg_family::sync {

struct ThreadLink {
    std::atomic<bool> finished{false};
    std::mutex wake_lock;
    bool wake_allowed = true;  // under wake_lock; false once the handle is gone
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
};

void run_sync_loop(SyncWorker& worker, CommandChannel& channel, const Wake& wake, ThreadLink& link);

}  // namespace vg_family::sync
