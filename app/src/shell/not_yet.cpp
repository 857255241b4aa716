/*
 * Shows a placeholder for a game that is not playable, inside the same frame as real games, and
 * lets Escape lead back to the picker.
 */
#include "vorrel_games/shell/not_yet.hpp"

#include "vg_core/games.hpp"
#include "vorrel_games/shell/builders.hpp"
#include "vorrel_games/shell/games.hpp"

namespace vorrel_games {

void build_not_yet_screen(engine::Commands commands, engine::Res<Fonts> fonts,
                          engine::Res<CurrentGame> current) {
    const auto& row = vg_core::game_info(current->index);
    engine::EntityCommands frame = spawn_game_frame(commands, *fonts, row.name);
    engine::ChildSpawner in_frame(commands, frame.id());
    // Spawned under the frame, so it goes away with it when the game screen is left.
    spawn_text(in_frame, text_node(NOT_YET_SENTENCE, fonts->regular, 17.0f, MUTED_TEXT));
}

void leave_not_yet_screen(engine::Res<engine::ButtonInput<engine::KeyCode>> keys,
                          engine::ResMut<engine::NextState<Screen>> next) {
    // just_pressed is true for one frame per press, so holding the key does not repeat the
    // request.
    if (keys->just_pressed(engine::KeyCode::Escape)) next->set(Screen::Picker);
}

void add_leave_not_yet_screen(engine::App& app) {
    // Asked each frame, so a game marked playable after this keeps its own Escape.
    app.add_systems(engine::Update, engine::system("leave_not_yet_screen", leave_not_yet_screen)
                                        .run_if(screen_is_game())
                                        .run_if(game_not_playable()));
}

}  // namespace vorrel_games
