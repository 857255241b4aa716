/*
 * Runs the sync thread's cycle: send the scores that are due, wake the application if the status
 * generation moved, then wait for a command or the next try. Requests to the server are made
 * without the state lock, so the application can queue scores and read the status meanwhile; their
 * outcomes are then applied under the lock. Failed sends set a time before which nothing is sent,
 * and that time also sets how long the loop waits.
 */
#include "vg_family/sync/thread.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "channel.hpp"
#include "thread_link.hpp"
#include "vg_base/utf8.hpp"
#include "vg_family/hub/protocol.hpp"
#include "vg_family/log.hpp"
#include "vg_family/queue/changes.hpp"

namespace vg_family::sync {

namespace {

constexpr std::string_view SIGN_IN_RAN_OUT =
    "Your sign-in ran out. Sign in again to send your scores.";
constexpr std::string_view NOT_KEPT =
    "This device couldn't keep your sign-in, so you're not signed in. Try again.";
constexpr std::string_view NOT_FORGOTTEN =
    "This device couldn't forget the sign-in, so it's still signed in. Try again.";

// A clock before 1970 counts as 0, so times in the state are never negative.
int64_t now_ms(const vg::WallClock& clock) {
    return std::max<int64_t>(clock(), 0);
}

// Trims Unicode white space when the text is valid UTF-8, and only the ASCII kinds otherwise. Text
// of nothing but white space becomes empty.
std::string trim_white_space(const std::string& text) {
    const auto decoded = vg::decode_utf8(text);
    if (!decoded) {
        const auto first = text.find_first_not_of(" \t\r\n\v\f");
        if (first == std::string::npos) return {};
        // For "  Ann " the first kept index is 2 and the last 4, so 3 characters are taken.
        return text.substr(first, text.find_last_not_of(" \t\r\n\v\f") - first + 1);
    }
    auto begin = decoded->begin();
    auto end = decoded->end();
    while (begin != end && vg::is_unicode_space(*begin)) ++begin;
    while (end != begin && vg::is_unicode_space(*(end - 1))) --end;
    std::string out;
    for (auto it = begin; it != end; ++it) vg::append_utf8(out, *it);
    return out;
}

// The lock is held through the call and not just the test; that is what lets the handle's
// destructor wait for a wake already running.
void call_wake(ThreadLink& link, const Wake& wake) {
    const std::lock_guard guard(link.wake_lock);
    if (link.wake_allowed && wake) wake();
}

std::string score_label(const queue::PendingScore& s) {
    return fmt::format("{} {}", log_safe(s.game), s.score);
}

// Scores posted one after another between two holds of the state lock. The first
// batch of a step is one score, so a file that cannot take the removal is found after
// one request; each written removal doubles the next batch up to this.
constexpr std::size_t LARGEST_BATCH = 16;

using PostResult = std::variant<bool, hub::HubError>;

// Acts on the replies to one batch, in order, with the state lock held; only the last
// reply can be anything but an acceptance. The scores the server took or refused for
// good leave the file in one cycle, before the last reply's own change. True when the
// step is to stop.
bool act_on_replies(SyncWorker& worker, SyncShared& s,
                    const std::vector<queue::PendingScore>& batch,
                    const std::vector<PostResult>& results, int64_t now, std::size_t& batch_size) {
    // Ids are gathered and removed together, so a batch costs one change of the file rather than
    // one per score.
    std::vector<std::string> settled;
    std::optional<std::size_t> last_change;  // a reply that changes its score, not removes it
    bool stop = false;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const queue::PendingScore& score = batch[i];
        if (const bool* duplicate = std::get_if<bool>(&results[i])) {
            push_sync_log(fmt::format("sent {} ({}){}", score_label(score), score.id,
                                      *duplicate ? ", the board already had it" : ""));
            settled.push_back(score.id);
            // An acceptance shows the server is reachable, so the next failure starts again from
            // the shortest delay.
            s.failures = 0;
            s.next_try_ms = 0;
            s.status_message.reset();
            continue;
        }
        const hub::HubError& error = std::get<hub::HubError>(results[i]);
        if (const auto* refused = std::get_if<hub::Refused>(&error)) {
            // A score refused for its age is kept and sent again without its time. Once it has
            // none, the same refusal falls to the branch below and drops it, so it can't go round
            // forever.
            if (refused->text.find("too old") != std::string::npos && score.played_at) {
                push_sync_log(fmt::format(
                    "board refused the time of {} ({}): {} {}; sending it without one",
                    score_label(score), score.id, refused->status, log_safe(refused->text)));
                last_change = i;
            } else {
                push_sync_log(fmt::format("board refused {} ({}): {} {}; dropped",
                                          score_label(score), score.id, refused->status,
                                          log_safe(refused->text)));
                settled.push_back(score.id);
            }
        } else if (const auto* signed_out = std::get_if<hub::SignedOut>(&error)) {
            push_sync_log(fmt::format("token refused ({}); signed out, scores kept",
                                      log_safe(signed_out->text)));
            // The account goes from memory even if the store can't forget it. The refused score is
            // in neither settled nor last_change, so it stays queued.
            s.account.reset();
            s.status_message = std::string(SIGN_IN_RAN_OUT);
            if (auto forgot = forget_account(worker.store); !forgot) {
                push_sync_log("sign-out after the refused token: " + forgot.error());
            }
            stop = true;
        } else {
            // Other errors say nothing about the score itself, so it stays in the queue and the
            // step ends.
            last_change = i;
            stop = true;
        }
    }
    if (!settled.empty()) {
        // The server has them: if the file cannot lose them now, stop rather than risk
        // sending scores the file still holds again.
        if (queue::remove_sent_scores(s.queue, settled).ok()) {
            // Batches grow 1, 2, 4, 8, 16 within one step as long as removals are written.
            batch_size = std::min(batch_size * 2, LARGEST_BATCH);
        } else {
            batch_size = 1;
            stop = true;
        }
    }
    if (last_change) {
        // batch holds copies, so this score can still be read after the removal above has changed
        // the queue.
        const queue::PendingScore& score = batch[*last_change];
        const hub::HubError& error = std::get<hub::HubError>(results[*last_change]);
        if (std::holds_alternative<hub::Refused>(error)) {
            if (auto dropped = queue::queue_drop_played_at(s.queue, score.id); !dropped) {
                push_sync_log("queue write: " + dropped.error());
            }
        } else {
            if (auto recorded = queue::queue_record_try_locked(s.queue, score.id, now); !recorded) {
                push_sync_log("queue write: " + recorded.error());
            }
            // The delay is taken from the count before this failure, so the first failure waits
            // the shortest time.
            const int64_t delay = retry_delay_ms(s.failures);
            // Stops at the maximum, as wrapping to 0 would bring back the shortest delay.
            if (s.failures < std::numeric_limits<uint32_t>::max()) ++s.failures;
            s.next_try_ms = now + delay;
            s.status_message = hub::hub_error_text(worker.hub.host_name(), error);
            push_sync_log(fmt::format("couldn't send {}: {}; next try in {} s", score_label(score),
                                      hub::hub_error_log(error), delay / 1000));
        }
    }
    return stop;
}

// Sends the signed-in person's scores until one fails, the token is refused or none
// is left. `now` serves for the whole step. The replies to one batch are acted on in
// the same hold of the state lock that picks the next batch.
void send_pending(SyncWorker& worker, int64_t now) {
    SharedState& shared = *worker.shared;
    std::size_t batch_size = 1;
    std::vector<queue::PendingScore> batch;
    std::vector<PostResult> results;
    for (;;) {
        // The token is copied under the lock, like the scores, so the posts below need nothing
        // from the shared state.
        std::string token;
        {
            const std::lock_guard guard(shared.lock);
            SyncShared& s = shared.data;
            // Empty only on the first pass, because a batch that isn't empty yields at least one
            // reply.
            if (!results.empty()) {
                const FamilyStatus before = build_status(s);
                const bool stop = act_on_replies(worker, s, batch, results, now, batch_size);
                publish_status(s, before);
                if (stop) return;
            }
            batch.clear();
            results.clear();
            // Covers both nobody signed in and a retry that isn't due yet.
            if (!s.account || now < s.next_try_ms) return;
            for (const queue::PendingScore* next :
                 queue::next_scores_of_person(s.queue, s.account->person_id, batch_size)) {
                // The pointers lead into the queue, which the application may change once the lock
                // is released, hence the copies.
                batch.push_back(*next);
            }
            if (batch.empty()) return;
            token = s.account->token;
        }
        for (const queue::PendingScore& score : batch) {
            results.push_back(hub::post_score(worker.hub, token, score));
            // Stops at the first reply that isn't an acceptance. results may then be shorter than
            // batch, with equal indexes still belonging together, and the scores not posted stay
            // queued.
            if (!std::holds_alternative<bool>(results.back())) break;
        }
    }
}

// Signs in with the server first, then keeps the account on the device, and only then shows it in
// the state. A failure at either step leaves whoever was signed in before as they were.
void handle_sign_in(SyncWorker& worker, const std::string& name, const std::string& pin) {
    SharedState& shared = *worker.shared;
    {
        const std::lock_guard guard(shared.lock);
        const FamilyStatus before = build_status(shared.data);
        shared.data.busy = true;
        shared.data.sign_in_message.reset();
        publish_status(shared.data, before);
    }
    // Only the name is trimmed; the pin goes out exactly as given.
    auto result = hub::post_session(worker.hub, trim_white_space(name), pin);
    std::optional<Account> account;
    std::string message, detail;
    if (auto* signed_in = std::get_if<Account>(&result)) {
        // An account that can't be saved counts as a failed sign-in, so nobody seems signed in
        // only to be signed out after a restart.
        if (auto saved = save_account(worker.store, *signed_in); saved) {
            account = std::move(*signed_in);
        } else {
            message = NOT_KEPT;
            detail = "not kept on the device: " + saved.error();
        }
    } else {
        const hub::HubError& error = std::get<hub::HubError>(result);
        message = hub::hub_error_text(worker.hub.host_name(), error);
        detail = hub::hub_error_log(error);
    }

    const std::lock_guard guard(shared.lock);
    SyncShared& s = shared.data;
    const FamilyStatus before = build_status(s);
    // Cleared in the same hold that sets the account or the message, so no reader sees the sign-in
    // ended without its outcome.
    s.busy = false;
    if (!account) {
        push_sync_log("sign-in failed: " + detail);
        s.sign_in_message = message;
    } else {
        // Logged before the move below empties account.
        push_sync_log(
            fmt::format("signed in as {} (id {})", log_safe(account->name), account->person_id));
        s.account = std::move(account);
        s.sign_out_message.reset();
        s.claim_message.reset();
        s.status_message.reset();
        // The delay earned under the earlier sign-in is dropped, so the next cycle sends at once.
        s.failures = 0;
        s.next_try_ms = 0;
    }
    publish_status(s, before);
}

// The store forgets first. If it can't, the account stays in memory too, so the state matches what
// a restart would load. Queued scores aren't touched.
void handle_sign_out(SyncWorker& worker) {
    const vg::Status forgot = forget_account(worker.store);
    const std::lock_guard guard(worker.shared->lock);
    SyncShared& s = worker.shared->data;
    const FamilyStatus before = build_status(s);
    if (!forgot) {
        push_sync_log("sign-out failed: " + forgot.error());
        s.sign_out_message = std::string(NOT_FORGOTTEN);
    } else {
        s.account.reset();
        s.sign_in_message.reset();
        s.sign_out_message.reset();
        s.claim_message.reset();
        s.status_message.reset();
        push_sync_log("signed out");
    }
    publish_status(s, before);
}

}  // namespace

