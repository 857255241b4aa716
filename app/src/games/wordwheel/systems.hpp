// The Wordwheel screen's systems, in the order the plugin chains them.
#pragma once

#include "engine/app.hpp"
#include "engine/app/time.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/platform/button_input.hpp"
#include "engine/platform/keyboard.hpp"
#include "engine/platform/mouse.hpp"
#include "engine/platform/pacing.hpp"
#include "engine/platform/touch.hpp"
#include "engine/platform/window.hpp"
#include "engine/ui/node.hpp"
#include "vorrel_games/desktop/focus.hpp"
#include "vorrel_games/family/hand_over.hpp"
#include "vorrel_games/games/wordwheel/keeping.hpp"
#include "vorrel_games/games/wordwheel/state.hpp"
#include "vorrel_games/shell/app_state.hpp"
#include "vorrel_games/shell/names.hpp"

namespace vorrel_games::games::wordwheel {

using PrimaryWindows = engine::Query<const engine::Window, engine::With<engine::PrimaryWindow>>;

// Hands Play, the keeper and the level store to the loader for whoever is signed in. The family
// resource is optional, so its absence does not stop the game from opening.
void wordwheel_load_person_progress(engine::MaybeRes<family::FamilyHandle> family,
                                    engine::ResMut<Play> play,
                                    engine::ResMut<ProgressKeeper> keeper,
                                    engine::ResMut<LevelStore> levels);
// Runs on entry and starts with no letters picked. If there is no primary window, nothing is
// spawned.
void wordwheel_spawn_screen(engine::Commands commands, engine::Res<Fonts> fonts,
                            engine::Res<engine::AssetServer> assets, engine::ResMut<Play> play,
                            engine::MaybeResMut<KeyFocus> focus, PrimaryWindows windows);
void wordwheel_set_arrow_focus(engine::Commands commands);
// Does nothing when the keeper has no write outstanding.
void wordwheel_flush_progress(engine::ResMut<ProgressKeeper> keeper);

// Runs ahead of the input systems. Acts after a resize or when Play's rebuild flag is set, because
// the screen is built for one given width and height.
void wordwheel_rebuild_screen(engine::Commands commands,
                              engine::MessageReader<engine::WindowResized> resized,
                              engine::Res<Fonts> fonts, engine::Res<engine::AssetServer> assets,
                              engine::ResMut<Play> play, engine::MaybeResMut<KeyFocus> focus,
                              PrimaryWindows windows,
                              engine::Query<engine::Entity, engine::With<Root>> roots);
// Reports an error only when the primary window cannot be had. A missing or unsized wheel and a
// frame without pointer events both return success and leave Play alone.
vg::Status wordwheel_drag_input(
    PrimaryWindows windows,
    engine::Query<const engine::ComputedNode, const engine::UiGlobalTransform,
                  engine::With<WheelNode>>
        wheels,
    engine::Res<engine::Touches> touches,
    engine::Res<engine::ButtonInput<engine::MouseButton>> mouse, engine::Res<Metrics> metrics,
    engine::Res<engine::Time> time, engine::ResMut<Play> play);
// Turns one frame's keys into changes to Play, queued intents, or a switch to Screen::Picker. It
// has to come before wordwheel_level_map_actions for a key's intent to take effect in the same
// update.
void wordwheel_keyboard_input(engine::MessageReader<engine::KeyboardInput> messages,
                              engine::Res<engine::ButtonInput<engine::KeyCode>> keys,
                              engine::MaybeRes<KeyFocus> focus, engine::Res<engine::Time> time,
                              engine::ResMut<Play> play, engine::ResMut<Intents> intents,
                              engine::ResMut<engine::NextState<Screen>> next);
void wordwheel_level_map_actions(engine::ResMut<Intents> intents, engine::ResMut<Play> play,
                                 engine::Res<engine::Time> time);
// Does two separate things: flushes an outstanding write when the app goes to the background, and
// records the levels listed in unsaved once a player is set.
void wordwheel_save_progress_system(engine::ResMut<Play> play,
                                    engine::ResMut<ProgressKeeper> keeper,
                                    engine::MessageReader<engine::AppLifecycle> lifecycle,
                                    engine::MessageReader<engine::WindowFocused> focus);
void wordwheel_autosave_level(engine::ResMut<Play> play, engine::ResMut<LevelStore> levels);
// Serves a single request, the scroll_map flag, by bringing the current level's tile into view.
// Needs the list laid out, so it may take more than one update.
void wordwheel_map_scroll(
    engine::ResMut<Play> play,
    engine::Query<const engine::ComputedNode, const engine::UiGlobalTransform,
                  engine::ScrollPosition, engine::With<map::MapScroll>>
        lists,
    engine::Query<const map::MapTile, const engine::ComputedNode, const engine::UiGlobalTransform>
        tiles);
void wordwheel_map_follow_focus(engine::Commands commands, engine::MaybeRes<KeyFocus> focus,
                                engine::Query<engine::Entity, engine::With<map::MapTile>> tiles,
                                engine::MessageWriter<engine::RequestRedraw> redraw);
// Clears feedback, shake and bonus flash too, not pops alone.
void wordwheel_expire_cell_pops(engine::ResMut<Play> play, engine::Res<engine::Time> time);
void wordwheel_draw_grid(
    engine::Res<Play> play, engine::Res<engine::Time> time,
    engine::Query<const CellView, engine::BackgroundColor, engine::BorderColor, engine::UiTransform,
                  const engine::Children>
        cells,
    engine::Query<engine::Text, engine::TextColor, engine::With<CellLetter>> letters);
// The texts query leaves out CellLetter, so this system and wordwheel_draw_grid never write the
// same text.
void wordwheel_draw_wheel(
    engine::Res<Play> play, engine::Res<Metrics> metrics,
    engine::Query<const Segment, engine::Node, engine::UiTransform> segments,
    engine::Query<const LetterView, engine::BackgroundColor, const engine::Children> tiles,
    engine::Query<engine::Text, engine::TextColor, engine::Without<CellLetter>> texts);
// The buttons query excludes Panel because both queries write Visibility; without that an entity
// could match both and be given two opposite values.
void wordwheel_draw_hud(
    engine::Res<Play> play, engine::Res<engine::Time> time,
    engine::Query<const Txt, engine::Text, engine::TextColor, engine::TextFont> texts,
    engine::Query<engine::BackgroundColor, engine::UiTransform, engine::With<WordPill>> pills,
    engine::Query<engine::Visibility, engine::With<Panel>> panels,
    engine::Query<engine::Visibility, engine::With<WheelButton>, engine::Without<Panel>> buttons);
// Belongs at the end of the chain, where the flags that earlier systems set or cleared are final
// for the update.
void wordwheel_keep_awake(engine::Res<Play> play, engine::Res<engine::Time> time,
                          engine::MessageWriter<engine::RequestRedraw> redraw);

}  // namespace vorrel_games::games::wordwheel
