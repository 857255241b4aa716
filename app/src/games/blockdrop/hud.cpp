// The heads-up texts, the popups' short life, and asking for frames while anything
// still moves.
#include <fmt/format.h>

#include <unordered_map>

#include "systems.hpp"
#include "vorrel_games/games/blockdrop/looks.hpp"

namespace vorrel_games::games::blockdrop {

namespace {

// Compares through get() first, so the text is written only when it really differs, though the
// caller runs again and again with the same values.
void set_text(engine::Mut<engine::Text>& text, const std::string& value) {
    if (text.get().text != value) text->text = value;
}

}  // namespace

void blockdrop_update_hud(engine::Res<Play> play_res,
                          engine::Single<engine::Text, engine::With<ScoreText>> score,
                          engine::Single<engine::Text, engine::With<BestText>> best,
                          engine::Single<engine::Text, engine::With<ComboText>> combo,
                          engine::Single<engine::Visibility, engine::With<ComboBadge>> badge,
                          engine::Single<engine::Text, engine::With<HintText>> hint,
                          engine::Single<engine::Visibility, engine::With<HintRow>> hint_row) {
    const Play& play = *play_res;
    const BlockdropGame& g = play.game;
    set_text(*score, format_score_grouped(shown_score_value(play.shown_score)));
    // A running game that passes the old best shows its own score here at once: 1200 against a
    // best of 1000 shows 1200 while play.best is still 1000.
    set_text(*best, format_score_grouped(std::max(g.score, play.best)));
    set_text(*combo, fmt::format("Combo x{}", g.combo));
    // Inherited rather than plainly visible, so the badge still disappears along with a hidden
    // parent.
    badge->set_if_neq(g.combo < 2 ? engine::Visibility::Hidden : engine::Visibility::Inherited);
    const std::optional<std::string> text = hint_text(g);
    if (text && play.over == OVER_NONE) {
        set_text(*hint, *text);
        hint_row->set_if_neq(engine::Visibility::Inherited);
    } else {
        hint_row->set_if_neq(engine::Visibility::Hidden);
    }
}

// Takes two passes because the pose belongs to the popup but the colour to its lines of text. The
// first poses each popup and notes its alpha under the entity's bits; the second looks up each
// line's parent there.
void blockdrop_animate_popups(
    engine::Commands commands, engine::Res<engine::Time> time,
    engine::Query<engine::Entity, const Popup, engine::UiTransform> popups,
    engine::Query<const engine::Parent, const Fade, engine::TextColor> lines) {
    if (popups.is_empty()) return;
    const float now = time->elapsed_secs();
    std::unordered_map<uint64_t, float> alphas;
    for (auto [e, popup, transform] : popups) {
        // Goes from 0 to 1 over the popup's life: started at 10 s with a duration of 0.8 s, it
        // stands at 0.5 at 10.4 s.
        const float t = (now - popup->start) / popup->duration;
        if (t >= 1.0f) {
            // No alpha is noted for a finished popup, so the second pass leaves its lines alone.
            commands.entity(e).despawn();
            continue;
        }
        const PopupPose pose = popup_pose(t, popup->big);
        engine::UiTransform next = transform.get();
        next.translation = {0.0f, pose.y};
        next.scale = {pose.scale, pose.scale};
        transform.set_if_neq(next);
        alphas[e.to_bits()] = pose.alpha;
    }
    for (auto [parent, fade, colour] : lines) {
        const auto it = alphas.find(parent->entity.to_bits());
        if (it == alphas.end()) continue;
        // Starts from the colour kept in Fade, not the one on screen, so the fading does not build
        // up from frame to frame.
        colour.set_if_neq(engine::TextColor{fade->color.with_alpha(it->second)});
    }
}

// Popups are entities outside Play, so their presence is passed to wants_frames separately. Each
// request leads to another frame, in which this check runs again until nothing needs one.
void blockdrop_keep_awake(engine::Res<Play> play, engine::Res<engine::Time> time,
                          engine::Query<const Popup> popups,
                          engine::MessageWriter<engine::RequestRedraw> redraw) {
    if (wants_frames(*play, time->elapsed_secs(), !popups.is_empty())) {
        redraw.write(engine::RequestRedraw{});
    }
}

}  // namespace vorrel_games::games::blockdrop
