/*
 * Builds the interface as a tree of nodes and reads no game state while doing so. The rows, the
 * panel host and the key line go under one frame in spawn order, while the two overlays are
 * spawned on their own. Changing labels begin with a starting text and carry a Txt marker, and
 * rows and nodes that other code must find carry markers of their own. The panel host starts empty
 * and is filled by marbleglide_rebuild_panels.
 */
#include "games/marbleglide/screen.hpp"

#include "engine/app/state.hpp"
#include "engine/ui/node.hpp"
#include "games/marbleglide/palette.hpp"
#include "games/marbleglide/widgets.hpp"
#include "vorrel_games/desktop/focus.hpp"
#include "vorrel_games/shell/builders.hpp"
#include "vorrel_games/shell/names.hpp"

namespace vorrel_games::games::marbleglide {

using engine::AlignItems;
using engine::FlexDirection;
using engine::JustifyContent;
using engine::Node;
using engine::Val;
using panels::Txt;
using panels::TxtKind;

namespace {

// In a row the space between children is the column gap, which is why gap goes there and row_gap
// stays at its default.
Node row(float gap, AlignItems align = AlignItems::Center) {
    Node n;
    n.flex_direction = FlexDirection::Row;
    n.column_gap = Val::px(gap);
    n.align_items = align;
    return n;
}

// Holds two groups, score with multiplier on the left and coins with the pause button on the
// right. SpaceBetween pushes them to opposite edges, so the row itself needs no gap.
void spawn_run_row(engine::ChildSpawner& root, const Fonts& fonts, engine::Handle<engine::Font> icons) {
    Node run = row(0, AlignItems::FlexStart);
    run.justify_content = JustifyContent::SpaceBetween;
    engine::EntityCommands run_row = root.spawn(run, panels::RunHud{});
    // Each nested spawner wraps the id of a node just spawned and shares the root's command queue,
    // so a node must be spawned before its children can be added.
    engine::ChildSpawner in_run(root.commands(), run_row.id());

    engine::EntityCommands left = in_run.spawn(row(10));
    engine::ChildSpawner in_left(root.commands(), left.id());
    spawn_label(in_left, "0", fonts.bold, 34.0f, CREAM, Txt{TxtKind::RunPoints});
    // The pill exists to give the multiplier a padded background. Its label is empty at first, and
    // the node is kept out of pointer picking.
    Node pill;
    pill.padding = engine::UiRect::axes(Val::px(8), Val::px(2));
    engine::EntityCommands pill_node =
        in_left.spawn(pill, engine::BorderRadius::all(Val::px(8)),
                      engine::BackgroundColor{PILL_FILL}, engine::Pickable::IGNORE);
    engine::ChildSpawner in_pill(root.commands(), pill_node.id());
    spawn_label(in_pill, "", fonts.bold, 20.0f, GOLD, Txt{TxtKind::Multiplier});

    engine::EntityCommands right = in_run.spawn(row(12));
    engine::ChildSpawner in_right(root.commands(), right.id());
    engine::EntityCommands coins = in_right.spawn(row(5));
    engine::ChildSpawner in_coins(root.commands(), coins.id());
    marble_text_node(in_coins, icons, icon::COIN, GOLD);
    spawn_label(in_coins, "0", fonts.bold, 18.0f, GOLD, Txt{TxtKind::RunCoins});

    Node pause = row(6);
    pause.padding = engine::UiRect::axes(Val::px(12), Val::px(7));
    pause.border = engine::UiRect::all(Val::px(1));
    engine::EntityCommands button =
        in_right.spawn(pause, engine::Button{}, Focusable{}, panels::PauseButton{},
                       engine::BorderRadius::all(Val::px(10)), engine::BackgroundColor{NAVY},
                       engine::BorderColor::all(SLATE));
    // The button is tied to an intent value, so nothing here changes the run directly.
    attach_button_observers(button, MarbleIntent{IntentKind::Pause});
    engine::ChildSpawner in_button(root.commands(), button.id());
    spawn_label(in_button, icon::PAUSE, icons, 15.0f, CREAM);
    spawn_label(in_button, "Pause", fonts.bold, 15.0f, CREAM);
}

void spawn_wallet_row(engine::ChildSpawner& root, const Fonts& fonts,
                      engine::Handle<engine::Font> icons) {
    // The marker sits on the whole row, so the coins and the best score can be found and treated
    // as one unit.
    engine::EntityCommands wallet = root.spawn(row(18), panels::WalletHud{});
    engine::ChildSpawner in_wallet(root.commands(), wallet.id());
    engine::EntityCommands coins = in_wallet.spawn(row(6));
    engine::ChildSpawner in_coins(root.commands(), coins.id());
    marble_text_node(in_coins, icons, icon::COIN, GOLD);
    spawn_label(in_coins, "0 coins", fonts.bold, 18.0f, GOLD, Txt{TxtKind::Wallet});
    engine::EntityCommands best = in_wallet.spawn(row(6));
    engine::ChildSpawner in_best(root.commands(), best.id());
    marble_text_node(in_best, icons, icon::TROPHY, MUTED);
    spawn_label(in_best, "No best yet", fonts.regular, 16.0f, MUTED, Txt{TxtKind::BestScore});
}

void spawn_night_row(engine::ChildSpawner& root, const Fonts& fonts,
                     engine::Handle<engine::Font> icons) {
    engine::EntityCommands night = root.spawn(row(8), panels::NightRow{});
    engine::ChildSpawner in_night(root.commands(), night.id());
    spawn_label(in_night, icon::MOON, icons, 15.0f, MUTED);
    Node track;
    track.width = Val::px(110);
    track.height = Val::px(8);
    engine::EntityCommands track_node =
        in_night.spawn(track, engine::BorderRadius::all(Val::px(4)),
                       engine::BackgroundColor{TRACK_FILL}, engine::Pickable::IGNORE);
    // The fill's width is a percentage of the 110 px track, so 100 percent is the full bar and 50
    // percent would be 55 px. It starts full, beside the text saying that night is far behind.
    Node fill;
    fill.width = Val::percent(100);
    fill.height = Val::percent(100);
    engine::ChildSpawner in_track(root.commands(), track_node.id());
    in_track.spawn(fill, engine::BorderRadius::all(Val::px(4)), engine::BackgroundColor{GOLD},
                   engine::Pickable::IGNORE, panels::NightFill{});
    spawn_label(in_night, "Night is far behind", fonts.regular, 13.0f, MUTED, Txt{TxtKind::Night});
}

// These nodes are not children of the frame, so each carries its own DespawnOnExit; without it
// they would stay after the game screen is left.
void spawn_overlays(engine::Commands& commands, const Fonts& fonts,
                    engine::Handle<engine::Font> icons) {
    Node card;
    card.position_type = engine::PositionType::Absolute;
    // Pinning both left and right to 0 stretches the line across the window, which lets the
    // centred label stay in the middle whatever its text. A top of 40vh is 320 px down in a window
    // 800 px high.
    card.left = Val::px(0);
    card.right = Val::px(0);
    card.top = Val::vh(40);
    card.flex_direction = FlexDirection::Row;
    card.justify_content = JustifyContent::Center;
    engine::EntityCommands card_line = commands.spawn(
        card, engine::Pickable::IGNORE, engine::DespawnOnExit<Screen>{Screen::Game});
    engine::ChildSpawner in_card(commands, card_line.id());
    spawn_label(in_card, "", fonts.bold, 30.0f, GOLD, Txt{TxtKind::Card});

    Node sky = row(4);
    sky.position_type = engine::PositionType::Absolute;
    sky.left = Val::px(12);
    sky.top = Val::px(0);
    // Starts hidden at the top edge, with the marker on the parent so that the icon and text show,
    // hide and move together.
    engine::EntityCommands label =
        commands.spawn(sky, panels::SkyLabel{}, engine::Visibility::Hidden,
                       engine::Pickable::IGNORE, engine::DespawnOnExit<Screen>{Screen::Game});
    engine::ChildSpawner in_label(commands, label.id());
    spawn_label(in_label, icon::SKY, icons, 11.0f, GOLD);
    spawn_label(in_label, "Sky line: fly above it for a bonus", fonts.regular, 11.0f, GOLD);
}

}  // namespace

void marbleglide_spawn_screen(engine::Commands commands, engine::Res<Fonts> fonts,
                              engine::Res<IconFont> icons) {
    engine::EntityCommands frame = spawn_game_frame(commands, *fonts, "Marble Glide");
    attach_screen_press_observer(frame);
    engine::ChildSpawner root(commands, frame.id());
    spawn_run_row(root, *fonts, icons->handle);
    spawn_wallet_row(root, *fonts, icons->handle);
    spawn_night_row(root, *fonts, icons->handle);
    // The panel rebuild looks for exactly one PanelHost, so a second one would stop panels from
    // being built. Stretch lets the panel's parts take the full width.
    Node host;
    host.flex_direction = FlexDirection::Column;
    host.align_items = AlignItems::Stretch;
    root.spawn(host, panels::PanelHost{});
    // Takes up the free height left in the frame, which pushes the key line to the bottom.
    Node spacer;
    spacer.flex_grow = 1.0f;
    root.spawn(spacer);
    spawn_muted_text(root, fonts->regular, KEY_LINE);
    spawn_overlays(commands, *fonts, icons->handle);
}

}  // namespace vorrel_games::games::marbleglide
