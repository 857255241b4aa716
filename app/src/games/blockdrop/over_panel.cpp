// The card over the board (the no-room offer and the game-over card) and the restart
// area with its confirm row, rebuilt only when what they show changes.
#include "engine/ui/pointer_events.hpp"
#include "systems.hpp"
#include "vorrel_games/family/hand_over.hpp"
#include "vorrel_games/shell/builders.hpp"

namespace vorrel_games::games::blockdrop {

namespace {

using engine::Val;

constexpr engine::Color LIGHT = engine::Color::srgb_u8(243, 241, 234);
constexpr engine::Color MUTED = engine::Color::srgb_u8(165, 171, 201);
constexpr engine::Color GOLD = engine::Color::srgb_u8(245, 197, 66);

struct ButtonStyle {
    engine::Color background, border, label;
    float pad_x, pad_y, size;
};
// Indexed by the style argument of blockdrop_panel_button: 0 is the filled main choice, 1 the
// quiet outlined one and 2 the red one for giving up a game. The index is not checked, so a new
// style needs a row here.
constexpr ButtonStyle STYLES[3] = {
    {engine::Color::srgb_u8(76, 217, 138), engine::Color::srgb_u8(76, 217, 138),
     engine::Color::srgb_u8(14, 42, 26), 22, 12, 18},
    {engine::TRANSPARENT, engine::Color::srgba(1, 1, 1, 0.14f), MUTED, 12, 8, 15},
    {engine::Color::srgb_u8(255, 107, 107), engine::Color::srgb_u8(255, 107, 107),
     engine::Color::srgb_u8(43, 12, 12), 12, 8, 15},
};

// These are UTF-8 bytes of private use code points, which have no standard glyph. They have to be
// drawn with the icon font, not with the text fonts.
constexpr const char* ICON_SECOND_CHANCE = "\xEE\x98\xBA";  // U+E63A
constexpr const char* ICON_END = "\xEE\xA8\xB8";            // U+EA38
constexpr const char* ICON_AGAIN = "\xEE\x80\xB6";          // U+E036
constexpr const char* ICON_YES = "\xEE\x93\xB6";            // U+E4F6
constexpr const char* ICON_NO = "\xEE\x82\x8A";             // U+E08A
constexpr const char* ICON_BEST = "\xEE\x98\x94";           // U+E614

// The width limit sits on a box around the text, so long lines break between words instead of
// stretching the card.
void wrapped(engine::ChildSpawner& parent, const Fonts& fonts, std::string_view text,
             float max_width) {
    engine::Node box;
    box.max_width = Val::px(max_width);
    engine::EntityCommands holder = parent.spawn(box);
    engine::ChildSpawner in_box(parent.commands(), holder.id());
    spawn_text(in_box, text_node(text, fonts.regular, 13, MUTED),
               engine::TextLayout{engine::JustifyText::Center, engine::LineBreak::WordBoundary});
}

// Shown while the game is stuck but not yet recorded. Both buttons only queue an intent, and the
// card goes away when handling that intent changes the over phase.
void fill_no_room(engine::ChildSpawner& card, const Play& play, const Fonts& fonts,
                  const Icons& icons) {
    spawn_text(card, text_node("No room for these shapes", fonts.bold, 22, LIGHT));
    spawn_text(card, text_node("Your score so far", fonts.regular, 15, MUTED));
    spawn_text(card, text_node(format_score_grouped(play.game.score), fonts.bold, 46, LIGHT));
    blockdrop_panel_button(card, fonts, icons.font, BlockdropAction::SecondChance,
                           ICON_SECOND_CHANCE, "Use my second chance", 0);
    wrapped(card, fonts, "Clears some space and gives you three new shapes. One per game.", 280);
    blockdrop_panel_button(card, fonts, icons.font, BlockdropAction::EndGame, ICON_END,
                           "End the game", 1);
}

// Relies on blockdrop_record_game_over having run before the phase changed, because that call sets
// the best scores and the saved status read here.
void fill_game_over(engine::ChildSpawner& card, const Play& play, const Fonts& fonts,
                    const Icons& icons) {
    const BlockdropGame& g = play.game;
    spawn_text(card, text_node("Game over", fonts.bold, 24, LIGHT));
    spawn_text(card, text_node("Your score", fonts.regular, 15, MUTED));
    spawn_text(card, text_node(format_score_grouped(g.score), fonts.bold, 50, LIGHT));
    // The stored best already includes this score by now, so the earlier best is passed along to
    // tell a new record from an old one.
    const BestLine best = best_line(g.score, play.best_before, play.best);
    if (best.new_best) {
        engine::Node row;
        row.align_items = engine::AlignItems::Center;
        row.column_gap = Val::px(6);
        engine::EntityCommands r = card.spawn(row);
        engine::ChildSpawner in_row(card.commands(), r.id());
        spawn_text(in_row, text_node(ICON_BEST, icons.font, 17, GOLD));
        spawn_text(in_row, text_node(best.text, fonts.bold, 17, GOLD));
    } else {
        spawn_text(card, text_node(best.text, fonts.regular, 15, MUTED));
    }
    spawn_text(card,
               text_node(stats_line(g.lines, g.best_combo, g.perfects), fonts.regular, 14, MUTED));
    // The notice depends on how the score's hand-over went, and it is left out while no status is
    // set.
    if (play.saved_status) wrapped(card, fonts, family::score_notice_text(*play.saved_status), 300);
    blockdrop_panel_button(card, fonts, icons.font, BlockdropAction::PlayAgain, ICON_AGAIN,
                           "Play again", 0);
}

}  // namespace

// Builds the button for the card and the restart area alike. The action travels in the PanelButton
// component and in both observers.
void blockdrop_panel_button(engine::ChildSpawner& parent, const Fonts& fonts,
                            engine::Handle<engine::Font> icon_font, BlockdropAction action,
                            const char* icon, std::string_view label, int style) {
    const ButtonStyle& s = STYLES[style];
    engine::Node n;
    n.align_items = engine::AlignItems::Center;
    n.column_gap = Val::px(8);
    n.padding = engine::UiRect::axes(Val::px(s.pad_x), Val::px(s.pad_y));
    n.border = engine::UiRect::all(Val::px(1));
    engine::EntityCommands button =
        parent.spawn(n, engine::Button{}, Focusable{}, PanelButton{static_cast<uint8_t>(action)},
                     engine::BorderRadius::all(Val::px(12)), engine::BackgroundColor{s.background},
                     engine::BorderColor::all(s.border));
    // Focus goes to the choice that carries on playing. In the confirm row that is the button for
    // keeping the game, so activating the focused button at once does not throw it away.
    if (action == BlockdropAction::PlayAgain || action == BlockdropAction::SecondChance ||
        action == BlockdropAction::RestartNo) {
        button.insert(AutoFocus{});
    }
    // A click and a key activation queue the same intent, and blockdrop_apply_intents carries it
    // out later. The action is captured by value because the observers outlive this call.
    button.observe(
        "blockdrop_panel_button_observer_2",
        [action](engine::On<engine::Pointer<engine::Click>>&, engine::ResMut<Intents> intents) {
            intents->queue.push_back(intent::Button{action});
        });
    button.observe("blockdrop_panel_button_observer_1",
                   [action](engine::On<KeyActivate>&, engine::ResMut<Intents> intents) {
                       intents->queue.push_back(intent::Button{action});
                   });
    engine::ChildSpawner in_button(parent.commands(), button.id());
    spawn_text(in_button, text_node(icon, icon_font, s.size, s.label));
    spawn_text(in_button, text_node(label, fonts.bold, s.size, s.label));
}

// Compares the phase stored on the existing panel with the current one, so the card is built once
// per phase and an unchanged phase costs only the lookup. The texts are therefore fixed when the
// card appears, and later changes to the score or status would not show.
void blockdrop_show_over_panel(engine::Commands commands, engine::Res<Play> play_res,
                               engine::Res<Fonts> fonts, engine::Res<Icons> icons,
                               engine::Single<engine::Entity, engine::With<BoardWrap>> wrap,
                               engine::Query<engine::Entity, const OverPanel> panels) {
    const Play& play = *play_res;
    std::optional<engine::Entity> current;
    for (auto [e, panel] : panels) {
        if (panel->phase == play.over) return;
        current = e;
        break;
    }
    // Going from the no-room offer to game over removes the old card and builds the new one in the
    // same run. Going back to no phase, as after a second chance, only removes it.
    if (current) commands.entity(*current).despawn();
    if (play.over == OVER_NONE) return;
    engine::Node card;
    // Absolute placement at full size lays the card over the whole board area without moving what
    // is under it.
    card.position_type = engine::PositionType::Absolute;
    card.left = Val::px(0);
    card.top = Val::px(0);
    card.width = Val::percent(100);
    card.height = Val::percent(100);
    card.padding = engine::UiRect::all(Val::px(16));
    card.flex_direction = engine::FlexDirection::Column;
    card.align_items = engine::AlignItems::Center;
    card.justify_content = engine::JustifyContent::Center;
    card.row_gap = Val::px(8);
    engine::ChildSpawner in_wrap(commands, *wrap);
    engine::EntityCommands panel = in_wrap.spawn(
        card, OverPanel{play.over}, engine::BorderRadius::all(Val::px(16)),
        engine::BackgroundColor{engine::Color::srgba(14 / 255.0f, 17 / 255.0f, 32 / 255.0f, 0.9f)},
        engine::GlobalZIndex{10});
    engine::ChildSpawner in_card(commands, panel.id());
    // OVER_NONE has returned already, so whatever is not the no-room offer gets the game-over
    // card. A further phase would need its own branch here.
    if (play.over == OVER_NO_ROOM) {
        fill_no_room(in_card, play, *fonts, *icons);
    } else {
        fill_game_over(in_card, play, *fonts, *icons);
    }
}

// The confirm flag on the area records which of the two contents it holds. An area whose flag
// already matches is left alone, so one spawned without children stays empty until the flag has to
// change.
void blockdrop_update_restart_area(engine::Commands commands, engine::Res<Play> play,
                                   engine::Res<Fonts> fonts, engine::Res<Icons> icons,
                                   engine::Single<engine::Entity, RestartArea> area_single) {
    auto [e, area] = *area_single;
    // An open question is also withdrawn when the game ends by itself, since the over card then
    // offers its own buttons.
    const bool wanted = play->confirm_restart && play->over == OVER_NONE;
    if (area.get().confirm == wanted) return;
    area->confirm = wanted;
    // Only the children go. The area entity stays and carries the flag for the next comparison.
    commands.entity(e).despawn_children();
    engine::ChildSpawner in_area(commands, e);
    if (wanted) {
        // The text holds because blockdrop_record_game_over ignores a game that is not stuck, so
        // answering yes in mid-game starts anew without recording a score.
        spawn_text(in_area, text_node("End this game? It won't count.", fonts->regular, 14, LIGHT));
        blockdrop_panel_button(in_area, *fonts, icons->font, BlockdropAction::RestartYes, ICON_YES,
                               "Yes, start over", 2);
        blockdrop_panel_button(in_area, *fonts, icons->font, BlockdropAction::RestartNo, ICON_NO,
                               "Keep playing", 1);
    } else {
        blockdrop_panel_button(in_area, *fonts, icons->font, BlockdropAction::Restart, ICON_AGAIN,
                               "Start a new game", 1);
    }
}

}  // namespace vorrel_games::games::blockdrop
