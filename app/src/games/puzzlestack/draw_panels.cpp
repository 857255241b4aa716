/*
 * Feeds the HUD's texts, pop-up, panels and buttons from Play, Best and Controls. hud_text and
 * hud_text_colour answer for one kind of text at a time, and an empty optional means that the node
 * keeps what it has. puzzlestack_update_hud applies those answers and shows or hides the panels,
 * while puzzlestack_update_buttons colours each button by whether it is held or flashing. Values
 * are compared before they are written, so an unchanged frame leaves the nodes untouched.
 */
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "vg_core/puzzlestack/themes.hpp"
#include "vorrel_games/games/puzzlestack/draw.hpp"

namespace vorrel_games::games::puzzlestack {

namespace rules = vg_core::puzzlestack;

// Used for both the text and its fade, so "Go!" is removed just as it becomes fully transparent.
inline constexpr float GO_SECS = 0.7f;

float popup_alpha(const Play& play) {
    if (!play.popup) return 0.0f;
    const float age = play.popup->age;
    // Full until 0.84 s, then down to nothing at 1.4 s: an age of 1.12 gives 0.5.
    return std::min(1.0f, std::max(0.0f, 1.0f - std::max((age - 0.84f) / 0.56f, 0.0f)));
}

bool over_panel_ready(const Play& play) {
    // The panel waits 0.48 s after the end of the game, while the well is still turning grey.
    return play.over_for && *play.over_for >= 0.48f;
}

std::optional<std::string> hud_text(TxtKind kind, const Play& play, const Best& best) {
    const rules::PuzzleStackGame& game = play.game;
    switch (kind) {
        case TxtKind::Level:
            return fmt::format("{}", game.level);
        case TxtKind::Rows:
            return fmt::format("{}", game.lines);
        case TxtKind::Score:
            return fmt::format("{}", game.score);
        case TxtKind::BestScore:
            // Once the running score passes the stored best, this figure climbs along with it.
            return fmt::format("{}", std::max(best.score, game.score));
        case TxtKind::Countdown:
            if (play.countdown > 0.0f) {
                // Rounds up, so 2.1 shows 3 and 0.4 shows 1; a 0 never appears.
                return fmt::format("{}", static_cast<int64_t>(std::ceil(play.countdown)));
            }
            // The empty string matters: it wipes "Go!", whereas an empty optional would leave it
            // standing.
            return play.since_go < GO_SECS ? std::string("Go!") : std::string();
        case TxtKind::PopTitle:
            if (play.popup) return play.popup->title;
            return std::nullopt;
        case TxtKind::PopDetail:
            if (play.popup) return play.popup->detail;
            return std::nullopt;
        case TxtKind::OverSummary:
            // Until the panel is ready its texts are left as they were, which nobody sees because
            // the panel is hidden.
            if (!over_panel_ready(play)) return std::nullopt;
            return fmt::format("{} rows \u00B7 {} points", game.lines, game.score);
        case TxtKind::OverBest:
            if (!over_panel_ready(play)) return std::nullopt;
            if (play.new_best) return std::string("New best score!");
            return fmt::format("Best this time: {}", best.score);
        case TxtKind::OverNotice:
            if (!over_panel_ready(play)) return std::nullopt;
            return play.notice;
        case TxtKind::PauseLabel:
            return std::string(play.paused ? "Resume" : "Pause");
        case TxtKind::PauseIcon:
            return std::string(play.paused ? ICON_PLAY : ICON_PAUSE);
    }
    return std::nullopt;
}

std::optional<engine::Color> hud_text_colour(TxtKind kind, const Play& play) {
    switch (kind) {
        case TxtKind::Countdown:
            if (play.countdown > 0.0f) return LIGHT;
            if (play.since_go < GO_SECS) return GOLD.with_alpha(1.0f - play.since_go / GO_SECS);
            return std::nullopt;
        case TxtKind::PopTitle:
            // Without a pop-up the alpha is 0, so the old title that hud_text leaves in place is
            // invisible.
            return LIGHT.with_alpha(popup_alpha(play));
        case TxtKind::PopDetail:
            return MUTED.with_alpha(popup_alpha(play));
        default:
            return std::nullopt;
    }
}

// The main actions are green and Hold has its own resting face, but Hold shares its pressed colour
// with the plain buttons.
engine::Color button_colour(uint8_t c, bool pressed) {
    switch (static_cast<Intent>(c)) {
        case Intent::Drop:
        case Intent::KeepPlaying:
        case Intent::PlayAgain:
            return pressed ? GREEN_PRESSED : GREEN;
        case Intent::Hold:
            return pressed ? BUTTON_PRESSED : BOX_FACE;
        default:
            return pressed ? BUTTON_PRESSED : BUTTON_FACE;
    }
}

namespace {

void show(engine::Mut<engine::Visibility>& visibility, bool shown) {
    // Inherited rather than forced visible, so a hidden parent still hides the panel.
    visibility.set_if_neq(shown ? engine::Visibility::Inherited : engine::Visibility::Hidden);
}

}  // namespace

void puzzlestack_update_hud(
    engine::Res<Play> play, engine::Res<Best> best,
    engine::Query<const Txt, engine::Text, engine::TextColor> texts,
    engine::Query<engine::Node, engine::BackgroundColor, engine::BorderColor, engine::With<PopBox>>
        pop_boxes,
    engine::Query<engine::Visibility, engine::With<PausedPanel>> paused_panels,
    engine::Query<engine::Visibility, engine::With<OverPanel>> over_panels) {
    const Play& p = *play;
    for (auto [txt, text, colour] : texts) {
        if (std::optional<std::string> s = hud_text(txt->kind, p, *best)) {
            if (text.get().text != *s) text->text = std::move(*s);
        }
        if (std::optional<engine::Color> c = hud_text_colour(txt->kind, p)) {
            colour.set_if_neq(engine::TextColor{*c});
        }
    }

    const float a = popup_alpha(p);
    const engine::Color frame = theme_colour(rules::theme_for_level(p.game.level).colors[0]);
    // The end of the game removes the box at once, even if the pop-up has not faded yet.
    const engine::Display display =
        p.popup && !p.over_for ? engine::Display::Flex : engine::Display::None;
    for (auto [node, background, border] : pop_boxes) {
        if (node.get().display != display) node->display = display;
        // Box, border and text fade together, with the background at 85% of the shared alpha.
        background.set_if_neq(engine::BackgroundColor{DEEP_NAVY.with_alpha(0.85f * a)});
        border.set_if_neq(engine::BorderColor::all(frame.with_alpha(a)));
    }

    // The end of the game outranks the pause, so the two panels are never shown together.
    for (auto visibility : paused_panels) show(visibility, p.paused && !p.over_for);
    for (auto visibility : over_panels) show(visibility, over_panel_ready(p));
}

void puzzlestack_update_buttons(
    engine::Res<Controls> controls, engine::Res<Play> play,
    engine::Query<const Ctl, engine::BackgroundColor, engine::Maybe<engine::Visibility>> buttons) {
    for (auto [ctl, background, visibility] : buttons) {
        const uint8_t c = ctl->code;
        // The range check must come before held and flash are indexed. WellTap is skipped and
        // keeps its background.
        if (c >= INTENT_COUNT || c == static_cast<uint8_t>(Intent::WellTap)) continue;
        if (c == static_cast<uint8_t>(Intent::Pause) && visibility) {
            // Pausing makes no sense once the game is over, so the button goes away then.
            show(visibility, !play->over_for);
        }
        // The flash keeps a short tap visible after release, and is all that lights a button
        // worked by key activation.
        const bool pressed = controls->held[c] || controls->flash[c] > 0.0f;
        background.set_if_neq(engine::BackgroundColor{button_colour(c, pressed)});
    }
}

}  // namespace vorrel_games::games::puzzlestack
