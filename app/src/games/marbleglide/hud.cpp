/*
 * Keeps the Marbleglide HUD in step with the run: which rows are visible, the night bar, the texts
 * and the sky label. Small functions work out each value from Mg, and marbleglide_update_hud
 * compares the results with the nodes and writes the differences. It changes nodes but never the
 * run, so it can show state left by any phase.
 */
#include "games/marbleglide/hud.hpp"

#include <algorithm>
#include <cmath>

#include "games/marbleglide/driver.hpp"
#include "games/marbleglide/input.hpp"
#include "games/marbleglide/lifecycle.hpp"
#include "games/marbleglide/palette.hpp"
#include "games/marbleglide/widgets.hpp"
#include "vg_core/marbleglide/shop.hpp"

namespace vorrel_games::games::marbleglide {

using panels::TxtKind;

// The values fill HudRows by position: run, wallet, night, pause. Paused, for example, keeps the
// run and night rows but hides the pause button; NightFell keeps only the run row.
HudRows hud_rows(MarblePhase phase) {
    const bool rolling = phase == MarblePhase::Rolling;
    const bool paused = phase == MarblePhase::Paused;
    return HudRows{rolling || paused || phase == MarblePhase::NightFell,
                   phase == MarblePhase::Ready || phase == MarblePhase::Shop, rolling || paused,
                   rolling};
}

// A gap of 2500 or more fills the bar and 1250 gives 50 percent. The floor of 2 percent leaves a
// sliver visible even when the gap is zero or negative.
float night_fill_percent(double gap) {
    return static_cast<float>(std::min(1.0, std::max(0.02, gap / 2500.0)) * 100.0);
}

// Turns coral at the same gap of 1000 at which the night text starts to warn, so change both
// together.
engine::Color night_fill_colour(double gap) {
    return gap < 1000.0 ? CORAL : GOLD;
}

std::string hud_text(TxtKind kind, const Mg& mg, float now) {
    const auto& run = mg.run.run;
    switch (kind) {
        case TxtKind::RunPoints:
            return format_coins_grouped(points_from_score(mg.shown_points));
        case TxtKind::Multiplier:
            return run.mult <= 1 ? std::string() : "x" + std::to_string(run.mult);
        case TxtKind::RunCoins:
            // Widened before multiplying, so a large coin count times its value does not overflow
            // 32 bits.
            return format_coins_grouped(static_cast<uint64_t>(run.coins) * run.coin_value);
        case TxtKind::Wallet:
            return format_coins_grouped(mg.progress.coins) + " coins";
        case TxtKind::BestScore:
            return mg.progress.best == 0 ? "No best yet"
                                         : "Best " + format_coins_grouped(mg.progress.best);
        case TxtKind::Night: {
            const double gap = run.pos.x - run.night_x;
            if (gap < 500.0) return "Night is right behind you!";
            if (gap < 1000.0) return "Night is catching up";
            return "Stay ahead of nightfall";
        }
        case TxtKind::Card:
            return mg.card ? mg.card->text : std::string();
        case TxtKind::Notice:
            return mg.shop_note && now - mg.shop_note->at < NOTE_SECS ? mg.shop_note->text
                                                                       : std::string();
    }
    return {};
}

std::optional<engine::Color> card_colour(const Mg& mg) {
    if (!mg.card) return std::nullopt;
    // Opaque until age 0.9, then fading over half a second: 0.5 at age 1.15 and 0 at 1.4, which is
    // CARD_SECS, when drive_run removes the card.
    const float alpha = std::min(1.0f, std::max(0.0f, 1.0f - 2.0f * std::max(mg.card->age - 0.9f, 0.0f)));
    return mg.card->colour.with_alpha(alpha);
}

std::string flash_text(const Mg& mg, uint8_t index, float now) {
    // Only the upgrade bought last can flash, and only within FLASH_SECS of the purchase;
    // otherwise the text is empty.
    if (mg.bought != index || !(now - mg.bought_at < FLASH_SECS)) return {};
    return "Level " + std::to_string(vg_core::marbleglide::upgrade_level(mg.progress, index)) + "!";
}

SkyLabelPlace sky_label_place(const Mg& mg, float window_height) {
    // Turns world height 950 into pixels above the window's centre, where camera_y lies. With
    // camera_y 800, zoom 0.5 and a 950 px window, the offset is 75 and top is 475 - 75 - 16 = 384,
    // inside the band from 120 to 910.
    const auto offset = static_cast<float>((950.0 - mg.camera_y) * mg.zoom);
    const float top = 0.5f * window_height - offset - 16.0f;
    const bool shown = top < window_height - 40.0f && top > 120.0f && mg.camera_placed &&
                       mg.phase == MarblePhase::Rolling;
    return {shown, top};
}

namespace {

// Writes a row only when its display differs, so rows already in the wanted state are left
// untouched.
template <typename Q>
void show_rows(Q& rows, bool shown) {
    const engine::Display want = shown ? engine::Display::Flex : engine::Display::None;
    for (auto node : rows) {
        if (node.get().display != want) node->display = want;
    }
}

}  // namespace

// The flash query excludes Txt because it and the text query both write Text; without that, a node
// with both components would be reached twice.
void marbleglide_update_hud(
    engine::MaybeRes<Mg> state, engine::Res<engine::Time> time, PrimaryWindows windows,
    RowQuery<panels::RunHud> run_rows, RowQuery<panels::WalletHud> wallet_rows,
    RowQuery<panels::NightRow> night_rows, RowQuery<panels::PauseButton> pause_buttons,
    engine::Query<engine::Node, engine::BackgroundColor, engine::With<panels::NightFill>> fills,
    engine::Query<const panels::Txt, engine::Text, engine::TextColor> texts,
    engine::Query<const panels::CardFlash, engine::Text, engine::Without<panels::Txt>> flashes,
    engine::Query<engine::Node, engine::Visibility, engine::With<panels::SkyLabel>> labels) {
    if (!state) return;
    const Mg& mg = *state;
    const float now = time->elapsed_secs();
    const HudRows rows = hud_rows(mg.phase);
    show_rows(run_rows, rows.run);
    show_rows(wallet_rows, rows.wallet);
    show_rows(night_rows, rows.night);
    show_rows(pause_buttons, rows.pause);

    const double gap = mg.run.run.pos.x - mg.run.run.night_x;
    const engine::Val width = engine::Val::percent(night_fill_percent(gap));
    const engine::BackgroundColor fill{night_fill_colour(gap)};
    for (auto [node, colour] : fills) {
        if (node.get().width != width) node->width = width;
        colour.set_if_neq(fill);
    }

    for (auto [txt, text, colour] : texts) {
        std::string want = hud_text(txt->kind, mg, now);
        if (text.get().text != want) text->text = std::move(want);
        if (txt->kind == TxtKind::Card) {
            // Once the card is gone the old colour stays, which does not show because the card's
            // text is then empty.
            if (auto c = card_colour(mg)) colour.set_if_neq(engine::TextColor{*c});
        }
    }
    for (auto [flash, text] : flashes) {
        std::string want = flash_text(mg, flash->index, now);
        if (text.get().text != want) text->text = std::move(want);
    }

    const auto size = primary_window_size(windows);
    // Without a window there is no height to place the label by, so it keeps its last state;
    // everything above has already been updated.
    if (!size) return;
    for (auto [node, visibility] : labels) {
        const SkyLabelPlace place = sky_label_place(mg, (*size)[1]);
        visibility.set_if_neq(place.shown ? engine::Visibility::Inherited
                                          : engine::Visibility::Hidden);
        // A hidden label keeps its old position and is moved again in the frame it reappears.
        if (place.shown && node.get().top != engine::Val::px(place.top)) {
            node->top = engine::Val::px(place.top);
        }
        break;  // the first label only
    }
}

}  // namespace vorrel_games::games::marbleglide
