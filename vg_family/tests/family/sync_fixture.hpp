// A running sync thread against the real test server, with a pinned wall clock and a
// cycle counter, so tests follow the loop by its cycles instead of by time.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "queue_fixtures.hpp"
#include "test_server.hpp"
#include "vg_base/thread_name.hpp"
#include "vg_family/hub/protocol.hpp"
#include "vg_family/log.hpp"
#include "vg_family/queue/changes.hpp"
#include "vg_family/sync/handle.hpp"

namespace vg_family::testing {

// Written on the sync thread and read by the test, with lock held on both sides. The callbacks
// share ownership, so it stays alive as long as either side needs it.
struct CycleLog {
    std::mutex lock;
    std::condition_variable changed;
    // The wait in milliseconds chosen at the end of each cycle; its length is the number of cycles
    // finished.
    std::vector<int64_t> waits;
    std::string thread_name;
    // Counted apart from the cycles, so tests can check how often the user interface would be
    // woken.
    int wakes = 0;
};

// Prepare first, then start: stored sign-ins, waiting scores, hub_options, on_wake and changes to
// store or queue count if made before start(), which hands them to the worker. After that, tests
// go through handle.
class SyncFixture {
public:
    explicit SyncFixture(std::vector<std::string> server_args = default_people())
        : server(std::move(server_args)),
          data_dir(vg::testing::test_root() / "data"),
          store(open_account_store(data_dir, test_sealer())) {
        // Opened here and not in start(), so that tests can add scores to the queue beforehand.
        auto opened = queue::open_score_queue(data_dir / "scores.json");
        VG_ASSERT(opened.ok(), "queue open");
        queue = std::move(opened->queue);
    }
    // Ends the sync thread while the other members still exist; the worker's clock reads now_ms
    // through this object.
    ~SyncFixture() { handle.reset(); }

    // Signs in at the server and stores the account, as an earlier run would have.
    Account stored_sign_in(const std::string& name = "Ada", const std::string& pin = "1234") {
        // A separate client makes a real request, so the server's request list begins with this
        // sign-in and tests must count it.
        hub::Hub hub(server.base_address(), trusting_test_root());
        auto result = hub::post_session(hub, name, pin);
        VG_ASSERT(std::holds_alternative<Account>(result), "sign-in failed");
        const Account account = std::get<Account>(result);
        VG_ASSERT(save_account(store, account).ok(), "save failed");
        return account;
    }
    void add_waiting(const queue::PendingScore& s) {
        // Valid before start() only, because start() moves the queue into the worker.
        VG_ASSERT(queue::queue_add_locked(queue, s).written.ok(), "add");
    }

    void start() {
        sync::SyncWorker worker = sync::prepare_sync_state(
            hub::Hub(server.base_address(), hub_options), store, std::move(queue));
        // Time moves for the worker only when a test changes now_ms.
        worker.clock = [this] { return now_ms.load(); };
        auto cycles_ptr = cycles;
        worker.on_cycle = [cycles_ptr](int64_t wait) {
            const std::lock_guard guard(cycles_ptr->lock);
            cycles_ptr->waits.push_back(wait);
            cycles_ptr->thread_name = vg::current_thread_name();
            cycles_ptr->changed.notify_all();
        };
        // Copied now, so setting on_wake after start() has no effect.
        auto extra = on_wake;
        handle = sync::start_sync_thread(std::move(worker), [cycles_ptr, extra] {
            {
                // The lock is released before the extra callback runs, which may then panic or
                // look at the log itself.
                const std::lock_guard guard(cycles_ptr->lock);
                ++cycles_ptr->wakes;
            }
            if (extra) extra();
        });
    }

    // Blocks until the thread has finished `n` cycles in all; the waits so far.
    std::vector<int64_t> wait_for_cycles(std::size_t n) {
        // Counts from the start of the thread, not from this call: with three cycles done, asking
        // for 3 returns at once. After 30 seconds it records a failure and still returns the waits
        // so far.
        std::unique_lock guard(cycles->lock);
        const bool reached = cycles->changed.wait_for(guard, std::chrono::seconds(30),
                                                      [&] { return cycles->waits.size() >= n; });
        EXPECT_TRUE(reached) << "the sync thread did not finish cycle " << n;
        return cycles->waits;
    }
    // Sends a command and waits for the cycle that follows it.
    std::vector<int64_t> command_and_wait(sync::Command command) {
        // Read before sending; read afterwards, it could include the very cycle that the command
        // set off, and the wait would be for one too many.
        const std::size_t done = cycle_count();
        EXPECT_TRUE(handle->send_command(std::move(command)));
        return wait_for_cycles(done + 1);
    }
    std::size_t cycle_count() {
        const std::lock_guard guard(cycles->lock);
        return cycles->waits.size();
    }
    int wakes() {
        const std::lock_guard guard(cycles->lock);
        return cycles->wakes;
    }
    // Taking the log empties it, so taken lines are kept in lines. Tests can then ask for several
    // prefixes in turn, and each answer covers the whole run so far.
    std::vector<std::string> logged_with(std::string_view prefix) {
        for (auto& line : take_sync_log()) lines.push_back(std::move(line));
        std::vector<std::string> found;
        for (const auto& line : lines) {
            if (line.rfind(prefix, 0) == 0) found.push_back(line);
        }
        return found;
    }
    // Asks the server itself, so it counts what arrived and not what the client believes it sent.
    int score_requests() { return server.stats()["scoreRequests"].get<int>(); }

    FamilyServer server;
    std::filesystem::path data_dir;
    AccountStore store;
    queue::ScoreQueue queue;
    // Atomic because the test changes it while the sync thread reads it.
    std::atomic<int64_t> now_ms{1'700'000'000'000};
    std::shared_ptr<CycleLog> cycles = std::make_shared<CycleLog>();
    hub::HubOptions hub_options = trusting_test_root();
    std::function<void()> on_wake;  // called after counting each wake
    std::unique_ptr<sync::FamilyHandle> handle;
    std::vector<std::string> lines;
};

}  // namespace vg_family::testing
