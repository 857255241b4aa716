// The level view's node tree with its first look; the drawing systems fill it in.
#include <cmath>

#include "engine/ui/node.hpp"
#include "engine/ui/pointer_events.hpp"
#include "vorrel_games/desktop/focus.hpp"
#include "vorrel_games/games/wordwheel/view_rules.hpp"
#include "vorrel_games/games/wordwheel/views.hpp"
#include "vorrel_games/shell/builders.hpp"

namespace vorrel_games::games::wordwheel {

namespace {

using engine::Val;

// Private Use code points, which only mean something in the icon font. They go through utf8 and
// must be paired with the icon handle rather than one of the text fonts.
constexpr char32_t BONUS_ICON = 0xE46A;
constexpr char32_t DONE_ICON = 0xE81A;
constexpr char32_t NEXT_ICON = 0xE06C;
constexpr char32_t MAP_ICON = 0xE464;
constexpr char32_t SHUFFLE_ICON = 0xE422;
constexpr char32_t HINT_ICON = 0xE2DC;

// Describes the keys handled in apply_wordwheel_keys, so a change there needs a change here. The
// escapes are the UTF-8 bytes of a middle dot, and the space after each one keeps a following
// letter such as the E of Enter from being read as another hex digit.
constexpr std::string_view KEY_HELP =
    "Keys: type to spell \xC2\xB7 Enter try it \xC2\xB7 Delete back \xC2\xB7 Space shuffle "
    "\xC2\xB7 ? hint \xC2\xB7 Esc clear, then back \xC2\xB7 Tab for buttons";

// Many labels start empty and carry a Txt value or another marker through extra, by which their
// text can be found and filled in later. All of them ignore the pointer, so a press on a label
// reaches the button or the wheel behind it.
template <typename... Extra>
engine::EntityCommands spawn_label(engine::ChildSpawner& parent, std::string_view text,
                                   engine::Handle<engine::Font> font, float size,
                                   engine::Color colour, Extra&&... extra) {
    return parent.spawn(engine::Node{}, engine::Text{std::string(text)},
                        engine::TextFont{font, size}, engine::TextColor{colour},
                        engine::Pickable::IGNORE, std::forward<Extra>(extra)...);
}

// The intent is captured by value, since the handlers run long after this call has returned.
// Pointer and keyboard each get an observer, and both feed the queue that apply_wordwheel_keys
// also writes to.
void push_on_activation(engine::EntityCommands& button, WordwheelIntent intent) {
    button.observe("wordwheel_button_click",
                   [intent](engine::On<engine::Pointer<engine::Click>>&,
                            engine::ResMut<Intents> intents) { intents->queue.push_back(intent); });
    button.observe("wordwheel_button_activate",
                   [intent](engine::On<KeyActivate>&, engine::ResMut<Intents> intents) {
                       intents->queue.push_back(intent);
                   });
}

void spawn_header(engine::ChildSpawner& frame, const Fonts& fonts,
                  engine::Handle<engine::Font> icon) {
    engine::Node row;
    // The fixed height keeps the row from growing once its empty labels are filled, so the grid
    // below does not jump.
    row.height = Val::px(24);
    row.align_items = engine::AlignItems::Center;
    row.justify_content = engine::JustifyContent::SpaceBetween;
    engine::ChildSpawner in_row(frame.commands(), frame.spawn(row).id());
    spawn_label(in_row, "", fonts.bold, 17.0f, palette::LIGHT, Txt::LevelTitle);
    spawn_label(in_row, "", fonts.regular, 15.0f, palette::MUTED, Txt::WordCount);
    engine::Node group;
    group.column_gap = Val::px(6);
    group.align_items = engine::AlignItems::Center;
    engine::ChildSpawner in_group(frame.commands(), in_row.spawn(group).id());
    spawn_label(in_group, utf8(BONUS_ICON), icon, 16.0f, palette::GOLD);
    spawn_label(in_group, "", fonts.bold, 15.0f, palette::LIGHT, Txt::BonusCount);
}

void spawn_grid(engine::ChildSpawner& frame, const Fonts& fonts,
                const vg_core::wordwheel::WordwheelPlay& play, float cell) {
    engine::Node area;
    // The grid area takes all the spare height and centres the grid in it, while the rows around
    // it keep the heights they are given.
    area.flex_grow = 1.0f;
    area.justify_content = engine::JustifyContent::Center;
    area.align_items = engine::AlignItems::Center;
    engine::ChildSpawner in_area(frame.commands(), frame.spawn(area).id());

    engine::Node grid;
    grid.display = engine::Display::Grid;
    grid.grid_template_columns =
        engine::ui::repeat(static_cast<int>(play.width), {engine::GridTrack::px(cell)});
    grid.grid_template_rows =
        engine::ui::repeat(static_cast<int>(play.height), {engine::GridTrack::px(cell)});
    grid.row_gap = Val::px(4);
    grid.column_gap = Val::px(4);
    engine::ChildSpawner in_grid(frame.commands(), in_area.spawn(grid).id());

    // Corners scale with the cell but never go below 3: a cell of 40 gives 7, while a cell of 10
    // would give 2 and is raised to 3.
    const float radius = std::max(std::round(cell * 0.18f), 3.0f);
    // Row by row is the order in which a grid places its children, and it also matches the index:
    // with a width of 8, row 2 and column 3 is entry 19.
    for (size_t row = 0; row < play.height; ++row) {
        for (size_t column = 0; column < play.width; ++column) {
            if (!play.grid[row * play.width + column].has_letter) {
                // A square without a letter still needs a node to hold its place; skipping it
                // would move every later cell one square forward.
                in_grid.spawn(engine::Node{});
                continue;
            }
            engine::Node style;
            style.border = engine::UiRect::all(Val::px(1));
            style.justify_content = engine::JustifyContent::Center;
            style.align_items = engine::AlignItems::Center;
            engine::EntityCommands view = in_grid.spawn(
                style, CellView{column, row}, engine::BorderRadius::all(Val::px(radius)),
                engine::BackgroundColor{palette::CELL_FILL},
                engine::BorderColor::all(palette::LINE_BLUE), engine::UiTransform{});
            engine::ChildSpawner in_cell(frame.commands(), view.id());
            spawn_label(in_cell, "", fonts.bold, std::round(cell * 0.6f), palette::INK,
                        CellLetter{});
        }
    }
}

void spawn_pill(engine::ChildSpawner& frame, const Fonts& fonts) {
    engine::Node row;
    // A fixed height keeps the wheel in place whether the pill is empty or holds a word. The pill
    // itself starts with a clear background, so nothing shows until it is filled in.
    row.height = Val::px(48);
    row.justify_content = engine::JustifyContent::Center;
    row.align_items = engine::AlignItems::Center;
    engine::ChildSpawner in_row(frame.commands(), frame.spawn(row).id());
    engine::Node pill;
    pill.padding = engine::UiRect::axes(Val::px(18), Val::px(6));
    engine::EntityCommands node =
        in_row.spawn(pill, WordPill{}, engine::BorderRadius::all(Val::px(22)),
                     engine::BackgroundColor{palette::CLEAR}, engine::UiTransform{});
    engine::ChildSpawner in_pill(frame.commands(), node.id());
    spawn_label(in_pill, "", fonts.bold, 28.0f, palette::LIGHT, Txt::PillText);
}

void spawn_wheel(engine::ChildSpawner& frame, const Fonts& fonts, engine::Handle<engine::Font> icon,
                 const Play& state, float wheel) {
    engine::Node row;
    // The row is exactly as tall as the wheel, so the two buttons pinned to its bottom end level
    // with the disc.
    row.height = Val::px(wheel);
    row.justify_content = engine::JustifyContent::Center;
    engine::ChildSpawner in_row(frame.commands(), frame.spawn(row).id());

    engine::Node disc;
    disc.width = Val::px(wheel);
    disc.height = Val::px(wheel);
    disc.border = engine::UiRect::all(Val::px(2));
    engine::EntityCommands node = in_row.spawn(
        disc, WheelNode{}, engine::BorderRadius::all(Val::px(wheel / 2.0f)),
        engine::BackgroundColor{palette::WHEEL_FILL}, engine::BorderColor::all(palette::LINE_BLUE));
    engine::ChildSpawner in_disc(frame.commands(), node.id());
    // Seven bars are made up front, each with its index and with display off, so they take no
    // space until that is changed. They ignore the pointer and so cannot block a press on the
    // wheel.
    for (size_t i = 0; i < 7; ++i) {
        engine::Node bar;
        bar.position_type = engine::PositionType::Absolute;
        bar.display = engine::Display::None;
        bar.height = Val::px(9);
        // Alpha is changed on a local copy, not on the palette entry.
        engine::Color gold = palette::GOLD;
        gold.a = 0.85f;
        in_disc.spawn(bar, Segment{i}, engine::BorderRadius::all(Val::px(4.5f)),
                      engine::BackgroundColor{gold}, engine::UiTransform{},
                      engine::Pickable::IGNORE);
    }
    const size_t n = state.wheel.size();
    const float tile = letter_tile_side(wheel);
    // The tiles must stand where wheel_slot_at looks for them in apply_wheel_events, so the number
    // of letters and the wheel size used here have to match the ones used there.
    for (size_t j = 0; j < n; ++j) {
        const engine::Vec2 c = wheel_slot_centre(j, n, wheel);
        engine::Node style;
        style.position_type = engine::PositionType::Absolute;
        // Turns the slot's centre into the tile's top left corner. Half the tile is taken off, and
        // also the disc's border of 2, because an absolute child is placed from inside the border.
        // A centre at 102 with a tile of 40 gives 80. Changing the border width above means
        // changing the 2 here.
        style.left = Val::px(c.x - 2.0f - tile / 2.0f);
        style.top = Val::px(c.y - 2.0f - tile / 2.0f);
        style.width = Val::px(tile);
        style.height = Val::px(tile);
        style.justify_content = engine::JustifyContent::Center;
        style.align_items = engine::AlignItems::Center;
        engine::EntityCommands letter =
            in_disc.spawn(style, LetterView{j}, engine::BorderRadius::all(Val::px(tile / 2.0f)),
                          engine::BackgroundColor{palette::CLEAR}, engine::Pickable::IGNORE);
        engine::ChildSpawner in_letter(frame.commands(), letter.id());
        spawn_label(in_letter, "", fonts.bold, std::round(tile * 0.62f), palette::LIGHT);
    }
    // Added to the row rather than the disc, so they sit at the row's outer corners: Shuffle on
    // the left, Hint on the right.
    spawn_wordwheel_button(in_row, fonts, icon, {IntentKind::Shuffle}, utf8(SHUFFLE_ICON),
                           "Shuffle", true);
    spawn_wordwheel_button(in_row, fonts, icon, {IntentKind::Hint}, utf8(HINT_ICON), "Hint", false);
}

// The panel is built together with the level and kept hidden, so finishing a level only has to
// reveal it. Being absolute, it takes no part in the layout and nothing moves when it appears. It
// covers the frame from 72 down to the bottom.
void spawn_panel(engine::ChildSpawner& frame, const Fonts& fonts,
                 engine::Handle<engine::Font> icon) {
    engine::Node style;
    style.position_type = engine::PositionType::Absolute;
    style.left = Val::px(0);
    style.right = Val::px(0);
    style.top = Val::px(72);
    style.bottom = Val::px(0);
    style.padding = engine::UiRect::all(Val::px(24));
    style.flex_direction = engine::FlexDirection::Column;
    style.row_gap = Val::px(14);
    style.justify_content = engine::JustifyContent::Center;
    style.align_items = engine::AlignItems::Center;
    engine::Color ink = palette::INK;
    ink.a = 0.97f;
    // The z index puts it above the grid and wheel, which it would otherwise share a layer with.
    engine::EntityCommands panel = frame.spawn(style, Panel{}, engine::BackgroundColor{ink},
                                               engine::ZIndex{5}, engine::Visibility::Hidden);
    engine::ChildSpawner in_panel(frame.commands(), panel.id());
    const engine::TextLayout centred{engine::JustifyText::Center, engine::LineBreak::WordBoundary};
    spawn_label(in_panel, utf8(DONE_ICON), icon, 56.0f, palette::GOLD);
    spawn_label(in_panel, "", fonts.bold, 28.0f, palette::LIGHT, Txt::DoneTitle, centred);
    spawn_label(in_panel, "", fonts.regular, 17.0f, palette::MUTED, Txt::DoneBody, centred);

    engine::Node next;
    next.margin.top = Val::px(6);
    next.padding = engine::UiRect::axes(Val::px(22), Val::px(12));
    next.column_gap = Val::px(8);
    next.align_items = engine::AlignItems::Center;
    // The only button here with AutoFocus; the map button beside it has to be chosen.
    engine::EntityCommands next_button = in_panel.spawn(
        next, engine::Button{}, Focusable{}, AutoFocus{}, engine::BorderRadius::all(Val::px(12)),
        engine::BackgroundColor{palette::GREEN});
    // Queues the same intent as Enter in apply_wordwheel_keys, but without the short delay that is
    // checked there.
    push_on_activation(next_button, {IntentKind::NextLevel});
    engine::ChildSpawner in_next(frame.commands(), next_button.id());
    // This label carries a Txt value, so its wording can be changed later, whereas "Level map"
    // below has none and stays fixed.
    spawn_label(in_next, "Next level", fonts.bold, 19.0f, palette::DARK_GREEN, Txt::NextLabel);
    spawn_label(in_next, utf8(NEXT_ICON), icon, 20.0f, palette::DARK_GREEN);

    engine::Node map;
    map.padding = engine::UiRect::axes(Val::px(18), Val::px(10));
    map.border = engine::UiRect::all(Val::px(1));
    map.column_gap = Val::px(8);
    map.align_items = engine::AlignItems::Center;
    engine::EntityCommands map_button = in_panel.spawn(
        map, engine::Button{}, Focusable{}, engine::BorderRadius::all(Val::px(12)),
        engine::BackgroundColor{palette::CELL_FILL}, engine::BorderColor::all(palette::LINE_BLUE));
    push_on_activation(map_button, {IntentKind::LevelMap});
    engine::ChildSpawner in_map(frame.commands(), map_button.id());
    spawn_label(in_map, utf8(MAP_ICON), icon, 17.0f, palette::LIGHT);
    spawn_label(in_map, "Level map", fonts.bold, 17.0f, palette::LIGHT);
}

// Placed absolutely in the frame's top right corner, so it takes no room from the header or the
// grid.
void spawn_levels_button(engine::ChildSpawner& frame, const Fonts& fonts,
                         engine::Handle<engine::Font> icon, float window_width) {
    engine::Node style;
    style.position_type = engine::PositionType::Absolute;
    style.right = Val::px(16);
    style.top = Val::px(16);
    style.padding = engine::UiRect::axes(Val::px(14), Val::px(8));
    style.border = engine::UiRect::all(Val::px(1));
    style.column_gap = Val::px(6);
    style.align_items = engine::AlignItems::Center;
    engine::EntityCommands button = frame.spawn(
        style, engine::Button{}, Focusable{}, engine::BorderRadius::all(Val::px(10)),
        engine::BackgroundColor{palette::CELL_FILL}, engine::BorderColor::all(palette::LINE_BLUE));
    push_on_activation(button, {IntentKind::LevelMap});
    engine::ChildSpawner in_button(frame.commands(), button.id());
    spawn_label(in_button, utf8(MAP_ICON), icon, 17.0f, palette::LIGHT);
    // At exactly NARROW_WIDTH the word is still shown; below it the icon stands alone. The choice
    // is made while building, so a resized window needs a rebuild to change it.
    if (window_width >= NARROW_WIDTH) {
        spawn_label(in_button, "Levels", fonts.bold, 17.0f, palette::LIGHT);
    }
}

}  // namespace

// Encodes one code point as one to four bytes, depending on its size. The caller must pass a valid
// code point, as surrogates and values above 0x10FFFF are not rejected.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // The lead byte takes the upper bits and the next byte the low six. The middle dot 0xB7
        // becomes C2 B7, the bytes written out in KEY_HELP.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // The icons above fall in this range. 0xE182, for instance, gives EE from its top four
        // bits, 86 from the middle six and 82 from the last six.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The button is pinned to the bottom left or bottom right of its parent, depending on left, so a
// row has room for one on each side. icon_text is drawn with the icon font and must already be
// encoded, while label uses the bold text font.
void spawn_wordwheel_button(engine::ChildSpawner& row, const Fonts& fonts,
                            engine::Handle<engine::Font> icon, WordwheelIntent intent,
                            std::string_view icon_text, std::string_view label, bool left) {
    engine::Node style;
    style.position_type = engine::PositionType::Absolute;
    style.bottom = Val::px(0);
    (left ? style.left : style.right) = Val::px(0);
    style.width = Val::px(64);
    style.height = Val::px(64);
    style.border = engine::UiRect::all(Val::px(1));
    style.flex_direction = engine::FlexDirection::Column;
    style.row_gap = Val::px(2);
    style.justify_content = engine::JustifyContent::Center;
    style.align_items = engine::AlignItems::Center;
    engine::EntityCommands button = row.spawn(
        style, engine::Button{}, Focusable{}, WheelButton{}, engine::BorderRadius::all(Val::px(14)),
        engine::BackgroundColor{palette::BUTTON_FILL}, engine::BorderColor::all(palette::LINE_BLUE),
        engine::Visibility::Inherited);
    push_on_activation(button, intent);
    engine::ChildSpawner in_button(row.commands(), button.id());
    spawn_label(in_button, icon_text, icon, 24.0f, palette::LIGHT);
    spawn_label(in_button, label, fonts.bold, 13.0f, palette::LIGHT);
}

// The order of the calls is the order on screen: header, grid, pill, wheel and key help follow
// each other, while the panel and the Levels button are absolute and come last. The number of
// cells and letters is fixed here from state, so a level of another shape needs the tree built
// again.
void build_wordwheel_level_view(engine::ChildSpawner& frame, const Fonts& fonts,
                                engine::Handle<engine::Font> icon, const Play& state, float cell,
                                float wheel, float window_width) {
    spawn_header(frame, fonts, icon);
    spawn_grid(frame, fonts, state.play, cell);
    spawn_pill(frame, fonts);
    // This wheel size has to be the one used for hit testing, or presses would land beside the
    // letters.
    spawn_wheel(frame, fonts, icon, state, wheel);
    spawn_muted_text(frame, fonts.regular, KEY_HELP);
    spawn_panel(frame, fonts, icon);
    spawn_levels_button(frame, fonts, icon, window_width);
}

}  // namespace vorrel_games::games::wordwheel
