/*
 * Builds the framed panel that belongs to the current phase and holds the pause and results
 * panels, while the ready and shop builders are only called from here. The entry point spawns one
 * bordered column under the host and passes a spawner for it to the phase's builder, which adds
 * its labels and buttons as children. Nothing here changes the game state: it is read through
 * const references, and each button only carries an intent. The small row helpers are shared with
 * the other panel builders.
 */
#include "games/marbleglide/panels.hpp"

#include <algorithm>
#include <string>

#include "games/marbleglide/intents.hpp"
#include "games/marbleglide/lifecycle.hpp"
#include "games/marbleglide/markers.hpp"
#include "games/marbleglide/palette.hpp"
#include "games/marbleglide/widgets.hpp"

namespace vorrel_games::games::marbleglide::panels {

using engine::AlignItems;
using engine::FlexDirection;
using engine::JustifyContent;
using engine::Node;
using engine::Val;

// The fixed parts add up to 32 + 28 + 2 + 10 = 72. A window 400 wide gives (400 - 72) / 2 = 164
// for each button. Below 312 the floor of 120 takes over, and two buttons with their gap no longer
// fit on one line.
float style_button_width(float window_width) {
    // 2 × 16 of the game frame, 2 × 14 of the panel frame, its 2 × 1 px border, 10 gap.
    return std::max(120.0f, (window_width - 72.0f) * 0.5f);
}

// Children are centred across the row and kept `gap` pixels apart. Callers adjust the returned
// node before spawning it, for example to stretch the children or to push them to both ends.
Node pass_row(float gap) {
    Node n;
    n.flex_direction = FlexDirection::Row;
    n.column_gap = Val::px(gap);
    n.align_items = AlignItems::Center;
    return n;
}

// The row itself ignores the pointer, so one placed inside a button does not get between the
// pointer and that button.
engine::EntityCommands spawn_pass(engine::ChildSpawner& parent, Node node) {
    return parent.spawn(std::move(node), engine::Pickable::IGNORE);
}

namespace {

void build_pause_panel(const Mg& mg, const PanelInputs& in, engine::ChildSpawner& frame) {
    spawn_label(frame, "Paused", in.fonts.bold, 24.0f, CREAM);
    // The run keeps a raw score, which has to be converted before it is shown as points. The
    // results panel needs no such step, since its result already holds points.
    spawn_label(frame,
                format_coins_grouped(points_from_score(mg.run.run.score)) + " points so far, " +
                    std::to_string(mg.run.run.coins) + " coins picked up.",
                in.fonts.regular, 14.0f, MUTED);
    // Stretch gives both buttons the full width of the column, whatever the length of their text.
    Node column;
    column.flex_direction = FlexDirection::Column;
    column.row_gap = Val::px(14);
    column.align_items = AlignItems::Stretch;
    engine::EntityCommands buttons = frame.spawn(column);
    engine::ChildSpawner in_buttons(frame.commands(), buttons.id());
    marble_panel_button(in_buttons, in.fonts, in.icons, {IntentKind::KeepRolling}, icon::PLAY,
                        "Keep rolling", false, true);
    marble_panel_button(in_buttons, in.fonts, in.icons, {IntentKind::EndRun}, icon::MOON,
                        "End run, keep coins", true, false);
}

// The order of the tests matters: a new best over a previous best of 0 has no old score worth
// naming, so it is caught before the "was" line. With a previous best of 1200 the second line is
// used, and a run that set no new best falls through to the stored best.
std::string best_line(const Mg& mg, const RunResult& r) {
    if (r.new_best && r.prev_best == 0) return "Your first best score!";
    if (r.new_best) return "New best! (was " + format_coins_grouped(r.prev_best) + ")";
    return "Your best is " + format_coins_grouped(mg.progress.best);
}

// Reads the finished run from `r` and the lasting totals from mg.progress. Each row is spawned
// first and then filled through a spawner opened on its id, all on the same command queue.
void build_results_panel(const Mg& mg, const RunResult& r, const PanelInputs& in,
                         engine::ChildSpawner& frame) {
    engine::Commands& commands = frame.commands();
    engine::EntityCommands title = spawn_pass(frame, pass_row(8));
    engine::ChildSpawner in_title(commands, title.id());
    spawn_label(in_title, icon::MOON, in.icons, 22.0f, MUTED);
    spawn_label(in_title, "Night fell", in.fonts.bold, 22.0f, CREAM);

    spawn_label(frame, format_coins_grouped(r.points) + " points", in.fonts.bold, 38.0f, GOLD);

    const engine::Color best_colour = r.new_best ? GOLD : MUTED;
    engine::EntityCommands best = spawn_pass(frame, pass_row(6));
    engine::ChildSpawner in_best(commands, best.id());
    spawn_label(in_best, icon::TROPHY, in.icons, 15.0f, best_colour);
    spawn_label(in_best, best_line(mg, r), in.fonts.bold, 15.0f, best_colour);

    engine::EntityCommands coins = spawn_pass(frame, pass_row(6));
    engine::ChildSpawner in_coins(commands, coins.id());
    spawn_label(in_coins, icon::COIN, in.icons, 15.0f, GOLD);
    // The bytes C2 B7 are the UTF-8 middle dot. The space after them also ends the hex escape,
    // which would otherwise swallow any hex digit that followed. The first number is this run's
    // coins, the second the total held in the progress.
    spawn_label(in_coins,
                "+" + format_coins_grouped(r.coins) + " coins this run \xC2\xB7 " +
                    format_coins_grouped(mg.progress.coins) + " in all",
                in.fonts.regular, 15.0f, CREAM);
    if (!r.saved) {
        spawn_label(frame, SAVE_FAILED_NOTE, in.fonts.regular, 12.0f, MUTED);
    }
    // A multiplier of 1 changes nothing, so the line appears from x2 upwards.
    if (r.best_mult >= 2) {
        spawn_label(frame, "Best multiplier this run: x" + std::to_string(r.best_mult),
                    in.fonts.regular, 13.0f, MUTED);
    }

    // No gap is set because SpaceBetween pushes the two buttons to opposite ends of the row.
    Node ends = pass_row(0);
    ends.justify_content = JustifyContent::SpaceBetween;
    engine::EntityCommands buttons = frame.spawn(ends);
    engine::ChildSpawner in_buttons(commands, buttons.id());
    marble_panel_button(in_buttons, in.fonts, in.icons, {IntentKind::PlayAgain}, icon::REPLAY,
                        "Play again", false, true);
    marble_panel_button(in_buttons, in.fonts, in.icons, {IntentKind::Back}, icon::BACK,
                        "All games", true, false);
}

}  // namespace

void build_marble_panel(const Mg& mg, const PanelInputs& in, engine::ChildSpawner& host) {
    // Both early returns come before the frame is spawned, so these phases leave no empty bordered
    // box under the host.
    if (mg.phase == MarblePhase::Rolling) return;
    // The results case below dereferences mg.result without a check of its own, so this test must
    // stay ahead of the switch.
    if (mg.phase == MarblePhase::NightFell && !mg.result) return;
    Node style;
    style.flex_direction = FlexDirection::Column;
    style.padding = engine::UiRect::all(Val::px(14));
    style.border = engine::UiRect::all(Val::px(1));
    style.row_gap = Val::px(12);
    engine::EntityCommands frame_node =
        host.spawn(style, engine::BorderColor::all(SLATE), engine::BorderRadius::all(Val::px(16)),
                   engine::BackgroundColor{NIGHT});
    engine::ChildSpawner frame(host.commands(), frame_node.id());
    switch (mg.phase) {
        case MarblePhase::Ready:
            build_ready_panel(mg, in, frame);
            break;
        case MarblePhase::Shop:
            build_shop_panel(mg, in, frame);
            break;
        case MarblePhase::Paused:
            build_pause_panel(mg, in, frame);
            break;
        case MarblePhase::NightFell:
            build_results_panel(mg, *mg.result, in, frame);
            break;
        // Already handled by the early return; listed so that the switch names this phase too.
        case MarblePhase::Rolling:
            break;
    }
}

}  // namespace vorrel_games::games::marbleglide::panels
