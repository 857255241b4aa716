/*
 * Joins the world's resources to the functions that run the game. Entering sets up Mg, and key
 * presses become intents in a shared queue that marbleglide_apply_intents empties as one batch.
 * Stepping drives the run and finishes it when night falls, while the panel, frame pacing and
 * autosave systems follow the resulting state. KeptRuns is optional throughout, and progress is
 * flushed on exit and when the program goes to the background.
 */
#include "games/marbleglide/systems.hpp"

#include <vector>

#include "engine/app/log.hpp"
#include "engine/app/state.hpp"
#include "games/marbleglide/driver.hpp"
#include "games/marbleglide/input.hpp"
#include "games/marbleglide/intents.hpp"
#include "games/marbleglide/lifecycle.hpp"
#include "games/marbleglide/panels.hpp"
#include "games/marbleglide/sources.hpp"
#include "vg_core/marbleglide/shop.hpp"
#include "vorrel_games/keep/backgrounded.hpp"
#include "vorrel_games/shell/names.hpp"

namespace vorrel_games::games::marbleglide {

namespace mgr = vg_core::marbleglide;

// The player and the ticks are read before any resource is borrowed for writing. A missing
// KeptRuns is passed on as null.
void marbleglide_enter(engine::World& world) {
    const vg_core::PlayerKey player = signed_in_player(world);
    const uint64_t ticks = wall_ticks_now(world);
    engine::Mut<KeptRuns> kept = world.get_resource_mut<KeptRuns>();
    enter_screen(world.resource_mut<Mg>(), world.resource_mut<Intents>(),
                 world.resource_mut<ProgressStore>().store, kept ? &*kept : nullptr, player, ticks);
}

void marbleglide_keep_on_exit(engine::ResMut<Mg> mg, engine::MaybeResMut<KeptRuns> kept,
                              engine::ResMut<ProgressStore> progress) {
    // The run is kept first, then progress is flushed. The flush result is dropped, so leaving
    // goes ahead whatever it returns.
    keep_on_exit(*mg, kept ? &*kept : nullptr);
    (void)flush_progress(progress->store);
}

void marbleglide_auto_pause(engine::ResMut<Mg> mg,
                            engine::MessageReader<engine::AppLifecycle> lifecycle,
                            engine::MessageReader<engine::WindowFocused> focus,
                            engine::MessageReader<engine::WindowOccluded> occluded) {
    if (lifecycle.is_empty() && focus.is_empty() && occluded.is_empty()) return;
    std::vector<engine::AppLifecycle> l;
    std::vector<engine::WindowFocused> f;
    std::vector<engine::WindowOccluded> o;
    // Reading moves each reader past its messages, so one loss of focus is acted on once and not
    // again in later frames.
    for (const auto* m : lifecycle.read()) l.push_back(*m);
    for (const auto* m : focus.read()) f.push_back(*m);
    for (const auto* m : occluded.read()) o.push_back(*m);
    if (pause_when_left(*mg, leaves_the_program(l, f, o))) {
        engine::log::info(LOG_TARGET, "marbleglide: paused (app in the background or window left)");
    }
}

// Polls the held state instead of waiting for a release event, so a press can end wherever the
// pointer is let go. With no press under way it returns before taking Mg for writing.
void marbleglide_end_pointer_press(engine::ResMut<Mg> mg,
                                   engine::Res<engine::ButtonInput<engine::MouseButton>> mouse,
                                   engine::Res<engine::Touches> touches) {
    if (!mg.get().pointer_down) return;
    end_pointer_press(*mg, mouse->pressed(engine::MouseButton::Left), !touches->active().empty());
}

void marbleglide_keyboard_input(engine::ResMut<Mg> mg,
                                engine::Res<engine::ButtonInput<engine::KeyCode>> keys,
                                engine::MaybeRes<KeyFocus> focus,
                                engine::MaybeRes<PanelFocus> panel,
                                engine::ResMut<Intents> intents) {
    KeyboardFrame frame;
    frame.held = keys->get_pressed();
    frame.pressed = keys->get_just_pressed();
    // Needs the resource, a focused entity and a visible outline together. The untouched flag
    // counts only on top of that: a focused entity with its outline hidden leaves both values
    // false.
    frame.outline_shown = focus && focus->entity && focus->shown;
    frame.space_on_untouched_focus = frame.outline_shown && panel && panel->untouched;
    std::vector<MarbleIntent> pushed;
    read_keyboard(*mg, frame, pushed);
    // New intents go behind those already queued, which keeps the order in which they arrived.
    if (!pushed.empty()) {
        intents->list.insert(intents->list.end(), pushed.begin(), pushed.end());
    }
}

void marbleglide_apply_intents(engine::World& world) {
    Intents& queue = world.resource_mut<Intents>();
    if (queue.list.empty()) return;
    // The whole queue is taken before anything is applied, so an intent added meanwhile waits for
    // the next call. The clear is needed because a moved-from vector is not guaranteed to be
    // empty.
    const std::vector<MarbleIntent> intents = std::move(queue.list);
    queue.list.clear();
    IntentContext ctx;
    // One time and one tick count serve the whole batch, so every intent in it sees the same
    // moment.
    ctx.now = world.resource<engine::Time>().elapsed_secs();
    ctx.wall_ticks = wall_ticks_now(world);
    const IntentEffects effects = apply_marble_intents(
        world.resource_mut<Mg>(), world.resource_mut<ProgressStore>().store, intents, ctx);
    if (effects.back) world.resource_mut<engine::NextState<Screen>>().set(Screen::Picker);
    // Asks for a frame so that the effect is shown even when frames are drawn only on demand.
    world.write_message(engine::RequestRedraw{});
}

void marbleglide_step_run(engine::ResMut<Mg> mg, engine::Res<engine::Time> time,
                          engine::ResMut<ProgressStore> progress) {
    const DriveOutcome out = drive_run(*mg, time->delta_secs_f64());
    // The run is finished in the same frame in which the drive reports nightfall, using the state
    // the drive left behind.
    if (out.night_fell) finish_marble_run(*mg, progress->store);
}

void marbleglide_rebuild_panels(engine::ResMut<Mg> mg, engine::Res<Fonts> fonts,
                                engine::Res<IconFont> icons, PrimaryWindows windows,
                                engine::Query<engine::Entity, engine::With<panels::PanelHost>> hosts,
                                engine::Commands commands) {
    const Mg& state = mg.get();
    PanelKey key{state.phase, state.progress.coins,
                 unpack_levels(mgr::upgrade_levels(state.progress)),
                 std::string(mgr::marble_style(state.progress).key)};
    // The panel is rebuilt only when the phase, coins, upgrade levels or style differ from the
    // last build, so its buttons and their focus survive ordinary frames.
    if (state.panel_key && *state.panel_key == key) return;
    auto host = hosts.single();
    // Returning here leaves the old key in place, so the build is tried again next time. The new
    // key is stored only after the panel is built.
    if (!host) return;
    const engine::Entity host_entity = *host;
    // The old children must go before the new ones are queued, or the new panel would be removed
    // with them.
    commands.entity(host_entity).despawn_children();
    const auto size = primary_window_size(windows);
    const panels::PanelInputs in{*fonts, icons->handle,
                                 size ? (*size)[0] : panels::NO_WINDOW_WIDTH};
    engine::ChildSpawner under(commands, host_entity);
    panels::build_marble_panel(state, in, under);
    mg->panel_key = std::move(key);
}

void marbleglide_pace_frames(engine::Res<Mg> mg, engine::Res<engine::Time> time,
                             engine::ResMut<engine::UpdateSettings> settings,
                             engine::MessageWriter<engine::RequestRedraw> redraw) {
    if (needs_redraw(*mg, time->elapsed_secs())) redraw.write(engine::RequestRedraw{});
    const engine::UpdateSettings want = marble_update_settings(mg->phase);
    // Written only on a difference, so the settings are left alone while the phase asks for the
    // same pacing.
    if (settings.get() != want) *settings = want;
}

void marbleglide_autosave(engine::Res<Mg> mg, engine::MaybeResMut<KeptRuns> kept,
                          engine::ResMut<ProgressStore> progress,
                          engine::MessageReader<engine::AppLifecycle> lifecycle,
                          engine::MessageReader<engine::WindowFocused> focus) {
    // Worked out once and used twice: progress is flushed even without KeptRuns, and autosave is
    // told whether the program is in the background.
    const bool background = keep::app_backgrounded(lifecycle, focus);
    if (background) (void)flush_progress(progress->store);
    if (kept) autosave(*mg, *kept, background);
}

}  // namespace vorrel_games::games::marbleglide
