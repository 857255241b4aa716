// The level map: every level as a tile in groups of twenty inside a scrolling list,
// and the screen builder that chooses between it and the level view.
#include <fmt/format.h>

#include <cmath>

#include "engine/app/state.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/pointer_events.hpp"
#include "vg_core/wordwheel/progress.hpp"
#include "vorrel_games/games/wordwheel/view_rules.hpp"
#include "vorrel_games/games/wordwheel/views.hpp"
#include "vorrel_games/shell/builders.hpp"
#include "vorrel_games/shell/names.hpp"

namespace vorrel_games::games::wordwheel {

namespace {

using engine::Val;

constexpr engine::Color CREAM = engine::Color::srgb_u8(243, 241, 234);
constexpr engine::Color NAVY = engine::Color::srgb_u8(34, 40, 70);
constexpr engine::Color NIGHT = engine::Color::srgb_u8(18, 21, 39);
constexpr engine::Color SLATE = engine::Color::srgb_u8(51, 59, 99);

// These code points lie in Unicode's Private Use Area, so they must be drawn with the icon font;
// an ordinary text font has no agreed shape for them.
constexpr char32_t FINISHED_GLYPH = 0xE182;
constexpr char32_t CURRENT_GLYPH = 0xE3D0;
constexpr char32_t NOT_YET_GLYPH = 0xE308;
// Compared with the whole length of the pointer's path since the press, not with its distance from
// the start: 6 out and 6 back make 12, which is no longer a tap.
constexpr float TAP_SLOP = 10.0f;
constexpr size_t GROUP = 20;

// The bytes spell a single angle quote in UTF-8. The space after them matters: a hex escape
// swallows every hex digit that follows, and the B of Back is one.
constexpr std::string_view BACK_TEXT = "\xE2\x80\xB9  Back";
constexpr std::string_view KEYS_LINE =
    "Keys: arrows move \xC2\xB7 Enter play \xC2\xB7 Esc back \xC2\xB7 scroll for more";

// Labels ignore the pointer, so a click on the text goes to the tile or button beneath it. The
// text is copied into a std::string, so a temporary may be passed in. Further components, if
// given, are added to the same entity.
template <typename... Extra>
engine::EntityCommands spawn_label(engine::ChildSpawner& parent, std::string_view text,
                                   engine::Handle<engine::Font> font, float size,
                                   engine::Color colour, Extra&&... extra) {
    return parent.spawn(engine::Node{}, engine::Text{std::string(text)},
                        engine::TextFont{font, size}, engine::TextColor{colour},
                        engine::Pickable::IGNORE, std::forward<Extra>(extra)...);
}

void push_intent(engine::ResMut<Intents>& intents, WordwheelIntent intent) {
    intents->queue.push_back(intent);
}

void spawn_title_row(engine::ChildSpawner& root, const Fonts& fonts) {
    engine::Node row;
    row.align_items = engine::AlignItems::Center;
    row.column_gap = Val::px(14);
    // Wrapping the new row's id in a ChildSpawner makes what is spawned through it a child of that
    // row; the same pattern builds each level of the tree below.
    engine::ChildSpawner in_row(root.commands(), root.spawn(row).id());
    engine::Node back;
    back.padding = engine::UiRect::axes(Val::px(14), Val::px(8));
    back.border = engine::UiRect::all(Val::px(1));
    engine::EntityCommands button =
        in_row.spawn(back, engine::Button{}, Focusable{}, engine::BorderRadius::all(Val::px(10)),
                     engine::BackgroundColor{NAVY}, engine::BorderColor::all(SLATE));
    // Click and keyboard activation are separate events, so each needs its own observer; both
    // queue the same intent.
    button.observe("wordwheel_map_back_click",
                   [](engine::On<engine::Pointer<engine::Click>>&, engine::ResMut<Intents> i) {
                       push_intent(i, {IntentKind::BackToLevel});
                   });
    button.observe("wordwheel_map_back_activate",
                   [](engine::On<KeyActivate>&, engine::ResMut<Intents> i) {
                       push_intent(i, {IntentKind::BackToLevel});
                   });
    engine::ChildSpawner in_button(root.commands(), button.id());
    spawn_label(in_button, BACK_TEXT, fonts.bold, 17.0f, CREAM);
    spawn_label(in_row, "Levels", fonts.bold, 24.0f, CREAM);
}

// The colours and glyph only affect the drawing, but open also decides whether spawn_tile makes
// the tile focusable and gives it handlers.
struct TileLook {
    engine::Color fill;
    engine::Color edge;
    float edge_width;
    engine::Color text;
    char32_t glyph;
    bool open;
};

TileLook tile_look(const Play& state, size_t level) {
    // Tested before finished, so a current level that has also been finished is shown as current.
    if (level == state.progress.current) {
        return {NAVY, palette::GOLD, 3.0f, palette::GOLD, CURRENT_GLYPH, true};
    }
    if (state.progress.finished.contains(level)) {
        return {palette::GOLD, palette::GOLD, 1.0f, NIGHT, FINISHED_GLYPH, true};
    }
    engine::Color muted = palette::MUTED;
    // Fades a local copy, leaving the shared palette colour as it is.
    muted.a = 0.45f;
    return {NIGHT, SLATE, 1.0f, muted, NOT_YET_GLYPH, false};
}

// Returns the tile's entity so that the builder can put the focus on the current level.
engine::Entity spawn_tile(engine::ChildSpawner& grid, const Fonts& fonts,
                          engine::Handle<engine::Font> icon, const Play& state, size_t level,
                          float side) {
    const TileLook look = tile_look(state, level);
    engine::Node style;
    style.width = Val::px(side);
    style.height = Val::px(side);
    style.border = engine::UiRect::all(Val::px(look.edge_width));
    style.flex_direction = engine::FlexDirection::Column;
    style.justify_content = engine::JustifyContent::Center;
    style.align_items = engine::AlignItems::Center;
    style.row_gap = Val::px(2);
    // Not a Button: presses must reach the list so that a drag from a tile scrolls.
    engine::EntityCommands tile =
        grid.spawn(style, map::MapTile{level}, engine::BorderRadius::all(Val::px(12)),
                   engine::BackgroundColor{look.fill}, engine::BorderColor::all(look.edge));
    // A level not yet reached gets no focus and no handlers, so neither a click nor a key can open
    // it from its tile. It still lies in the list, where a drag may start on it.
    if (look.open) {
        tile.insert(Focusable{});
        tile.observe("wordwheel_tile_click",
                     [level](engine::On<engine::Pointer<engine::Click>>&,
                             engine::Res<map::MapTouch> touch, engine::ResMut<Intents> i) {
                         // The click arrives after the list has summed the drag, so letting go
                         // over a tile at the end of a scroll does not open it. The keyboard
                         // handler below needs no such test.
                         if (touch->moved <= TAP_SLOP) {
                             push_intent(i, WordwheelIntent::open_level(level));
                         }
                     });
        tile.observe("wordwheel_tile_activate",
                     [level](engine::On<KeyActivate>&, engine::ResMut<Intents> i) {
                         push_intent(i, WordwheelIntent::open_level(level));
                     });
    }
    engine::ChildSpawner in_tile(grid.commands(), tile.id());
    // The number shown counts from 1. Both text sizes follow the tile: a side of 50 gives 16 for
    // the number and 11 for the glyph.
    spawn_label(in_tile, fmt::format("{}", level + 1), fonts.bold, round_half_away(0.32f * side),
                look.text);
    spawn_label(in_tile, utf8(look.glyph), icon, round_half_away(0.22f * side), look.text);
    return tile.id();
}

// Press and drag share the MapTouch resource with the tiles' click handlers. The press sets the
// sum to zero and each drag step adds to it. Without the reset, the travel of one scroll would
// make later taps on tiles fail.
void observe_list(engine::EntityCommands& list) {
    list.observe("wordwheel_map_press",
                 [](engine::On<engine::Pointer<engine::Press>>&,
                    engine::ResMut<map::MapTouch> touch) { touch->moved = 0.0f; });
    list.observe(
        "wordwheel_map_drag",
        [](engine::On<engine::Pointer<engine::Drag>>& on, engine::ResMut<map::MapTouch> touch,
           engine::Query<const engine::ComputedNode, engine::ScrollPosition,
                         engine::With<map::MapScroll>>
               lists) {
            const engine::Vec2 d = on.event().event.delta;
            // Adds the length of each step, so a step of (3, 4) adds 5. Two such steps make 10 and
            // still count as a tap; a third makes 15 and does not.
            touch->moved += std::sqrt(d.x * d.x + d.y * d.y);
            for (auto [node, scroll] : lists) {
                // Node sizes are scaled before they meet the offset and the drag distance, so that
                // all four share one unit. A height of 1200 with a factor of 0.5 counts as 600.
                const float k = node->inverse_scale_factor;
                const float offset = map_drag_offset(scroll.get().offset.y, d.y, node->size.y * k,
                                                     node->content_size.y * k);
                // The offset is read through get and written only when it differs, so a drag that
                // cannot scroll further leaves the component untouched.
                if (offset != scroll.get().offset.y) {
                    scroll->offset.y = offset;
                }
                // Only the first list found is scrolled, which relies on there being a single
                // MapScroll.
                break;
            }
        });
}

}  // namespace

void build_wordwheel_level_map(engine::Commands& commands, const Fonts& fonts,
                               engine::Handle<engine::Font> icon, Play& state, KeyFocus* focus,
                               float window_width, uint64_t levels) {
    // Stays in place for as long as the map is up; spawn_wordwheel_screen removes it when it
    // builds the level view.
    commands.insert_resource(ArrowsMoveFocus{});
    engine::Node root_style;
    root_style.width = Val::percent(100);
    root_style.height = Val::percent(100);
    root_style.flex_direction = engine::FlexDirection::Column;
    root_style.padding = engine::UiRect::all(Val::px(16));
    root_style.row_gap = Val::px(12);
    // The whole map hangs under this one node, which is tied to the game screen and so goes away
    // when that screen is left.
    engine::EntityCommands root_node =
        commands.spawn(root_style, Root{}, engine::DespawnOnExit<Screen>{Screen::Game});
    engine::ChildSpawner root(commands, root_node.id());

    spawn_title_row(root, fonts);

    engine::Node progress_row;
    progress_row.align_items = engine::AlignItems::Center;
    progress_row.column_gap = Val::px(6);
    engine::ChildSpawner in_progress(commands, root.spawn(progress_row).id());
    spawn_label(in_progress, utf8(FINISHED_GLYPH), icon, 16.0f, palette::GOLD);
    spawn_label(in_progress,
                fmt::format("{} of {} finished",
                            vg_core::wordwheel::finished_count(state.progress, levels), levels),
                fonts.regular, 16.0f, palette::MUTED);

    engine::Node list_style;
    list_style.flex_direction = engine::FlexDirection::Column;
    // Growing from a basis of 0 with a minimum height of 0 gives the list just the space left over
    // by the other rows. Otherwise it could take the height of all its tiles, push the key help
    // off the window and have nothing to scroll.
    list_style.flex_grow = 1.0f;
    list_style.flex_basis = Val::px(0);
    list_style.min_height = Val::px(0);
    list_style.padding = engine::UiRect::all(Val::px(4));
    list_style.row_gap = Val::px(20);
    list_style.overflow.y = engine::OverflowAxis::Scroll;
    engine::EntityCommands list =
        root.spawn(list_style, map::MapScroll{}, engine::ScrollPosition{});
    observe_list(list);
    engine::ChildSpawner in_list(commands, list.id());

    const float side = map_tile_side(window_width);
    // Remains empty if current lies outside the levels shown, and the focus is then set to
    // nothing.
    std::optional<engine::Entity> current_tile;
    // With 45 levels the groups are 0 to 20, 20 to 40 and 40 to 45, the end not included; the min
    // cuts the last one short.
    for (size_t first = 0; first < levels; first += GROUP) {
        const size_t end = std::min<size_t>(first + GROUP, levels);
        engine::Node section;
        section.flex_direction = engine::FlexDirection::Column;
        section.row_gap = Val::px(10);
        engine::ChildSpawner in_section(commands, in_list.spawn(section).id());

        engine::Node heading;
        heading.align_items = engine::AlignItems::Center;
        heading.justify_content = engine::JustifyContent::SpaceBetween;
        engine::ChildSpawner in_heading(commands, in_section.spawn(heading).id());
        // Only first needs the step of one: the excluded end, counted from 0, equals the last
        // number counted from 1. The group from 20 to 40 reads "Levels 21-40".
        spawn_label(in_heading, fmt::format("Levels {}-{}", first + 1, end), fonts.bold, 17.0f,
                    CREAM);
        spawn_label(in_heading,
                    fmt::format("{} of {} finished",
                                vg_core::wordwheel::finished_in_range(state.progress, first, end),
                                end - first),
                    fonts.regular, 14.0f, palette::MUTED);

        engine::Node grid;
        grid.display = engine::Display::Grid;
        // Five columns lay a full group of twenty out in four rows. Rows are created as tiles need
        // them, at the same size as the columns, so a short last group takes fewer.
        grid.grid_template_columns = engine::ui::repeat(5, {engine::GridTrack::px(side)});
        grid.grid_auto_rows = {engine::GridTrack::px(side)};
        grid.row_gap = Val::px(10);
        grid.column_gap = Val::px(10);
        engine::ChildSpawner in_grid(commands, in_section.spawn(grid).id());
        for (size_t i = first; i < end; ++i) {
            const engine::Entity tile = spawn_tile(in_grid, fonts, icon, state, i, side);
            if (i == state.progress.current) {
                current_tile = tile;
            }
        }
    }
    spawn_muted_text(root, fonts.regular, KEYS_LINE);

    // The focus starts on the current tile, so the arrows move from there. It is not shown yet,
    // which leaves a first Enter to apply_wordwheel_keys, and that opens the current level too.
    if (focus) {
        focus->entity = current_tile;
        focus->shown = false;
    }
    // The list above is spawned with a default scroll position, so this flag is the builder's only
    // word on scrolling; load_person_progress clears it.
    state.scroll_map = true;
}

// Only spawns the new tree; it removes no earlier one, so a caller that rebuilds must have cleared
// the old Root first.
void spawn_wordwheel_screen(engine::Commands& commands, const Fonts& fonts,
                            const engine::AssetServer& assets, Play& state, KeyFocus* focus,
                            float width, float height) {
    const engine::Handle<engine::Font> icon = assets.load<engine::Font>(ICON_FONT);
    if (state.on_map) {
        // The map branch returns before Metrics is inserted, so while the map is up that resource
        // keeps whatever it held before.
        build_wordwheel_level_map(commands, fonts, icon, state, focus, width, level_count());
        return;
    }
    commands.remove_resource<ArrowsMoveFocus>();
    // The sizes are worked out once and used both for the nodes and for Metrics. If the two
    // differed, code relying on Metrics would place things for a wheel or grid of another size.
    const ViewSizes sizes = fit_level_view(width, height, state.play.width, state.play.height);
    engine::EntityCommands frame = spawn_game_frame(commands, fonts, "Wordwheel");
    // Carries the same marker as the map's top node, so either view can be found by it.
    frame.insert(Root{});
    engine::ChildSpawner in_frame(commands, frame.id());
    build_wordwheel_level_view(in_frame, fonts, icon, state, sizes.cell, sizes.wheel, width);
    commands.insert_resource(Metrics{sizes.cell, sizes.wheel});
}

}  // namespace vorrel_games::games::wordwheel
