/*
 * Starts the sync thread and gives the application the handle through which it talks to that
 * thread. Sign-in and sign-out travel as commands through the channel, while scores and status are
 * read and changed directly in the shared state under its lock. Methods that change that state
 * build a status first and publish after the change in the same hold, so the generation moves only
 * when something visible did. Destruction follows a fixed order: forbid wakes, cancel, close the
 * channel, join.
 */
#include "vg_family/sync/handle.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "channel.hpp"
#include "thread_link.hpp"
#include "vg_base/panic.hpp"
#include "vg_base/thread_name.hpp"
#include "vg_family/log.hpp"
#include "vg_family/queue/changes.hpp"

namespace vg_family::sync {

namespace {

// The thread owns its worker and shares the channel and link, so neither can vanish beneath it.
// Exceptions of both caught kinds end here, because one that left a std::thread function would
// terminate the process.
void sync_thread_main(SyncWorker worker, std::shared_ptr<CommandChannel> channel, Wake wake,
                      std::shared_ptr<ThreadLink> link) {
    vg::set_thread_name("family-sync");
    try {
        run_sync_loop(worker, *channel, wake, *link);
    } catch (const vg::Panic&) {
        // Already reported through the fatal hook; the handle sees the thread as ended.
    } catch (const std::exception& e) {
        vg::run_fatal_hook({"(unknown)", 0, vg::current_thread_name(), e.what()});
    }
    // Closing comes before the finished flag: whoever sees finished as true can rely on send
    // already returning false.
    channel->close_receiver();
    link->finished.store(true);
}

std::string time_debug(const std::optional<int64_t>& at) {
    return at ? fmt::format("Some({})", *at) : std::string("None");
}

}  // namespace

std::unique_ptr<FamilyHandle> start_sync_thread(SyncWorker worker, Wake wake) {
    // Copied out before the worker is moved into the thread, because the handle needs the same
    // state.
    auto shared = worker.shared;
    auto channel = std::make_shared<CommandChannel>();
    auto link = std::make_shared<ThreadLink>();
    // The hub gets the flag before the thread starts, so even the first exchange can be cancelled.
    worker.hub.set_cancel_flag(link->cancel);
    std::thread thread;
    try {
        thread = std::thread(sync_thread_main, std::move(worker), channel, std::move(wake), link);
    } catch (const std::system_error& e) {
        VG_PANIC("start the family sync thread: {}", e.what());
    }
    return std::make_unique<FamilyHandle>(std::move(shared), std::move(channel), std::move(link),
                                          std::move(thread));
}

FamilyHandle::FamilyHandle(std::shared_ptr<SharedState> shared,
                           std::shared_ptr<CommandChannel> channel,
                           std::shared_ptr<ThreadLink> link, std::thread thread)
    : shared_(std::move(shared)),
      channel_(std::move(channel)),
      link_(std::move(link)),
      thread_(std::move(thread)) {}

// Blocks until the thread has ended. Taking wake_lock also waits for a wake call in progress, so
// the wake callback must not destroy the handle: it would wait on a lock its own thread holds.
FamilyHandle::~FamilyHandle() {
    {
        // After this the thread never calls into an application that is going away.
        const std::lock_guard guard(link_->wake_lock);
        link_->wake_allowed = false;
    }
    // Set before the join, so that a running exchange gives up instead of holding up the
    // destructor.
    link_->cancel->store(true);
    // Ends the thread's wait at once. Commands still queued are received before the channel
    // reports Closed.
    channel_->close_sender();
    if (thread_.joinable()) thread_.join();
}

bool FamilyHandle::send_command(Command command) {
    bool sent = false;
    {
        const std::lock_guard guard(sender_lock_);
        sent = channel_->send(std::move(command));
    }
    if (!sent) push_sync_log("family sync thread is gone");
    return sent;
}

// Busy is set before the command is sent. The other way round, a fast thread could finish the
// sign-in and clear busy first, and this would then set it again for good.
void FamilyHandle::sign_in(const std::string& name, const std::string& pin) {
    {
        const std::lock_guard guard(shared_->lock);
        SyncShared& s = shared_->data;
        const FamilyStatus before = build_status(s);
        s.busy = true;
        s.sign_in_message.reset();
        publish_status(s, before);
    }
    if (!send_command(SignIn{name, pin})) mark_sync_thread_gone();
}

// On success nothing changes here; the thread updates the state once the account is forgotten.
// Only a failed send leaves a message at once.
void FamilyHandle::sign_out() {
    if (send_command(SignOut{})) return;
    const std::lock_guard guard(shared_->lock);
    SyncShared& s = shared_->data;
    const FamilyStatus before = build_status(s);
    s.sign_out_message = std::string(SIGNING_IN_STOPPED);
    publish_status(s, before);
}

// Does nothing unless a sign-in is under way, so repeated calls neither replace a message nor move
// the generation.
void FamilyHandle::mark_sync_thread_gone() {
    const std::lock_guard guard(shared_->lock);
    SyncShared& s = shared_->data;
    if (!s.busy) return;
    const FamilyStatus before = build_status(s);
    s.busy = false;
    s.sign_in_message = std::string(SIGNING_IN_STOPPED);
    publish_status(s, before);
}

bool FamilyHandle::sync_thread_finished() const {
    return link_->finished.load();
}

FamilyStatus FamilyHandle::family_status() {
    const std::lock_guard guard(shared_->lock);
    return build_status(shared_->data);
}

// Adds the score to the queue in memory and on file and tells how it went. No command is sent: the
// sync thread finds the score at its next cycle. A failed write is reported as NotSaved whether or
// not someone is signed in, though the score is still kept in memory.
ScoreSaveStatus FamilyHandle::queue_score(const std::string& game, uint32_t score,
                                          queue::Detail detail, std::optional<int64_t> played_at) {
    const std::lock_guard guard(shared_->lock);
    SyncShared& s = shared_->data;
    // Person 0 marks a score as unclaimed; it can be claimed later by whoever signs in.
    const int64_t person = s.account ? s.account->person_id : 0;
    const std::optional<std::string> name =
        s.account ? std::optional(s.account->name) : std::nullopt;
    const FamilyStatus before = build_status(s);
    const std::string id = new_score_id();
    queue::PendingScore pending;
    pending.id = id;
    pending.person_id = person;
    pending.game = game;
    pending.score = score;
    pending.detail = std::move(detail);
    pending.played_at = played_at;
    queue::AddOutcome added = queue::queue_add_locked(s.queue, std::move(pending));
    publish_status(s, before);
    // The add may push out older scores to make room, and the log is the only trace of them left
    // here.
    for (const queue::PendingScore& d : added.dropped) {
        push_sync_log(
            fmt::format("queue full: dropped the oldest score of person {} ({} {} from {}, id {})",
                        d.person_id, log_safe(d.game), d.score, time_debug(d.played_at), d.id));
    }
    if (!added.written) {
        push_sync_log(fmt::format("{} score {} ({}) couldn't be written ({}); kept in memory",
                                  log_safe(game), score, id, added.written.error()));
        return NotSaved{id, name, added.written.error()};
    }
    if (name) {
        push_sync_log(fmt::format("{} score {} queued as {}", log_safe(game), score, id));
        return Queued{id, *name};
    }
    push_sync_log(fmt::format("{} score {} kept on the device as {}: nobody signed in",
                              log_safe(game), score, id));
    return KeptOnDevice{id};
}

// Returns the number of scores added, or a text when person_id is no longer the one signed in,
// which can happen between showing the question and the answer.
std::variant<uint64_t, std::string> FamilyHandle::claim_unclaimed_scores(int64_t person_id) {
    const std::lock_guard guard(shared_->lock);
    SyncShared& s = shared_->data;
    if (!s.account || s.account->person_id != person_id) return std::string(SOMEONE_ELSE);
    const FamilyStatus before = build_status(s);
    const queue::ClaimOutcome claimed = queue::queue_claim_locked(s.queue, person_id);
    const uint64_t n = claimed.ids.size();
    push_sync_log(fmt::format("{} (id {}) added {} unclaimed score(s): {}",
                              log_safe(s.account->name), person_id, n,
                              fmt::join(claimed.ids, ", ")));
    // A failed write doesn't undo the claim: the count and the message below still stand.
    if (!claimed.written) {
        push_sync_log(fmt::format("queue write after adding scores: {}; kept in memory",
                                  claimed.written.error()));
    }
    // With nothing claimed, an earlier message stays. One score for Ann gives "Added 1 score to
    // Ann's.", three give "Added 3 scores to Ann's."
    if (n >= 1)
        s.claim_message =
            fmt::format("Added {} {} to {}'s.", n, n == 1 ? "score" : "scores", s.account->name);
    publish_status(s, before);
    return n;
}

// Unlike claiming, this doesn't check that person_id is the one signed in.
void FamilyHandle::disown_unclaimed_scores(int64_t person_id) {
    const std::lock_guard guard(shared_->lock);
    SyncShared& s = shared_->data;
    const FamilyStatus before = build_status(s);
    const queue::NotMineOutcome marked = queue::queue_not_mine_locked(s.queue, person_id);
    push_sync_log(
        fmt::format("person {} said {} unclaimed score(s) aren't theirs", person_id, marked.count));
    if (!marked.written) {
        push_sync_log(fmt::format("queue write after \"Not mine\": {}; kept in memory",
                                  marked.written.error()));
    }
    publish_status(s, before);
}

}  // namespace vg_family::sync
