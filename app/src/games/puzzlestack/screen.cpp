/*
 * Builds the game's screen as a tree of UI entities, and builds it anew when the window is
 * resized. puzzlestack_sizes turns the window size into three measures, which the spawn helpers
 * share through Build to lay out the HUD, a column on either side, and the well with its overlays
 * and pause button between them. Nothing here follows the state of the game: changeable parts are
 * spawned hidden or with filler text and tagged with components by which they can be found.
 * Controls are wired through attach_control_handlers with an intent code.
 */
#include "vorrel_games/games/puzzlestack/screen.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/ui/node.hpp"
#include "vg_core/games.hpp"
#include "vorrel_games/desktop/focus.hpp"
#include "vorrel_games/games/puzzlestack/controls.hpp"
#include "vorrel_games/shell/builders.hpp"

namespace vorrel_games::games::puzzlestack {

using engine::AlignItems;
using engine::ChildSpawner;
using engine::EntityCommands;
using engine::FlexDirection;
using engine::JustifyContent;
using engine::Node;
using engine::UiRect;
using engine::Val;

// The cell is what the tighter of the two directions allows, in whole pixels, held between 10 and
// 44. A 400 by 800 window gives side 72 and terms 18.9 and 27.75, so cell 18 and preview 10. At
// 320 by 400 the height term is 7.75, yet the cell stays at 10: the lower bound wins over fitting
// the window.
PuzzleStackSizes puzzlestack_sizes(float width, float height) {
    PuzzleStackSizes s;
    // For a width that is not a number, std::max returns its first argument, so side still comes
    // out as 66.
    s.side = std::min(130.0f, std::max(66.0f, std::floor(0.18f * width)));
    const float width_term = (width - 67.0f - 2.0f * s.side) / 10.0f;
    const float height_term = (height - 245.0f) / 20.0f;
    // fmin ignores a term that is not a number.
    s.cell = std::max(std::floor(std::fmin(std::fmin(width_term, height_term), 44.0f)), 10.0f);
    // Two limits apply: an area 4.4 blocks wide must fit in the side column less 12 px of padding,
    // and a block is at most 0.6 of a cell. Side 72 and cell 18 give 13 and 10, so 10 is used.
    s.preview =
        std::max(std::min(std::floor((s.side - 12.0f) / 4.4f), std::floor(0.6f * s.cell)), 6.0f);
    return s;
}

namespace {

// Shared by the spawn helpers during one build. It holds references, so it must not outlive the
// puzzlestack_spawn_screen_ui call that makes it; sizes refers to a temporary of the caller.
struct Build {
    engine::Commands& commands;
    const Fonts& fonts;
    engine::Handle<engine::Font> icons;
    const PuzzleStackSizes& sizes;
};

Node centred_column(float gap) {
    Node n;
    n.flex_direction = FlexDirection::Column;
    n.row_gap = Val::px(gap);
    n.align_items = AlignItems::Center;
    n.justify_content = JustifyContent::Center;
    return n;
}

EntityCommands spawn_label(ChildSpawner& parent, std::string_view text,
                           engine::Handle<engine::Font> font, float size, engine::Color colour) {
    return spawn_text(parent, text_node(text, font, size, colour));
}

void spawn_hud(Build& b, ChildSpawner& root) {
    Node row;
    row.height = Val::px(22);
    row.column_gap = Val::px(16);
    row.align_items = AlignItems::Center;
    row.justify_content = JustifyContent::Center;
    EntityCommands hud = root.spawn(row);
    ChildSpawner in_hud(b.commands, hud.id());
    constexpr std::array<std::pair<std::string_view, TxtKind>, 4> ITEMS = {{
        {"LEVEL", TxtKind::Level},
        {"ROWS", TxtKind::Rows},
        {"SCORE", TxtKind::Score},
        {"BEST", TxtKind::BestScore},
    }};
    for (const auto& [label, kind] : ITEMS) {
        Node group;
        group.column_gap = Val::px(5);
        group.align_items = AlignItems::Baseline;
        EntityCommands g = in_hud.spawn(group);
        ChildSpawner in_group(b.commands, g.id());
        spawn_label(in_group, label, b.fonts.bold, 12.0f, MUTED);
        spawn_text(in_group, text_node("0", b.fonts.bold, 17.0f, LIGHT), Txt{kind});
    }
}

// slot is empty for the hold box and 0 to 2 for the next pieces. The four blocks are made up
// front, hidden, transparent and without a position, and PreviewBlock records which slot and block
// each one is.
void spawn_preview_area(Build& b, ChildSpawner& box, std::optional<uint8_t> slot) {
    const float p = b.sizes.preview;
    Node area;
    area.width = Val::px(4.4f * p);
    area.height = Val::px(3.0f * p);
    EntityCommands a = box.spawn(area, engine::Pickable::IGNORE);
    ChildSpawner in_area(b.commands, a.id());
    const float border = std::max(std::round(0.16f * p), 1.0f);
    for (uint8_t block = 0; block < 4; ++block) {
        Node n;
        n.position_type = engine::PositionType::Absolute;
        n.width = Val::px(p);
        n.height = Val::px(p);
        n.border = UiRect::all(Val::px(border));
        n.display = engine::Display::None;
        in_area.spawn(n, engine::BackgroundColor{engine::TRANSPARENT},
                      engine::BorderColor::all(engine::TRANSPARENT), engine::Pickable::IGNORE,
                      PreviewBlock{slot, block});
    }
}

void spawn_preview_box(Build& b, ChildSpawner& column, std::string_view label, bool hold) {
    Node n;
    n.flex_direction = FlexDirection::Column;
    n.row_gap = Val::px(2);
    n.align_items = AlignItems::Center;
    n.padding = UiRect::all(Val::px(6));
    n.border = UiRect::all(Val::px(1));
    EntityCommands box =
        column.spawn(n, engine::BorderRadius::all(Val::px(10)), engine::BackgroundColor{BOX_FACE},
                     engine::BorderColor::all(BUTTON_EDGE_COLOUR));
    if (hold) {
        box.insert(engine::Button{}, Ctl{static_cast<uint8_t>(Intent::Hold)});
        attach_control_handlers(box, static_cast<uint8_t>(Intent::Hold));
    }
    ChildSpawner in_box(b.commands, box.id());
    Node header;
    header.column_gap = Val::px(4);
    header.align_items = AlignItems::Center;
    EntityCommands h = in_box.spawn(header);
    ChildSpawner in_header(b.commands, h.id());
    if (hold) spawn_label(in_header, "\uE83C", b.icons, 12.0f, MUTED);
    spawn_label(in_header, label, b.fonts.bold, 12.0f, MUTED);
    if (hold) {
        spawn_preview_area(b, in_box, std::nullopt);
    } else {
        for (uint8_t slot = 0; slot < 3; ++slot) spawn_preview_area(b, in_box, slot);
    }
}

// One side button. grow is its share of the column's height, and the views point at string
// literals, which live as long as the program.
struct ControlButton {
    std::string_view label;
    Intent intent;
    std::string_view icon;
    float grow;
};

void spawn_control(Build& b, ChildSpawner& column, const ControlButton& c) {
    const bool drop = c.intent == Intent::Drop;
    Node n = centred_column(4.0f);
    // A basis of 0 leaves the heights to grow alone. With shares of 1, 1 and 1.7, 370 px left for
    // the buttons split into 100, 100 and 170, as long as the contents fit.
    n.flex_basis = Val::px(0);
    n.flex_grow = c.grow;
    n.border = UiRect::all(Val::px(1));
    const uint8_t intent = static_cast<uint8_t>(c.intent);
    EntityCommands button =
        column.spawn(n, engine::Button{}, Ctl{intent}, engine::BorderRadius::all(Val::px(14)),
                     engine::BackgroundColor{drop ? GREEN : BUTTON_FACE},
                     engine::BorderColor::all(drop ? GREEN : BUTTON_EDGE_COLOUR));
    attach_control_handlers(button, intent);
    ChildSpawner in_button(b.commands, button.id());
    const engine::Color text = drop ? DARK_GREEN : LIGHT;
    spawn_label(in_button, c.icon, b.icons, 26.0f, text);
    spawn_label(in_button, c.label, b.fonts.bold, 13.0f, text);
}

// Builds one column from top to bottom: a preview box, then three controls. left picks both the
// hold box and the left-hand buttons. No height is set here; it comes from the stretch in the row
// that holds the column.
void spawn_side(Build& b, ChildSpawner& play_row, bool left) {
    Node n;
    n.width = Val::px(b.sizes.side);
    n.flex_direction = FlexDirection::Column;
    n.row_gap = Val::px(6);
    EntityCommands column = play_row.spawn(n);
    ChildSpawner in_column(b.commands, column.id());
    constexpr std::array<ControlButton, 3> LEFT = {{
        {"Down", Intent::Down, "\uE03E", 1.0f},
        {"Turn left", Intent::TurnLeft, "\uE014", 1.0f},
        {"Left", Intent::Left, "\uE058", 1.7f},
    }};
    constexpr std::array<ControlButton, 3> RIGHT = {{
        {"Drop", Intent::Drop, "\uE524", 1.0f},
        {"Turn right", Intent::TurnRight, "\uE016", 1.0f},
        {"Right", Intent::Right, "\uE06C", 1.7f},
    }};
    spawn_preview_box(b, in_column, left ? "Hold" : "Next", left);
    for (const ControlButton& c : left ? LEFT : RIGHT) spawn_control(b, in_column, c);
}

// Pinned to all four edges, so it covers its parent and, being absolute, takes up no cell in the
// well's grid.
Node overlay_layer() {
    Node n = centred_column(12.0f);
    n.position_type = engine::PositionType::Absolute;
    n.left = n.right = n.top = n.bottom = Val::px(0);
    n.padding = UiRect::all(Val::px(10));
    return n;
}

void spawn_panel_button(Build& b, ChildSpawner& panel, std::string_view label,
                        std::string_view icon, Intent intent) {
    Node n;
    n.align_items = AlignItems::Center;
    n.column_gap = Val::px(8);
    n.padding = UiRect::axes(Val::px(18), Val::px(12));
    const uint8_t c = static_cast<uint8_t>(intent);
    EntityCommands button =
        panel.spawn(n, engine::Button{}, Ctl{c}, Focusable{}, AutoFocus{},
                    engine::BorderRadius::all(Val::px(12)), engine::BackgroundColor{GREEN});
    attach_control_handlers(button, c);
    ChildSpawner in_button(b.commands, button.id());
    spawn_label(in_button, icon, b.icons, 22.0f, DARK_GREEN);
    spawn_label(in_button, label, b.fonts.bold, 19.0f, DARK_GREEN);
}

// Stacks four layers over the cells by ZIndex: countdown, popup, paused, over. Higher ones cover
// lower ones, so a panel hides a popup that is still showing. The popup box and both panels start
// hidden.
void spawn_well_layers(Build& b, ChildSpawner& in_well) {
    // Ignored by picking, like the popup layer, so that neither layer takes taps meant for the
    // well. A tap still turns the piece under a popup, while during the countdown moves_apply
    // drops it.
    EntityCommands countdown =
        in_well.spawn(overlay_layer(), engine::ZIndex{1}, engine::Pickable::IGNORE);
    ChildSpawner in_countdown(b.commands, countdown.id());
    spawn_text(in_countdown, text_node("3", b.fonts.bold, 72.0f, LIGHT), Txt{TxtKind::Countdown});

    EntityCommands popup_layer =
        in_well.spawn(overlay_layer(), engine::ZIndex{2}, engine::Pickable::IGNORE);
    ChildSpawner in_popup_layer(b.commands, popup_layer.id());
    Node box;
    box.flex_direction = FlexDirection::Column;
    box.align_items = AlignItems::Center;
    box.padding = UiRect::axes(Val::px(14), Val::px(8));
    box.border = UiRect::all(Val::px(1));
    box.display = engine::Display::None;
    EntityCommands pop = in_popup_layer.spawn(
        box, PopBox{}, engine::BorderRadius::all(Val::px(10)), engine::BorderColor::all(GOLD),
        engine::BackgroundColor{DEEP_NAVY.with_alpha(0.85f)}, engine::Pickable::IGNORE);
    ChildSpawner in_pop(b.commands, pop.id());
    spawn_text(in_pop, text_node("", b.fonts.bold, 22.0f, LIGHT), Txt{TxtKind::PopTitle});
    spawn_text(in_pop, text_node("", b.fonts.regular, 14.0f, MUTED), Txt{TxtKind::PopDetail});

    // Unlike the two layers above, the panels are not ignored by picking. A tap that still arrives
    // as WellTap does nothing, because moves_apply refuses it while the game is paused or over.
    EntityCommands paused =
        in_well.spawn(overlay_layer(), PausedPanel{}, engine::ZIndex{3}, engine::Visibility::Hidden,
                      engine::BackgroundColor{DEEP_NAVY.with_alpha(0.97f)});
    ChildSpawner in_paused(b.commands, paused.id());
    spawn_label(in_paused, "Paused", b.fonts.bold, 28.0f, LIGHT);
    spawn_panel_button(b, in_paused, "Keep playing", ICON_PLAY, Intent::KeepPlaying);

    EntityCommands over =
        in_well.spawn(overlay_layer(), OverPanel{}, engine::ZIndex{4}, engine::Visibility::Hidden,
                      engine::BackgroundColor{DEEP_NAVY.with_alpha(0.9f)});
    ChildSpawner in_over(b.commands, over.id());
    spawn_label(in_over, "\uE67E", b.icons, 44.0f, GOLD);
    spawn_label(in_over, "Topped out!", b.fonts.bold, 26.0f, LIGHT);
    spawn_text(in_over, text_node("", b.fonts.bold, 18.0f, LIGHT), Txt{TxtKind::OverSummary});
    spawn_text(in_over, text_node("", b.fonts.regular, 15.0f, MUTED), Txt{TxtKind::OverBest});
    spawn_text(in_over, text_node("", b.fonts.regular, 13.0f, MUTED), Txt{TxtKind::OverNotice},
               engine::TextLayout{engine::JustifyText::Center, engine::LineBreak::WordBoundary});
    spawn_panel_button(b, in_over, "Play again", "\uE094", Intent::PlayAgain);
}

// The outer size is the cells plus 1 px gaps plus a 3 px border on each side. At cell 18 that is
// 180 + 9 + 6 = 195 px wide and 360 + 19 + 6 = 385 px high.
void spawn_well(Build& b, ChildSpawner& centre) {
    const float cell = b.sizes.cell;
    Node n;
    n.display = engine::Display::Grid;
    n.grid_template_columns = engine::ui::repeat(10, {engine::GridTrack::px(cell)});
    n.grid_template_rows = engine::ui::repeat(20, {engine::GridTrack::px(cell)});
    n.row_gap = Val::px(1);
    n.column_gap = Val::px(1);
    n.border = UiRect::all(Val::px(3));
    engine::ShadowStyle glow;
    glow.color = GOLD.with_alpha(0.45f);
    glow.blur_radius = Val::px(24);
    EntityCommands well = centre.spawn(
        n, Well{}, engine::BorderRadius::all(Val::px(8)), engine::BorderColor::all(GOLD),
        engine::BackgroundColor{WELL_NAVY}, engine::BoxShadow::single(glow));
    // The whole well acts as a control, though it is no Button and has no Ctl: apply_intent treats
    // WellTap as a turn to the right.
    attach_control_handlers(well, static_cast<uint8_t>(Intent::WellTap));
    ChildSpawner in_well(b.commands, well.id());
    Node overlay;
    overlay.position_type = engine::PositionType::Absolute;
    overlay.left = overlay.right = overlay.top = overlay.bottom = Val::px(0);
    overlay.display = engine::Display::None;
    // 200 is 10 times 20 and must change with the grid templates. The grid fills row by row, so
    // index 37 is row 3, column 7, both counted from 0. Each slot keeps its own dark background,
    // while the hidden overlay above it carries the index and can be coloured separately.
    for (size_t i = 0; i < 200; ++i) {
        EntityCommands slot = in_well.spawn(Node{}, engine::BackgroundColor{DEEP_NAVY});
        ChildSpawner in_slot(b.commands, slot.id());
        in_slot.spawn(overlay, CellView{i, 0, 0, 0}, engine::BackgroundColor{engine::TRANSPARENT},
                      engine::BorderColor::all(engine::TRANSPARENT));
    }
    spawn_well_layers(b, in_well);
}

void spawn_pause_button(Build& b, ChildSpawner& centre) {
    Node n;
    n.width = Val::px(b.sizes.cell * 10.0f * 0.6f);
    n.height = Val::px(44);
    n.border = UiRect::all(Val::px(1));
    n.column_gap = Val::px(8);
    n.align_items = AlignItems::Center;
    n.justify_content = JustifyContent::Center;
    const uint8_t c = static_cast<uint8_t>(Intent::Pause);
    EntityCommands button =
        centre.spawn(n, engine::Button{}, Ctl{c}, Focusable{}, engine::Visibility::Inherited,
                     engine::BorderRadius::all(Val::px(12)), engine::BackgroundColor{BUTTON_FACE},
                     engine::BorderColor::all(BUTTON_EDGE_COLOUR));
    attach_control_handlers(button, c);
    ChildSpawner in_button(b.commands, button.id());
    spawn_text(in_button, text_node(ICON_PAUSE, b.icons, 20.0f, LIGHT), Txt{TxtKind::PauseIcon});
    spawn_text(in_button, text_node("Pause", b.fonts.bold, 16.0f, LIGHT), Txt{TxtKind::PauseLabel});
}

}  // namespace

// Builds the whole screen and removes no earlier one, so a rebuild has to despawn the old root
// first. Children are laid out in the order they are spawned, which puts the centre between the
// two sides.
void puzzlestack_spawn_screen_ui(engine::Commands& commands, const Fonts& fonts,
                                 const engine::AssetServer& assets, const PuzzleStackSizes& sizes) {
    Build b{commands, fonts, assets.load<engine::Font>(ICON_FONT_PATH), sizes};
    EntityCommands root = spawn_game_frame(commands, fonts, vg_core::game_info(GAME_INDEX).name);
    root.insert(Root{});
    ChildSpawner in_root(commands, root.id());
    spawn_hud(b, in_root);

    Node play_row;
    play_row.margin.top = Val::px(-6);
    play_row.column_gap = Val::px(10);
    play_row.flex_grow = 1.0f;
    play_row.justify_content = JustifyContent::Center;
    // Gives the side columns the full height of the row, which their buttons then share out.
    play_row.align_items = AlignItems::Stretch;
    EntityCommands row = in_root.spawn(play_row);
    ChildSpawner in_row(commands, row.id());
    spawn_side(b, in_row, true);
    EntityCommands centre = in_row.spawn(centred_column(10.0f));
    ChildSpawner in_centre(commands, centre.id());
    spawn_well(b, in_centre);
    spawn_pause_button(b, in_centre);
    spawn_side(b, in_row, false);

    spawn_muted_text(in_root, fonts.regular, KEY_HELP);
}

// On entry this runs after the game has been restored. Without exactly one primary window there is
// no size to work from, so it returns the error and spawns nothing.
vg::Status puzzlestack_spawn_screen(
    engine::Commands commands,
    engine::Query<const engine::Window, engine::With<engine::PrimaryWindow>> windows,
    engine::Res<Fonts> fonts, engine::Res<engine::AssetServer> assets) {
    auto window = windows.single();
    if (!window) return vg::error(window.error());
    const engine::Window& w = **window;
    puzzlestack_spawn_screen_ui(commands, *fonts, *assets,
                                puzzlestack_sizes(w.width(), w.height()));
    return vg::success();
}

void puzzlestack_rebuild_screen(engine::Commands commands,
                                engine::MessageReader<engine::WindowResized> resized,
                                engine::Query<engine::Entity, engine::With<Root>> roots,
                                engine::ResMut<Controls> controls, engine::Res<Fonts> fonts,
                                engine::Res<engine::AssetServer> assets) {
    const engine::WindowResized* last = nullptr;
    // Reads every pending message but keeps the last, so several resizes in one frame cost a
    // single rebuild.
    for (const engine::WindowResized* m : resized.read()) last = m;
    if (!last) return;
    // A button despawned while pressed cannot report its release. Without this reset, follow_held
    // would let the sideways repeat go on and Down would stay held.
    controls->held = {};
    // The old screen is despawned before the new one is queued, so two do not stand side by side.
    // Play is not touched, and the game goes on across the rebuild.
    for (engine::Entity e : roots) commands.entity(e).despawn();
    puzzlestack_spawn_screen_ui(commands, *fonts, *assets,
                                puzzlestack_sizes(last->width, last->height));
}

}  // namespace vorrel_games::games::puzzlestack
