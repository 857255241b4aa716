/*
 * Builds the interface pieces that the screens share: text, buttons and the frame round a game.
 * Each helper queues entities through the caller's Commands and hangs them under the given parent.
 * The overloads taking EntityCommands wrap the parent in a ChildSpawner and hand over to the ones
 * that take a spawner, so the styling is written once.
 */
#include "vorrel_games/shell/builders.hpp"

#include <string>

#include "engine/ui/pointer_events.hpp"
#include "vorrel_games/desktop/focus.hpp"

namespace vorrel_games {

// Pickable::IGNORE keeps the text out of pointer picking, so a press on a label counts for the
// button beneath it.
TextNode text_node(std::string_view text, engine::Handle<engine::Font> font, float size,
                   engine::Color colour) {
    return TextNode{engine::Node{}, engine::Text{std::string(text)}, engine::TextFont{font, size},
                    engine::TextColor{colour}, engine::Pickable::IGNORE};
}

void spawn_muted_text(engine::ChildSpawner& parent, engine::Handle<engine::Font> font,
                      std::string_view text) {
    // Breaks between words and centres the lines, as this small text may be wider than its parent.
    spawn_text(parent, text_node(text, font, 12.0f, MUTED_TEXT),
               engine::TextLayout{engine::JustifyText::Center, engine::LineBreak::WordBoundary});
}

void spawn_muted_text(engine::EntityCommands& parent, engine::Handle<engine::Font> font,
                      std::string_view text) {
    engine::ChildSpawner under(parent.commands(), parent.id());
    spawn_muted_text(under, font, text);
}

void spawn_back_button(engine::EntityCommands& parent, const Fonts& fonts) {
    engine::ChildSpawner under(parent.commands(), parent.id());
    spawn_back_button(under, fonts);
}

// Returns the root column with its header already in place, so whatever the caller adds lands
// below the header. The frame belongs to Screen::Game and is despawned on leaving it, children
// included, so callers need no clean-up for what they put inside.
engine::EntityCommands spawn_game_frame(engine::Commands& commands, const Fonts& fonts,
                                        std::string_view title) {
    engine::Node root;
    root.width = engine::Val::percent(100);
    root.height = engine::Val::percent(100);
    root.flex_direction = engine::FlexDirection::Column;
    root.padding = engine::UiRect::all(engine::Val::px(16));
    root.row_gap = engine::Val::px(16);
    engine::EntityCommands frame =
        commands.spawn(root, engine::DespawnOnExit<Screen>{Screen::Game});

    engine::Node header;
    header.flex_direction = engine::FlexDirection::Row;
    header.column_gap = engine::Val::px(14);
    header.align_items = engine::AlignItems::Center;
    engine::ChildSpawner under_root(commands, frame.id());
    engine::EntityCommands header_row = under_root.spawn(header);

    engine::ChildSpawner in_header(commands, header_row.id());
    spawn_back_button(in_header, fonts);
    spawn_text(in_header, text_node(title, fonts.bold, 24.0f, LIGHT_TEXT));
    return frame;
}

// Only asks for the change; the switch happens when the engine next applies state transitions, so
// the current screen still exists when this returns.
void request_picker(engine::ResMut<engine::NextState<Screen>> next) {
    next->set(Screen::Picker);
}

// The button does nothing when pressed until the caller attaches an action to the returned entity.
// Focusable is included so that it can take keyboard focus.
engine::EntityCommands spawn_plain_button(engine::ChildSpawner& parent, const Fonts& fonts,
                                          std::string_view label) {
    engine::Node style;
    style.padding = engine::UiRect::axes(engine::Val::px(14), engine::Val::px(8));
    style.border = engine::UiRect::all(engine::Val::px(1));
    engine::EntityCommands button = parent.spawn(
        style, engine::BorderRadius::all(engine::Val::px(10)), engine::Button{}, Focusable{},
        engine::BackgroundColor{BUTTON_FILL}, engine::BorderColor::all(BUTTON_EDGE));
    engine::ChildSpawner in_button(parent.commands(), button.id());
    in_button.spawn(text_node(label, fonts.bold, 17.0f, LIGHT_TEXT));
    return button;
}

void spawn_back_button(engine::ChildSpawner& parent, const Fonts& fonts) {
    spawn_button(parent, fonts, BACK_LABEL, request_picker, "all_games_button");
}

}  // namespace vorrel_games
