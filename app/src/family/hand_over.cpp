/*
 * Hands a finished game's score to the family sync and turns the result into text, one wording for
 * the player and another for the log. With a connected handle the sync queues the score and
 * reports its status. Without one a NotSaved status is made here, so callers visit the same
 * ScoreSaveStatus either way. The same connection check decides whether a person's key or the
 * guest key is returned for the current player. The overloads that take a MaybeRes turn an absent
 * resource into a null pointer and forward to the pointer versions.
 */
#include "vorrel_games/family/hand_over.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "engine/app/log.hpp"
#include "vg_core/store/load_report.hpp"

namespace vorrel_games::family {

namespace {

// Inherits the call operators of several lambdas, so one object can go to std::visit and overload
// resolution picks the lambda for the held alternative. An alternative that none of the lambdas
// accepts stops the build, so a new status can't go without its text.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// A handle can exist while its sync is null, so both are tested before a call goes through sync.
bool connected(const FamilyHandle* handle) {
    return handle != nullptr && handle->sync != nullptr;
}

// A negative reading is raised to 0 before the comparison. A reading equal to
// EARLIEST_PLAYED_AT_MS is kept, and an earlier one gives nullopt, so the score is queued without
// a time.
std::optional<int64_t> played_at_now(const vg::WallClock& clock) {
    const int64_t now = std::max<int64_t>(clock(), 0);
    if (now < EARLIEST_PLAYED_AT_MS) return std::nullopt;
    return now;
}

}  // namespace

Detail score_detail_map(std::vector<vg_core::json::Member> pairs) {
    Detail detail;
    // The vector came in by value, so keys and values can be moved out of it. They are set in the
    // order given.
    for (vg_core::json::Member& pair : pairs)
        detail.set(std::move(pair.first), std::move(pair.second));
    return detail;
}

ScoreSaveStatus record_finished_score(const FamilyHandle* handle, const std::string& game,
                                      uint32_t score, Detail detail) {
    ScoreSaveStatus status;
    if (connected(handle)) {
        // The score is queued before SendNow goes out, so the send is asked for once there is
        // something to send. The detail is moved from here and must not be read afterwards.
        status =
            handle->sync->queue_score(game, score, std::move(detail), played_at_now(handle->clock));
        (void)handle->sync->send_command(vg_family::sync::SendNow{});
    } else {
        // No queue gave this score an id, so a fresh one is made. The missing name makes
        // score_notice_text choose the wording for whoever signs in.
        status = NotSaved{vg_family::sync::new_score_id(), std::nullopt,
                          std::string(NO_FAMILY_CONNECTION)};
    }
    // Straight to the program's log: the family log would prefix it a second time.
    engine::log::info(LOG_TARGET, "family: {} score {}: {}", game, score,
                      score_save_status_debug(status));
    return status;
}

ScoreSaveStatus record_finished_score(const engine::MaybeRes<FamilyHandle>& handle,
                                      const std::string& game, uint32_t score, Detail detail) {
    return record_finished_score(handle ? &handle.get() : nullptr, game, score, std::move(detail));
}

std::string score_notice_text(const ScoreSaveStatus& status) {
    return std::visit(
        Overloaded{
            [](const Queued& q) {
                return fmt::format("Your score goes to the family board as {}.", q.name);
            },
            [](const KeptOnDevice&) {
                return std::string(
                    "Nobody's signed in, so this score is kept on this device. It goes to the "
                    "family board once someone signs in and adds it.");
            },
            [](const NotSaved& n) {
                if (!n.name) {
                    return std::string(
                        "This device couldn't save the score. It's kept only while the app "
                        "stays open, for whoever signs in.");
                }
                return fmt::format(
                    "This device couldn't save the score, but it still goes to the family "
                    "board as {} if the app stays open a moment.",
                    *n.name);
            },
        },
        status);
}

vg_core::PlayerKey signed_in_person_id(const FamilyHandle* handle) {
    if (!connected(handle)) return vg_core::PlayerKey::guest();
    // The test and the id both use this one snapshot, so a sign-out on another thread between them
    // can't empty signed_in before it is read.
    const vg_family::sync::FamilyStatus snapshot = handle->sync->family_status();
    if (!snapshot.signed_in) return vg_core::PlayerKey::guest();
    return vg_core::PlayerKey::of_person(snapshot.signed_in->person_id);
}

vg_core::PlayerKey signed_in_person_id(const engine::MaybeRes<FamilyHandle>& handle) {
    return signed_in_person_id(handle ? &handle.get() : nullptr);
}

// Doubled braces are fmt's escape for a single printed brace. A missing name prints as None and a
// present one as Some(...), so the log keeps the two apart.
std::string score_save_status_debug(const ScoreSaveStatus& status) {
    using vg_core::quoted_debug;
    return std::visit(Overloaded{
                          [](const Queued& q) {
                              return fmt::format("Queued {{ id: {}, name: {} }}",
                                                 quoted_debug(q.id), quoted_debug(q.name));
                          },
                          [](const KeptOnDevice& k) {
                              return fmt::format("KeptOnDevice {{ id: {} }}", quoted_debug(k.id));
                          },
                          [](const NotSaved& n) {
                              const std::string name =
                                  n.name ? fmt::format("Some({})", quoted_debug(*n.name)) : "None";
                              return fmt::format("NotSaved {{ id: {}, name: {}, why: {} }}",
                                                 quoted_debug(n.id), name, quoted_debug(n.why));
                          },
                      },
                      status);
}

}  // namespace vorrel_games::family
