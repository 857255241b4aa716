// The screen's systems that gather one frame's inputs, hand them to the decisions of
// input.hpp, intents.hpp, driver.hpp and keep.hpp, and apply the outcome.
#pragma once

#include "engine/app.hpp"
#include "engine/app/time.hpp"
#include "engine/platform/button_input.hpp"
#include "engine/platform/keyboard.hpp"
#include "engine/platform/mouse.hpp"
#include "engine/platform/pacing.hpp"
#include "engine/platform/touch.hpp"
#include "engine/platform/window.hpp"
#include "games/marbleglide/keep.hpp"
#include "games/marbleglide/markers.hpp"
#include "games/marbleglide/progress_store.hpp"
#include "games/marbleglide/scene.hpp"
#include "vorrel_games/desktop/focus.hpp"
#include "vorrel_games/shell/app_state.hpp"

namespace vorrel_games::games::marbleglide {

// Takes the World itself instead of named parameters, so the signature does not tell what it reads
// or writes; look at the body before changing when it runs.
void marbleglide_enter(engine::World& world);
// KeptRuns may be absent here, while Mg and ProgressStore are required.
void marbleglide_keep_on_exit(engine::ResMut<Mg> mg, engine::MaybeResMut<KeptRuns> kept,
                              engine::ResMut<ProgressStore> progress);

// Three sources can report that the player is away: the app's lifecycle, the window's focus and
// its occlusion.
void marbleglide_auto_pause(engine::ResMut<Mg> mg,
                            engine::MessageReader<engine::AppLifecycle> lifecycle,
                            engine::MessageReader<engine::WindowFocused> focus,
                            engine::MessageReader<engine::WindowOccluded> occluded);
// Looks at the state of the mouse and touches, not at a pointer event. The observer on the
// screen's root reports only the start of a press, so its end has to be found another way.
void marbleglide_end_pointer_press(engine::ResMut<Mg> mg,
                                   engine::Res<engine::ButtonInput<engine::MouseButton>> mouse,
                                   engine::Res<engine::Touches> touches);
// Shares the Intents list with the button and screen observers. Both focus resources are optional,
// so the body must cope with either being absent.
void marbleglide_keyboard_input(engine::ResMut<Mg> mg,
                                engine::Res<engine::ButtonInput<engine::KeyCode>> keys,
                                engine::MaybeRes<KeyFocus> focus,
                                engine::MaybeRes<PanelFocus> panel, engine::ResMut<Intents> intents);
void marbleglide_apply_intents(engine::World& world);
void marbleglide_step_run(engine::ResMut<Mg> mg, engine::Res<engine::Time> time,
                          engine::ResMut<ProgressStore> progress);
void marbleglide_rebuild_panels(engine::ResMut<Mg> mg, engine::Res<Fonts> fonts,
                                engine::Res<IconFont> icons, PrimaryWindows windows,
                                engine::Query<engine::Entity, engine::With<panels::PanelHost>> hosts,
                                engine::Commands commands);
// Mg is read-only here, so pacing cannot alter the run or mark it as changed.
void marbleglide_pace_frames(engine::Res<Mg> mg, engine::Res<engine::Time> time,
                             engine::ResMut<engine::UpdateSettings> settings,
                             engine::MessageWriter<engine::RequestRedraw> redraw);
// Listens to lifecycle and focus but, unlike the auto-pause, not to occlusion.
void marbleglide_autosave(engine::Res<Mg> mg, engine::MaybeResMut<KeptRuns> kept,
                          engine::ResMut<ProgressStore> progress,
                          engine::MessageReader<engine::AppLifecycle> lifecycle,
                          engine::MessageReader<engine::WindowFocused> focus);

}  // namespace vorrel_games::games::marbleglide
