/*
 * Assembles and runs the application. run_app installs the crash hook, build_app adds the engine's
 * plugins and then add_shell adds the resources, screens, games and desktop parts. That order
 * matters: add_shell reads the asset server from the world, and the systems it registers rely on
 * the resources it inserts. Systems then pass control between screens through the Screen state.
 */
#include "vorrel_games/run_app.hpp"

#include "engine/platform/platform_plugin.hpp"
#include "engine/platform/render_target.hpp"
#include "engine/render/mesh2d.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "vorrel_games/crashlog/error_log.hpp"
#include "vorrel_games/desktop/desktop_plugin.hpp"
#include "vorrel_games/desktop/focus.hpp"
#include "vorrel_games/family/family_plugin.hpp"
#include "vorrel_games/shell/app_state.hpp"
#include "vorrel_games/shell/games.hpp"
#include "vorrel_games/shell/loading.hpp"
#include "vorrel_games/shell/not_yet.hpp"
#include "vorrel_games/shell/pacing.hpp"
#include "vorrel_games/shell/picker.hpp"
#include "vorrel_games/shell/scroll.hpp"
#include "vorrel_games/shell/startup_config.hpp"

namespace vorrel_games {

engine::Window primary_window(shell::WindowSize size) {
    engine::Window window;
    window.title = "Vorrel Games";
    window.requested_width = static_cast<float>(size.width);
    window.requested_height = static_cast<float>(size.height);
    window.min_width = 360;
    window.min_height = 640;
    window.centered = true;
    return window;
}

void spawn_camera(engine::Commands commands) {
    commands.spawn(engine::Camera2d{});
}

// Sets up what does not depend on a real window, so it can be used on an app with a different
// plugin set. Unless Fonts is already present, an AssetServer must be in the world before the
// call.
void add_shell(engine::App& app, ShellOptions options) {
    // The UI is part of the engine's standard set; add it when the set does not.
    if (!app.has_plugin<engine::UiPlugin>()) app.add_plugin(engine::UiPlugin{});
    engine::World& world = app.world();
    app.insert_resource(startup_update_settings());
    app.insert_resource(
        engine::ClearColor{CLEAR_COLOUR[0], CLEAR_COLOUR[1], CLEAR_COLOUR[2], CLEAR_COLOUR[3]});
    // Clocks and family are moved out of options separately, so neither may be read from it again
    // after its own move.
    app.insert_resource(std::move(options.clocks));
    app.insert_resource(CurrentGame{0});
    // Fonts inserted by the caller beforehand are kept, and then nothing is loaded here.
    if (!world.get_resource<Fonts>()) {
        const auto& assets = world.resource<engine::AssetServer>();
        app.insert_resource(Fonts{assets.load<engine::Font>(REGULAR_FONT_PATH),
                                  assets.load<engine::Font>(BOLD_FONT_PATH)});
    }
    // init_resource leaves an existing value alone, which mark_playable and mark_steady_frames
    // also count on when several games add themselves to one set.
    app.init_resource<Playable>();
    app.init_resource<SteadyFrames>();
    app.init_resource<SettleFrames>();
    app.init_resource<KeyFocus>();
    app.init_state(Screen::Picker);
    // Registered before any screen's own OnEnter systems, so that a screen that sets
    // its own pacing on entry is not overwritten.
    for (Screen screen : {Screen::Picker, Screen::SignIn, Screen::Game})
        app.add_systems(engine::OnEnter(screen),
                        engine::system("reset_update_mode", reset_update_mode));

    app.add_plugin(family::FamilyPlugin{std::move(options.family)});
    app.add_plugin(GamesPlugin{});

    app.add_systems(engine::Startup, engine::system("spawn_camera", spawn_camera));
    app.add_systems(engine::OnEnter(Screen::Picker), engine::system("build_picker", build_picker));
    // The condition is tested on entry to the game screen, so a playable game builds its own
    // screen and this one stays out of its way.
    app.add_systems(
        engine::OnEnter(Screen::Game),
        engine::system("build_not_yet_screen", build_not_yet_screen).run_if(game_not_playable()));
    // These two run on each screen, unlike the grid layout below, which is limited to the picker:
    // a screen change sets the settle count and the loading check uses it up.
    app.add_systems(
        engine::Update,
        engine::group(engine::system("settle_after_screen_change", settle_after_screen_change),
                      engine::system("keep_awake_while_loading", keep_awake_while_loading)));
    app.add_systems(engine::Update, engine::system("layout_picker_grid", layout_picker_grid)
                                        .run_if(engine::in_state(Screen::Picker)));

    app.add_plugin(DesktopPlugin{});
    add_scrolling(app);
}

// The folder is taken by value and moved into the plugins. The size is used as given, so callers
// clamp it first, as build_app does.
engine::DefaultPlugins default_plugins(shell::WindowSize size, std::string asset_folder,
                                       bool headless) {
    engine::DefaultPlugins plugins;
    plugins.primary_window = primary_window(size);
    plugins.asset_folder = std::move(asset_folder);
    plugins.headless = headless;
    return plugins;
}

void build_app(engine::App& app) {
    // Set before any plugin is added, so that errors raised while they are being built can reach
    // the log too.
    app.set_error_handler([](const engine::EngineError& e) { crashlog::log_app_error(e); });
    const shell::WindowSize size = shell::clamp_window_size(shell::window_size_from_env());
    // Must come before add_shell, which loads its fonts through the asset server.
    app.add_plugin(default_plugins(size, shell::asset_folder_from_env(), false));
    add_shell(app);
}

int run_app() {
    // First, so that a failure in any later step is logged.
    crashlog::install_crash_hook();
    engine::App app;
    build_app(app);
    (void)app.run();  // the loop's own exit value is not used
    return 0;
}

}  // namespace vorrel_games
