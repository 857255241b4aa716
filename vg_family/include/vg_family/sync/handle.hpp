// The family handle: what the application holds of the sync after start-up. Signing
// in and out go to the sync thread; queueing, claiming and refusing change the queue
// at once. Nothing here waits for the network.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "vg_family/queue/score.hpp"
#include "vg_family/sync/state.hpp"
#include "vg_family/sync/thread.hpp"

namespace vg_family::sync {

class CommandChannel;
struct ThreadLink;

// Where a finished score went.
struct Queued {
    std::string id;
    std::string name;
    friend bool operator==(const Queued&, const Queued&) = default;
};
struct KeptOnDevice {
    std::string id;
    friend bool operator==(const KeptOnDevice&, const KeptOnDevice&) = default;
};
struct NotSaved {
    std::string id;
    std::optional<std::string> name;
    std::string why;
    friend bool operator==(const NotSaved&, const NotSaved&) = default;
};
using ScoreSaveStatus = std::variant<Queued, KeptOnDevice, NotSaved>;

inline constexpr std::string_view SIGNING_IN_STOPPED =
    "Signing in stopped working. Close the app and open it again to try again.";
inline constexpr std::string_view SOMEONE_ELSE = "Someone else is signed in now.";

// Owns the sync thread. Dropping it closes the command channel, makes a running
// exchange give up, stops the thread from waking the application and joins it.
class FamilyHandle {
public:
    FamilyHandle(std::shared_ptr<SharedState> shared, std::shared_ptr<CommandChannel> channel,
                 std::shared_ptr<ThreadLink> link, std::thread thread);
    ~FamilyHandle();
    FamilyHandle(const FamilyHandle&) = delete;
    FamilyHandle& operator=(const FamilyHandle&) = delete;

    // True when the command reached the thread's channel.
    bool send_command(Command command);
    void sign_in(const std::string& name, const std::string& pin);
    void sign_out();
    void mark_sync_thread_gone();
    [[nodiscard]] bool sync_thread_finished() const;
    [[nodiscard]] FamilyStatus family_status();
    [[nodiscard]] ScoreSaveStatus queue_score(const std::string& game, uint32_t score,
                                              queue::Detail detail,
                                              std::optional<int64_t> played_at);
    // The number of scores claimed, or why the claim was refused.
    [[nodiscard]] std::variant<uint64_t, std::string> claim_unclaimed_scores(int64_t person_id);
    void disown_unclaimed_scores(int64_t person_id);

    // The shared state, for the application's wiring and for tests.
    [[nodiscard]] SharedState& shared() { return *shared_; }

private:
    std::shared_ptr<SharedState> shared_;
    std::shared_ptr<CommandChannel> channel_;
    std::shared_ptr<ThreadLink> link_;
    std::mutex sender_lock_;
    std::thread thread_;
};

// Starts the thread "family-sync" with the worker; `wake` is called (from the thread)
// whenever the snapshot changed.
[[nodiscard]] std::unique_ptr<FamilyHandle> start_sync_thread(SyncWorker worker, Wake wake);

// 32 lowercase hexadecimal digits, different for every call in every process.
[[nodiscard]] std::string new_score_id();

}  // namespace vg_family::sync
