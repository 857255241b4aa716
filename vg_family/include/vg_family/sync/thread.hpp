// The sync thread "family-sync": signs in and out against the family server and sends
// the signed-in person's pending scores, backing off after failures. The application
// reaches it only through the family handle.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "vg_base/clock.hpp"
#include "vg_family/account.hpp"
#include "vg_family/hub/hub.hpp"
#include "vg_family/sync/state.hpp"

namespace vg_family::sync {

struct SignIn {
    std::string name;
    std::string pin;
};
struct SignOut {};
struct SendNow {};
using Command = std::variant<SignIn, SignOut, SendNow>;

// The longest the thread waits for a command between two send steps.
inline constexpr int64_t IDLE_WAIT_MS = 60'000;
inline constexpr int64_t FIRST_RETRY_MS = 5'000;
inline constexpr int64_t LONGEST_RETRY_MS = 600'000;

using Wake = std::function<void()>;

// Called by the thread with the wait it is about to make, once per cycle; tests use it
// to follow the loop without sleeping.
using CycleObserver = std::function<void(int64_t wait_ms)>;

// What the thread owns. Built on the main thread before the thread exists.
struct SyncWorker {
    hub::Hub hub;
    AccountStore store;
    std::shared_ptr<SharedState> shared;
    vg::WallClock clock = vg::system_wall_clock();
    CycleObserver on_cycle;
};

// Loads the stored sign-in and builds the shared state around the queue.
[[nodiscard]] SyncWorker prepare_sync_state(hub::Hub hub, AccountStore store,
                                            queue::ScoreQueue queue);

// The delay after a failure, given the failures in a row before it.
[[nodiscard]] int64_t retry_delay_ms(uint32_t failures_before);

// Text from the server, with control characters escaped, fit for one log line.
[[nodiscard]] std::string log_safe(std::string_view text);

}  // namespace vg_family::sync
