#include "vorrel_games/run_app.hpp"

#include "vorrel_games/crashlog/error_log.hpp"
#include "vorrel_games/desktop/focus.hpp"
#include "vorrel_games/shell/app_state.hpp"
#include "vorrel_games/shell/games.hpp"
#include "vorrel_games/shell/pacing.hpp"

#include "engine/platform/platform_plugin.hpp"
#include "engine/platform/render_target.hpp"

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
    // The engine's window, renderer, input and assets (window size from VG_WINDOW is
    // still to come; this opens the default size).
    engine::Window window;
    window.title = "Vorrel Games";
    window.requested_width = 430;
    window.requested_height = 880;
    window.min_width = 360;
    window.min_height = 640;
    app.add_plugin(engine::DefaultPlugins{window, "assets", false});
    app.insert_resource(engine::ClearColor{18 / 255.0f, 21 / 255.0f, 39 / 255.0f, 1.0f});
    add_shell(app);
    (void)app.run();
    return 0;
}

}  // namespace vorrel_games
