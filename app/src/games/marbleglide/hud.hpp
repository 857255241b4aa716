// What the HUD shows for the screen state, as pure functions, and the system that
// writes it into the nodes (only where it differs from what they hold).
#pragma once

#include <optional>
#include <string>

#include "engine/app.hpp"
#include "engine/app/time.hpp"
#include "engine/ui/node.hpp"
#include "games/marbleglide/markers.hpp"
#include "games/marbleglide/scene.hpp"
#include "vorrel_games/games/marbleglide/state.hpp"

namespace vorrel_games::games::marbleglide {

struct HudRows {
    bool run = false;
    bool wallet = false;
    bool night = false;
    bool pause = false;
    friend bool operator==(const HudRows&, const HudRows&) = default;
};
[[nodiscard]] HudRows hud_rows(MarblePhase phase);

// The gauge: percent of the track (2 to 100) and its colour, from marble x − night x.
[[nodiscard]] float night_fill_percent(double gap);
[[nodiscard]] engine::Color night_fill_colour(double gap);

[[nodiscard]] std::string hud_text(panels::TxtKind kind, const Mg& mg, float now);
// The card line's colour: the card's, fading out after 0.9 s; none without a card.
[[nodiscard]] std::optional<engine::Color> card_colour(const Mg& mg);
// "Level 3!" under the upgrade bought in the last 1.6 s; empty elsewhere.
[[nodiscard]] std::string flash_text(const Mg& mg, uint8_t index, float now);

struct SkyLabelPlace {
    bool shown = false;
    float top = 0.0f;
};
[[nodiscard]] SkyLabelPlace sky_label_place(const Mg& mg, float window_height);

template <typename Marker>
using RowQuery = engine::Query<engine::Node, engine::With<Marker>>;

void marbleglide_update_hud(
    engine::MaybeRes<Mg> mg, engine::Res<engine::Time> time, PrimaryWindows windows,
    RowQuery<panels::RunHud> run_rows, RowQuery<panels::WalletHud> wallet_rows,
    RowQuery<panels::NightRow> night_rows, RowQuery<panels::PauseButton> pause_buttons,
    engine::Query<engine::Node, engine::BackgroundColor, engine::With<panels::NightFill>> fills,
    engine::Query<const panels::Txt, engine::Text, engine::TextColor> texts,
    engine::Query<const panels::CardFlash, engine::Text, engine::Without<panels::Txt>> flashes,
    engine::Query<engine::Node, engine::Visibility, engine::With<panels::SkyLabel>> labels);

}  // namespace vorrel_games::games::marbleglide
