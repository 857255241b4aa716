// The Blockdrop screen's node tree, built empty on every entry; the every-frame
// systems fill it.
#include "systems.hpp"
#include "vg_core/games.hpp"
#include "vorrel_games/games/blockdrop/looks.hpp"
#include "vorrel_games/shell/builders.hpp"

namespace vorrel_games::games::blockdrop {

namespace {

using engine::Val;

constexpr engine::Color MUTED = engine::Color::srgb_u8(165, 171, 201);
constexpr engine::Color LIGHT = engine::Color::srgb_u8(243, 241, 234);
constexpr engine::Color ORANGE = engine::Color::srgb_u8(255, 169, 77);
constexpr engine::Color GOLD = engine::Color::srgb_u8(245, 197, 66);

engine::Node column() {
    engine::Node n;
    n.flex_direction = engine::FlexDirection::Column;
    return n;
}

// Lays out score, combo badge and best score in one row. The two outer columns share the same 110
// px width, so spreading the free space between the items keeps the badge in the middle.
void spawn_hud(engine::ChildSpawner& main, const Fonts& fonts, const Icons& icons) {
    engine::Node hud;
    hud.align_items = engine::AlignItems::FlexEnd;
    hud.justify_content = engine::JustifyContent::SpaceBetween;
    engine::EntityCommands row = main.spawn(hud, Sized{Sized::Kind::BoardWidth});
    // Each nested ChildSpawner reuses the same command queue with another parent id, so the id
    // passed here decides where a node lands in the tree. The same pattern builds every level
    // below.
    engine::ChildSpawner in_row(main.commands(), row.id());

    engine::Node score_col = column();
    score_col.width = Val::px(110);
    engine::EntityCommands score = in_row.spawn(score_col);
    engine::ChildSpawner in_score(main.commands(), score.id());
    spawn_text(in_score, text_node("SCORE", fonts.bold, 12, MUTED));
    spawn_text(in_score, text_node("0", fonts.bold, 36, LIGHT), ScoreText{});

    engine::Node badge;
    badge.align_items = engine::AlignItems::Center;
    badge.column_gap = Val::px(6);
    badge.padding = {Val::px(12), Val::px(12), Val::px(5), Val::px(5)};
    badge.margin.bottom = Val::px(4);
    badge.border = engine::UiRect::all(Val::px(1));
    // The badge starts hidden and its ComboText starts empty, so a fresh screen shows no combo
    // until a system changes both.
    engine::EntityCommands pill =
        in_row.spawn(badge, ComboBadge{}, engine::BorderRadius::all(Val::px(999)),
                     engine::BackgroundColor{ORANGE.with_alpha(0.2f)},
                     engine::BorderColor::all(ORANGE.with_alpha(0.45f)), engine::Visibility::Hidden,
                     engine::UiTransform{});
    engine::ChildSpawner in_pill(main.commands(), pill.id());
    // This code point lies in the private use area, so it has to be drawn with the icon font; a
    // text font has no agreed glyph for it.
    spawn_text(in_pill, text_node("\xEE\x89\x82", icons.font, 16, ORANGE));  // U+E242
    spawn_text(in_pill, text_node("", fonts.bold, 16, ORANGE), ComboText{});

    engine::Node best_col = column();
    best_col.width = Val::px(110);
    best_col.align_items = engine::AlignItems::FlexEnd;
    engine::EntityCommands best = in_row.spawn(best_col);
    engine::ChildSpawner in_best(main.commands(), best.id());
    engine::Node label;
    label.align_items = engine::AlignItems::Center;
    label.column_gap = Val::px(4);
    engine::EntityCommands label_row = in_best.spawn(label);
    engine::ChildSpawner in_label(main.commands(), label_row.id());
    spawn_text(in_label, text_node("\xEE\x98\x94", icons.font, 13, GOLD));  // U+E614
    spawn_text(in_label, text_node("MY BEST", fonts.bold, 12, MUTED));
    spawn_text(in_best, text_node("0", fonts.bold, 24, LIGHT), BestText{});
}

// Stacks two layers inside one wrapper: the board with its cells, then the popup layer.
// blockdrop_animate_board writes the shake offset to the wrapper's transform, so cells and popups
// move together and neither needs an offset of its own.
void spawn_board(engine::ChildSpawner& main) {
    engine::EntityCommands wrap =
        main.spawn(engine::Node{}, BoardWrap{}, Sized{Sized::Kind::Board}, engine::UiTransform{});
    engine::ChildSpawner in_wrap(main.commands(), wrap.id());

    engine::Node frame;
    // Absolute position and full size make the frame follow whatever size the wrapper has, and
    // leave it out of the wrapper's flow so that the popup layer can cover the same area.
    frame.position_type = engine::PositionType::Absolute;
    frame.left = Val::px(0);
    frame.top = Val::px(0);
    frame.width = Val::percent(100);
    frame.height = Val::percent(100);
    frame.border = engine::UiRect::all(Val::px(1));
    engine::EntityCommands board = in_wrap.spawn(
        frame, BoardNode{}, engine::BorderRadius::all(Val::px(16)),
        engine::BackgroundColor{engine::Color::srgb_u8(14, 17, 32)},
        engine::BorderColor::all(engine::Color::srgba(1, 1, 1, 0.05f)), engine::Pickable::IGNORE);
    engine::ChildSpawner in_board(main.commands(), board.id());
    // Makes 7 rows of 8, 56 cells in all, each knowing its own row and column.
    // blockdrop_draw_board skips any cell beyond row 6 or column 7, so a change to these limits
    // has to be made there too.
    for (uint32_t r = 0; r < 7; ++r) {
        for (uint32_t c = 0; c < 8; ++c) {
            engine::Node cell;
            cell.position_type = engine::PositionType::Absolute;
            // The node gets no position or size here; Sized carries the row and column for that.
            // The outline is present from the start, at zero width and transparent, because
            // blockdrop_draw_board queries for it and updates it in place.
            in_board.spawn(cell, CellNode{r, c}, Sized{Sized::Kind::Cell, r, c},
                           engine::BackgroundColor{EMPTY_CELL},
                           engine::BorderColor::all(EMPTY_CELL), engine::BorderRadius{},
                           engine::Outline{Val::px(0), Val::px(-2), engine::TRANSPARENT},
                           engine::UiTransform{}, engine::Pickable::IGNORE);
        }
    }

    // Copies the frame's full cover but drops its border, which would otherwise inset the content
    // by 1 px. It is spawned after the board so that popups are drawn over the cells.
    engine::Node layer = frame;
    layer.border = {};
    layer.align_items = engine::AlignItems::Center;
    layer.justify_content = engine::JustifyContent::Center;
    in_wrap.spawn(layer, PopupLayer{}, engine::Pickable::IGNORE);
}

void spawn_hint(engine::ChildSpawner& main, const Fonts& fonts, const Icons& icons) {
    engine::Node hint;
    hint.align_items = engine::AlignItems::Center;
    hint.justify_content = engine::JustifyContent::Center;
    hint.column_gap = Val::px(6);
    // Reserves the height of the row even while the hint text is empty, so a short hint appearing
    // does not push the content below it down.
    hint.min_height = Val::px(36);
    engine::EntityCommands row =
        main.spawn(hint, HintRow{}, Sized{Sized::Kind::BoardWidth}, engine::Visibility::Inherited);
    engine::ChildSpawner in_row(main.commands(), row.id());
    spawn_text(in_row, text_node("\xEE\x91\xAA", icons.font, 15, GOLD));  // U+E46A
    spawn_text(in_row, text_node("", fonts.bold, 14, GOLD), HintText{},
               engine::TextLayout{engine::JustifyText::Center, engine::LineBreak::WordBoundary});
}

// Builds the part with the three tray slots and, under them, the tip and the restart area. It
// fills the width it is given up to 560 px.
void spawn_side(engine::ChildSpawner& body, const Fonts& fonts, const Icons& icons) {
    engine::Node side = column();
    side.width = Val::percent(100);
    side.max_width = Val::px(560);
    side.row_gap = Val::px(12);
    engine::EntityCommands side_col = body.spawn(side, PlaySide{}, Sized{Sized::Kind::Side});
    engine::ChildSpawner in_side(body.commands(), side_col.id());

    engine::Node tray;
    tray.width = Val::percent(100);
    tray.row_gap = Val::px(10);
    tray.column_gap = Val::px(10);
    engine::EntityCommands tray_row = in_side.spawn(tray, Sized{Sized::Kind::Tray});
    engine::ChildSpawner in_tray(body.commands(), tray_row.id());
    for (uint32_t i = 0; i < 3; ++i) {
        engine::Node slot;
        // A zero basis with equal growth shares the width evenly, whatever shape a slot holds. In
        // a 560 px row with two 10 px gaps, each slot gets 180 px.
        slot.flex_grow = 1;
        slot.flex_basis = Val::px(0);
        slot.align_items = engine::AlignItems::Center;
        slot.justify_content = engine::JustifyContent::Center;
        engine::EntityCommands s = in_tray.spawn(
            slot, TraySlot{i}, Sized{Sized::Kind::Slot}, engine::BorderRadius::all(Val::px(14)),
            engine::BackgroundColor{engine::Color::srgb_u8(25, 29, 48)});
        // The observer sits on the slot itself. blockdrop_draw_tray replaces just the slot's
        // children when a piece changes, so the observer stays in place. The index must match the
        // piece's place in the game's tray.
        observe_tray_slot(s, i);
    }

    engine::Node bottom;
    bottom.width = Val::percent(100);
    // When the tip's 180 px basis and the restart area no longer fit side by side, the area wraps
    // onto a line of its own.
    bottom.flex_wrap = engine::FlexWrap::Wrap;
    bottom.align_items = engine::AlignItems::Center;
    bottom.justify_content = engine::JustifyContent::SpaceBetween;
    bottom.row_gap = Val::px(10);
    bottom.column_gap = Val::px(12);
    engine::EntityCommands bottom_row = in_side.spawn(bottom);
    engine::ChildSpawner in_bottom(body.commands(), bottom_row.id());

    engine::Node tip;
    tip.flex_grow = 1;
    tip.flex_basis = Val::px(180);
    tip.column_gap = Val::px(6);
    engine::EntityCommands tip_row = in_bottom.spawn(tip);
    engine::ChildSpawner in_tip(body.commands(), tip_row.id());
    spawn_text(in_tip, text_node("\xEE\x95\xBC", icons.font, 14, MUTED));  // U+E57C
    spawn_text(in_tip, text_node("Click or drag a shape onto the grid. Fill a whole row or "
                                 "column to clear it.",
                                 fonts.regular, 13, MUTED));

    engine::Node area;
    area.flex_grow = 1;
    area.flex_wrap = engine::FlexWrap::Wrap;
    area.align_items = engine::AlignItems::Center;
    area.justify_content = engine::JustifyContent::FlexEnd;
    area.row_gap = Val::px(6);
    area.column_gap = Val::px(8);
    in_bottom.spawn(area, RestartArea{});
}

}  // namespace

// Builds the tree from the outside in: game frame, play column, body, then the main column beside
// or above the side part, with the key help last in the frame. Parents have to be spawned first
// because children need their ids.
void blockdrop_spawn_screen(engine::Commands commands, engine::Res<Fonts> fonts,
                            engine::Res<Icons> icons) {
    // The title comes from the first entry of GAMES, so this screen depends on Blockdrop keeping
    // that place.
    engine::EntityCommands frame = spawn_game_frame(commands, *fonts, vg_core::GAMES[0].name);
    engine::ChildSpawner in_frame(commands, frame.id());

    engine::Node play = column();
    play.align_items = engine::AlignItems::Center;
    play.flex_grow = 1;
    play.flex_basis = Val::px(0);
    // Together with the zero basis this lets the column shrink below the height of its content.
    // With the automatic minimum, a tall board could push the key help out of the frame.
    play.min_height = Val::px(0);
    play.row_gap = Val::px(12);
    engine::EntityCommands play_col = in_frame.spawn(play);
    engine::ChildSpawner in_play(commands, play_col.id());

    // Starting from a copy keeps the same growing and shrinking rules one level down. The column
    // gap has no effect while the body is a single column; it spaces main and side once they stand
    // next to each other.
    engine::Node body = play;
    body.width = Val::percent(100);
    body.column_gap = Val::px(24);
    engine::EntityCommands body_node = in_play.spawn(body, PlayBody{}, Sized{Sized::Kind::Body});
    engine::ChildSpawner in_body(commands, body_node.id());

    engine::Node main = column();
    main.align_items = engine::AlignItems::Center;
    main.row_gap = Val::px(12);
    engine::EntityCommands main_col = in_body.spawn(main, PlayMain{});
    engine::ChildSpawner in_main(commands, main_col.id());
    // The order of these calls is the order on screen, from top to bottom.
    spawn_hud(in_main, *fonts, *icons);
    spawn_board(in_main);
    spawn_hint(in_main, *fonts, *icons);

    spawn_side(in_body, *fonts, *icons);

    // C2 B7 is the UTF-8 form of the middle dot. The space after each one also ends the hex
    // escape, which would otherwise swallow a following digit or a letter from A to F.
    spawn_muted_text(
        in_frame, fonts->regular,
        "Click a shape, then click the grid \xC2\xB7 Keys: 1 2 3 pick a shape \xC2\xB7 "
        "arrows move it \xC2\xB7 Enter places it \xC2\xB7 Esc puts it back \xC2\xB7 "
        "Tab for buttons");
}

}  // namespace vorrel_games::games::blockdrop
