#include "vorrel_games/run_app.hpp"

#include "vorrel_games/crashlog/error_log.hpp"
#include "vorrel_games/desktop/focus.hpp"
#include "vorrel_games/shell/app_state.hpp"
#include "vorrel_games/shell/games.hpp"
#include "vorrel_games/shell/pacing.hpp"

namespace vorrel_games {

void add_shell(engine::App& app) {
    app.insert_resource(CurrentGame{0});
    app.init_resource<Playable>();
    app.init_resource<SteadyFrames>();
    app.init_resource<SettleFrames>();
    app.init_resource<KeyFocus>();
    app.init_state(Screen::Picker);
    // The family screens come with their own plugin, added here before the games.
    app.add_plugin(GamesPlugin{});
    app.add_systems(engine::Update,
                    engine::group(engine::system("settle_after_screen_change", settle_after_screen_change)));
}

int run_app() {
    // First, so that a failure in any later step is logged.
    crashlog::install_crash_hook();
    engine::App app;
    app.set_error_handler([](const engine::EngineError& e) { crashlog::log_app_error(e); });
    add_shell(app);
    (void)app.run();
    return 0;
}

}  // namespace vorrel_games
