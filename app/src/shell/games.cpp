#include "vorrel_games/shell/games.hpp"

#include "vorrel_games/games/wordwheel/plugin.hpp"

namespace vorrel_games {

void GamesPlugin::build(engine::App& app) {
    // Each game plugin is added here as it comes, in GAMES_WITH_PLUGINS order.
    app.add_plugin(games::wordwheel::WordwheelPlugin{});
}

void mark_playable(engine::App& app, uint8_t game) {
    app.init_resource<Playable>();
    app.world().resource_mut<Playable>().games.insert(game);
}

void mark_steady_frames(engine::App& app, uint8_t game) {
    app.init_resource<SteadyFrames>();
    app.world().resource_mut<SteadyFrames>().games.insert(game);
}

engine::Condition current_game_is(uint8_t game) {
    return engine::condition("current_game_is", [game](engine::Res<CurrentGame> current) {
        return current->index == game;
    });
}

engine::Condition game_not_playable() {
    return engine::condition("game_not_playable",
                             [](engine::Res<CurrentGame> current, engine::Res<Playable> playable) {
                                 return !playable->contains(current->index);
                             });
}

engine::Condition screen_is_game() {
    return engine::in_state(Screen::Game);
}

}  // namespace vorrel_games
