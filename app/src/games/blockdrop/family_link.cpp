/*
 * Treats the player as the guest, answers a finished score with a NotSaved status, and turns a
 * save status into the sentence shown to the player.
 */
#include "family_link.hpp"

#include <fmt/format.h>

#include "engine/app/log.hpp"

namespace vorrel_games::games::blockdrop {

vg_core::PlayerKey who_plays() {
    return vg_core::PlayerKey::guest();
}

ScoreSaveStatus hand_over_score(uint32_t score, vg_core::json::Object detail) {
    (void)detail;
    // The nullopt leaves the status without a board name, so notice_text gives its last sentence
    // for it, the one that names nobody.
    vg_family::sync::NotSaved status{vg_family::sync::new_score_id(), std::nullopt,
                                     "no family connection"};
    engine::log::info("vorrel_games", "family: blockdrop score {}: NotSaved", score);
    return status;
}

std::string notice_text(const ScoreSaveStatus& status) {
    if (const auto* q = std::get_if<vg_family::sync::Queued>(&status)) {
        return "Your score goes to the family board as " + q->name + ".";
    }
    if (std::holds_alternative<vg_family::sync::KeptOnDevice>(status)) {
        return "Nobody's signed in, so this score is kept on this device. It goes to the family "
               "board once someone signs in and adds it.";
    }
    // std::get throws when the status holds another alternative, so a new one added to
    // ScoreSaveStatus needs its own branch above this line.
    const auto& n = std::get<vg_family::sync::NotSaved>(status);
    if (n.name) {
        return "This device couldn't save the score, but it still goes to the family board as " +
               *n.name + " if the app stays open a moment.";
    }
    return "This device couldn't save the score. It's kept only while the app stays open, for "
           "whoever signs in.";
}

}  // namespace vorrel_games::games::blockdrop