// Doubles with each earlier failure: 0 gives FIRST_RETRY_MS, 1 twice that, 3 eight times, up to
// LONGEST_RETRY_MS.
int64_t retry_delay_ms(uint32_t failures_before) {
    // Without this cap a long run of failures would shift past the width of the number.
    const uint32_t doublings = std::min<uint32_t>(failures_before, 20);
    return std::min<int64_t>(FIRST_RETRY_MS << doublings, LONGEST_RETRY_MS);
}

// Keeps text from outside on one log line by writing control characters as escapes. Other bytes
// pass unchanged, so UTF-8 letters stay readable.
std::string log_safe(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        // The C1 controls U+0080 to U+009F (C2 80 to C2 9F); U+0085 ends a line for
        // many log viewers.
        if (byte == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                out += fmt::format("\\u{{{:x}}}", next);
                ++i;
                continue;
            }
        }
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            out += fmt::format("\\u{{{:x}}}", byte);
        } else {
            out += c;
        }
    }
    return out;
}

// Runs before the state is shared with another thread, so it takes no lock.
SyncWorker prepare_sync_state(hub::Hub hub, AccountStore store, queue::ScoreQueue queue) {
    const AccountLoad loaded = load_account(store);
    if (loaded.error) {
        push_sync_log(fmt::format("sign-in couldn't be read ({}); signed out", *loaded.error));
    } else if (loaded.account) {
        push_sync_log(fmt::format("signed in as {} (id {}), from {}",
                                  log_safe(loaded.account->name), loaded.account->person_id,
                                  describe_account_store(store)));
    }
    auto shared = std::make_shared<SharedState>();
    shared->data.queue = std::move(queue);
    // A sign-in that can't be read counts as signed out; the queue is kept either way.
    shared->data.account = loaded.error ? std::nullopt : loaded.account;
    return SyncWorker{
        std::move(hub), std::move(store), std::move(shared), vg::system_wall_clock(), {}};
}

