/*
 * Builds the sudoku screen as a tree of UI entities: a heading row, the board, the tool row, the
 * digit pad and a line of key help. One cell size, derived from the window, fixes the board and
 * the width of the rows around it. Texts that change during play are spawned blank or with a
 * starting value and carry marker components with an index, by which other systems can find them.
 * Presses are not handled here but pushed to the Intents queue. A resize discards the whole tree
 * and builds it again.
 */
#include "vorrel_games/games/sudoku/screen.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "engine/ui/pointer_events.hpp"
#include "vorrel_games/desktop/focus.hpp"
#include "vorrel_games/games/sudoku/play.hpp"
#include "vorrel_games/shell/builders.hpp"

namespace vorrel_games::games::sudoku {

namespace {

using engine::ChildSpawner;
using engine::Node;
using engine::Val;

// Each \xC2\xB7 pair is a middle dot in UTF-8. The space after it also ends the hex escape, which
// would otherwise swallow a following hex digit such as the 1 of "1-9".
constexpr const char* KEYS_LINE =
    "Keys: arrows move \xC2\xB7 1-9 fill in \xC2\xB7 N notes \xC2\xB7 Backspace erase \xC2\xB7 "
    "Z undo \xC2\xB7 H hint \xC2\xB7 Esc back \xC2\xB7 Tab for buttons";

// An entry's position in TOOLS is the number stored in its Tool and ToolPart markers, and
// spawn_tools relies on Notes being at index 2, so reordering the table affects both.
struct ToolSpec {
    char32_t icon;
    const char* label;
    IntentKind intent;
};
constexpr std::array<ToolSpec, 4> TOOLS = {{
    {0xE038, "Undo", IntentKind::Undo},
    {0xE21E, "Erase", IntentKind::Erase},
    {0xE3B4, "Notes", IntentKind::ToggleNotes},
    {0xE2DC, "Hint", IntentKind::Hint},
}};

// A press (not a click) pushes the intent: cells, pad keys and tools act at once.
void push_on_press(engine::EntityCommands& e, SudokuIntent intent) {
    // The intent is captured by value because the observer runs long after this call has returned.
    e.observe("sudoku_press",
              [intent](engine::On<engine::Pointer<engine::Press>>&,
                       engine::ResMut<Intents> intents) { intents->queue.push_back(intent); });
}

Node centred() {
    Node n;
    n.align_items = engine::AlignItems::Center;
    n.justify_content = engine::JustifyContent::Center;
    return n;
}

// The row is as wide as the board, so its outer items line up with the board's edges. The two name
// texts start empty and the clock at "0:00"; Txt 0, 1 and 2 identify them.
void spawn_hud(ChildSpawner& body, const Fonts& fonts, engine::Handle<engine::Font> icons,
               float grid) {
    Node row;
    row.flex_direction = engine::FlexDirection::Row;
    row.width = Val::px(grid);
    row.height = Val::px(30);
    row.align_items = engine::AlignItems::Center;
    row.justify_content = engine::JustifyContent::SpaceBetween;
    ChildSpawner hud(body.commands(), body.spawn(row).id());

    Node column;
    column.flex_direction = engine::FlexDirection::Column;
    ChildSpawner names(hud.commands(), hud.spawn(column).id());
    names.spawn(text_parts("", fonts.bold, 15.0f, CREAM), Txt{0});
    names.spawn(text_parts("", fonts.regular, 12.0f, MUTED), Txt{1});

    Node clock;
    clock.flex_direction = engine::FlexDirection::Row;
    clock.column_gap = Val::px(5);
    clock.align_items = engine::AlignItems::Center;
    ChildSpawner clock_row(hud.commands(), hud.spawn(clock).id());
    clock_row.spawn(text_parts(icon_text(0xE492), icons, 17.0f, MUTED));
    clock_row.spawn(text_parts("0:00", fonts.bold, 18.0f, CREAM), Txt{2});

    Node button;
    button.flex_direction = engine::FlexDirection::Row;
    button.padding = engine::UiRect::axes(Val::px(10), Val::px(5));
    button.border = engine::UiRect::all(Val::px(1));
    button.column_gap = Val::px(5);
    button.align_items = engine::AlignItems::Center;
    engine::EntityCommands new_game = hud.spawn(
        button, engine::BorderRadius::all(Val::px(10)), engine::Button{}, Focusable{},
        NewGameButton{}, engine::Visibility::Inherited,
        engine::BackgroundColor{engine::TRANSPARENT}, engine::BorderColor::all(BUTTON_BORDER));
    // This button has two observers, one for a pointer click and one for keyboard activation, and
    // both queue the same intent. Unlike the cells, pad keys and tools, it reacts to a completed
    // click and not to the press.
    const SudokuIntent choose = SudokuIntent::of(IntentKind::ChooseDifficulty);
    new_game.observe("sudoku_new_game_click", [choose](engine::On<engine::Pointer<engine::Click>>&,
                                                       engine::ResMut<Intents> intents) {
        intents->queue.push_back(choose);
    });
    new_game.observe("sudoku_new_game_activate",
                     [choose](engine::On<KeyActivate>&, engine::ResMut<Intents> intents) {
                         intents->queue.push_back(choose);
                     });
    ChildSpawner in_button(hud.commands(), new_game.id());
    in_button.spawn(text_parts(icon_text(0xE3D4), icons, 14.0f, MUTED));
    in_button.spawn(text_parts("New game", fonts.bold, 14.0f, MUTED));
}

void spawn_grid(ChildSpawner& body, const Fonts& fonts, float c) {
    // A box is three cells wide plus the two 1 px gaps between them.
    const float track = 3.0f * c + 2.0f;
    // The thick lines are the frame's own background showing through the 3 px gaps and border. The
    // total width is 3 * (3c + 2) + 2 * 3 + 2 * 3 = 9c + 18, the same figure spawn_sudoku_screen
    // uses for the other rows; with c = 40 both give 378. Changing a gap or border here means
    // changing that sum and sudoku_cell_size too.
    Node frame;
    frame.display = engine::Display::Grid;
    frame.grid_template_columns = engine::ui::repeat(3, {engine::GridTrack::px(track)});
    frame.grid_template_rows = engine::ui::repeat(3, {engine::GridTrack::px(track)});
    frame.row_gap = Val::px(3);
    frame.column_gap = Val::px(3);
    frame.border = engine::UiRect::all(Val::px(3));
    ChildSpawner grid(body.commands(), body.spawn(frame, engine::BorderRadius::all(Val::px(8)),
                                                  engine::BorderColor::all(GRID_FRAME),
                                                  engine::BackgroundColor{GRID_FRAME})
                                           .id());

    Node box;
    box.display = engine::Display::Grid;
    box.grid_template_columns = engine::ui::repeat(3, {engine::GridTrack::px(c)});
    box.grid_template_rows = engine::ui::repeat(3, {engine::GridTrack::px(c)});
    box.row_gap = Val::px(1);
    box.column_gap = Val::px(1);

    Node notes;
    // Absolute placement lays the notes over the whole cell without taking space from the centred
    // digit, which shares the same parent.
    notes.position_type = engine::PositionType::Absolute;
    notes.left = Val::px(0);
    notes.top = Val::px(0);
    notes.width = Val::px(c);
    notes.height = Val::px(c);
    notes.display = engine::Display::Grid;
    // The zero minimum lets a track become narrower than its text, so the nine note places stay
    // equal thirds whatever they contain.
    const engine::GridTrack fr_track = engine::GridTrack::minmax({engine::ui::TrackKind::Px, 0.0f},
                                                                 {engine::ui::TrackKind::Fr, 1.0f});
    notes.grid_template_columns = engine::ui::repeat(3, {fr_track});
    notes.grid_template_rows = engine::ui::repeat(3, {fr_track});

    const float digit = digit_size(c);
    const float note = note_size(c);
    for (uint64_t b = 0; b < 9; ++b) {
        ChildSpawner in_box(
            body.commands(),
            grid.spawn(box, engine::BackgroundColor{BOX}, engine::Pickable::IGNORE).id());
        // Boxes are filled one at a time, so the box number and the place inside it must be turned
        // into a row-by-row index. Box 5, r = 1, k = 2 gives row 3 * 1 + 1 = 4 and column 3 * 2 +
        // 2 = 8, so index 44.
        for (uint64_t r = 0; r < 3; ++r) {
            for (uint64_t k = 0; k < 3; ++k) {
                const uint64_t index = (3 * (b / 3) + r) * 9 + 3 * (b % 3) + k;
                engine::EntityCommands cell =
                    in_box.spawn(centred(), CellBg{index}, engine::BackgroundColor{CELL});
                push_on_press(cell, SudokuIntent::select(index));
                ChildSpawner in_cell(body.commands(), cell.id());
                in_cell.spawn(text_parts("", fonts.bold, digit, CREAM), CellValue{index});
                // The notes layer covers the cell, so it and its places are left out of picking; a
                // press there goes through to the cell, which holds the observer.
                ChildSpawner in_notes(body.commands(),
                                      in_cell.spawn(notes, engine::Pickable::IGNORE).id());
                // All nine note texts exist from the start, empty, so showing or hiding a note
                // needs only a text change and no new entities.
                for (uint8_t d = 1; d <= 9; ++d) {
                    ChildSpawner place(body.commands(),
                                       in_notes.spawn(centred(), engine::Pickable::IGNORE).id());
                    place.spawn(text_parts("", fonts.regular, note, MUTED), CellNote{index, d});
                }
            }
        }
    }
}

void spawn_tools(ChildSpawner& body, const Fonts& fonts, engine::Handle<engine::Font> icons,
                 float grid) {
    Node row;
    row.flex_direction = engine::FlexDirection::Row;
    row.width = Val::px(grid);
    row.height = Val::px(58);
    row.column_gap = Val::px(8);
    ChildSpawner tools(body.commands(), body.spawn(row).id());
    Node button = centred();
    button.flex_direction = engine::FlexDirection::Column;
    // Growing from a zero basis shares the row equally, so a long label does not make its button
    // wider than the others.
    button.flex_grow = 1.0f;
    button.flex_basis = Val::px(0);
    button.row_gap = Val::px(3);
    button.border = engine::UiRect::all(Val::px(1));
    Node label_row;
    label_row.flex_direction = engine::FlexDirection::Row;
    label_row.column_gap = Val::px(4);
    for (uint8_t t = 0; t < TOOLS.size(); ++t) {
        engine::EntityCommands tool = tools.spawn(
            button, engine::BorderRadius::all(Val::px(12)), engine::Button{},
            engine::BackgroundColor{BUTTON_FILL}, engine::BorderColor::all(BUTTON_BORDER), Tool{t});
        push_on_press(tool, SudokuIntent::of(TOOLS[t].intent));
        ChildSpawner in_tool(body.commands(), tool.id());
        in_tool.spawn(text_parts(icon_text(TOOLS[t].icon), icons, 22.0f, CREAM), ToolPart{t});
        ChildSpawner in_label(body.commands(), in_tool.spawn(label_row).id());
        in_label.spawn(text_parts(TOOLS[t].label, fonts.bold, 13.0f, CREAM), ToolPart{t});
        // Only the Notes tool shows a state beside its label. It starts as "off" and is marked Txt
        // 3, continuing the numbering begun in spawn_hud.
        if (t == 2) in_label.spawn(text_parts("off", fonts.bold, 13.0f, MUTED), Txt{3});
    }
}

void spawn_pad(ChildSpawner& body, const Fonts& fonts, float grid) {
    Node row;
    row.flex_direction = engine::FlexDirection::Row;
    row.width = Val::px(grid);
    row.height = Val::px(62);
    row.column_gap = Val::px(5);
    ChildSpawner pad(body.commands(), body.spawn(row).id());
    Node button = centred();
    button.flex_direction = engine::FlexDirection::Column;
    button.flex_grow = 1.0f;
    button.flex_basis = Val::px(0);
    button.border = engine::UiRect::all(Val::px(1));
    for (uint8_t d = 1; d <= 9; ++d) {
        engine::EntityCommands key =
            pad.spawn(button, engine::BorderRadius::all(Val::px(10)), engine::Button{},
                      engine::BackgroundColor{BUTTON_FILL}, engine::BorderColor::all(BUTTON_BORDER),
                      PadKey{d});
        // A pad key queues its digit without a cell; apply_playing puts it in whichever cell is
        // selected when the intent is applied.
        push_on_press(key, SudokuIntent::digit_of(d));
        ChildSpawner in_key(body.commands(), key.id());
        in_key.spawn(
            text_parts(std::string(1, static_cast<char>('0' + d)), fonts.bold, 28.0f, CREAM),
            PadDigit{d});
        in_key.spawn(text_parts("9", fonts.regular, 11.0f, MUTED), PadLeft{d});
    }
}

}  // namespace

// Takes the tighter of the two directions, removes the 18 px of lines and shares the rest among
// nine cells in whole pixels. A window of 800 by 900 leaves min(768, 583) - 18 = 565, so cells of
// 62. The result stays within 20 to 64, and the lower bound wins even when the board then needs
// more room than was left.
float sudoku_cell_size(float width, float height) {
    const float room = std::min(width - 32.0f, height - 317.0f) - 18.0f;
    return std::min(64.0f, std::max(20.0f, std::floor(room / 9.0f)));
}

float digit_size(float cell) {
    return std::round(0.62f * cell);
}

// Three rows of notes at this size take about 0.84 of the cell's height, so they fit inside it. A
// cell of 62 gives notes of 17 and, from digit_size, a digit of 38.
float note_size(float cell) {
    return std::round(0.28f * cell);
}

// Encodes a code point as exactly three UTF-8 bytes, which is correct only from U+0800 to U+FFFF
// outside the surrogates; the icons used here lie in that range. For example, 0xE038 becomes EE 80
// B8.
std::string icon_text(char32_t cp) {
    std::string out;
    out += static_cast<char>(0xE0 | ((cp >> 12) & 0x0F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
    return out;
}

void spawn_sudoku_screen(engine::Commands& commands, const Fonts& fonts,
                         engine::Handle<engine::Font> icons, float cell) {
    engine::EntityCommands root = spawn_game_frame(commands, fonts, "Sudoku");
    // sudoku_rebuild_screen finds the old tree by this marker; without it a resize would leave the
    // previous screen standing under the new one.
    root.insert(Root{});
    const float grid = 9.0f * cell + 18.0f;
    Node body_style;
    body_style.flex_direction = engine::FlexDirection::Column;
    body_style.flex_grow = 1.0f;
    body_style.align_items = engine::AlignItems::Center;
    body_style.row_gap = Val::px(12);
    ChildSpawner under_root(commands, root.id());
    ChildSpawner body(commands, under_root.spawn(body_style, Body{}).id());
    spawn_hud(body, fonts, icons, grid);
    spawn_grid(body, fonts, cell);
    spawn_tools(body, fonts, icons, grid);
    spawn_pad(body, fonts, grid);
    spawn_muted_text(body, fonts.regular, KEYS_LINE);
}

vg::Status sudoku_spawn_screen(
    engine::Res<Fonts> fonts, engine::Res<engine::AssetServer> assets,
    engine::Single<const engine::Window, engine::With<engine::PrimaryWindow>> window,
    engine::Commands commands) {
    const engine::Handle<engine::Font> icons = assets->load<engine::Font>(ICON_FONT_PATH);
    spawn_sudoku_screen(commands, *fonts, icons,
                        sudoku_cell_size((*window)->width(), (*window)->height()));
    return vg::success();
}

void sudoku_rebuild_screen(engine::MessageReader<engine::WindowResized> resized,
                           engine::Res<Fonts> fonts, engine::Res<engine::AssetServer> assets,
                           engine::Query<engine::Entity, engine::With<Root>> roots,
                           engine::Commands commands) {
    // A drag can send many resize messages in one frame. All are read, but only the last size is
    // kept, so the screen is rebuilt once at most.
    std::optional<engine::WindowResized> last;
    for (const engine::WindowResized* m : resized.read()) last = *m;
    if (!last) return;
    // The old tree goes before the new one is spawned. The new texts are back at their starting
    // values, so the draw systems have to fill them in again.
    for (engine::Entity root : roots) commands.entity(root).despawn();
    const engine::Handle<engine::Font> icons = assets->load<engine::Font>(ICON_FONT_PATH);
    spawn_sudoku_screen(commands, *fonts, icons, sudoku_cell_size(last->width, last->height));
}

}  // namespace vorrel_games::games::sudoku