// Returns only once the sender has closed the channel and no command is left.
void run_sync_loop(SyncWorker& worker, CommandChannel& channel, const Wake& wake,
                   ThreadLink& link) {
    // The generation last told to the application. Several changes between two looks lead to a
    // single wake.
    uint64_t announced = 0;
    for (;;) {
        send_pending(worker, now_ms(worker.clock));
        uint64_t generation = 0;
        {
            const std::lock_guard guard(worker.shared->lock);
            generation = build_status(worker.shared->data).generation;
        }
        if (generation != announced) {
            // Called with the state lock released, because an application that answers by asking
            // for family_status needs that lock.
            call_wake(link, wake);
            announced = generation;
        }
        // Read again, as sending may have taken long.
        const int64_t now = now_ms(worker.clock);
        int64_t wait = IDLE_WAIT_MS;
        {
            const std::lock_guard guard(worker.shared->lock);
            const SyncShared& s = worker.shared->data;
            if (s.account && queue::first_score_of_person(s.queue, s.account->person_id)) {
                // A try due in 2000 ms waits that long, or IDLE_WAIT_MS if that is shorter; one
                // already due waits 0. With no score to send, the idle wait stands.
                wait = std::clamp<int64_t>(s.next_try_ms - now, 0, IDLE_WAIT_MS);
            }
        }
        if (worker.on_cycle) worker.on_cycle(wait);
        Command command;
        switch (channel.receive(std::chrono::milliseconds(wait), command)) {
            case CommandChannel::Wait::TimedOut:
                // Goes back to sending, which is how due retries and newly queued scores are
                // picked up without a command.
                continue;
            case CommandChannel::Wait::Closed:
                return;
            case CommandChannel::Wait::Command:
                break;
        }
        if (auto* sign_in = std::get_if<SignIn>(&command)) {
            handle_sign_in(worker, sign_in->name, sign_in->pin);
        } else if (std::holds_alternative<SignOut>(command)) {
            handle_sign_out(worker);
        } else {
            const std::lock_guard guard(worker.shared->lock);
            // Any other command makes the next try due now. The failure count stays, so if that
            // try fails too, the delay goes on growing.
            worker.shared->data.next_try_ms = 0;
        }
    }
}

}  // namespace vg_family::sync
