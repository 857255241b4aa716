/*
 * Decides how often the app wakes when nothing happens. Entering a screen runs reset_update_mode,
 * which picks steady frames or long idle waits from the current game's marks, while
 * settle_after_screen_change grants a few extra frames after each switch.
 */
#include "vorrel_games/shell/pacing.hpp"

namespace vorrel_games {
namespace {

constexpr double STARTUP_FRAME_SECS = 16'666'668e-9;
constexpr double STEADY_FRAME_SECS = 16'666'667e-9;
constexpr double IDLE_FOCUSED_SECS = 5.0;
constexpr double IDLE_UNFOCUSED_SECS = 60.0;

}  // namespace

engine::UpdateSettings startup_update_settings() {
    return {engine::UpdateMode::reactive(STARTUP_FRAME_SECS),
            engine::UpdateMode::reactive_low_power(1.0)};
}

// Both marks are needed: a game marked steady but not playable gets the placeholder screen, which
// can idle.
bool wants_steady_frames(Screen entered, uint8_t game, const Playable& playable,
                         const SteadyFrames& steady) {
    return entered == Screen::Game && playable.contains(game) && steady.contains(game);
}

// The first mode is for a focused window and the second for an unfocused one. Steady games use the
// same interval for both, so losing focus does not slow them.
engine::UpdateSettings screen_update_settings(bool steady) {
    if (steady) {
        return {engine::UpdateMode::reactive_low_power(STEADY_FRAME_SECS),
                engine::UpdateMode::reactive_low_power(STEADY_FRAME_SECS)};
    }
    return {engine::UpdateMode::reactive_low_power(IDLE_FOCUSED_SECS),
            engine::UpdateMode::reactive_low_power(IDLE_UNFOCUSED_SECS)};
}

// A failure counts as finished, or the app would be kept awake for good. An asset that is loaded
// itself still counts as loading until its dependencies are.
bool still_loading(engine::AssetLoadStatus status) {
    using engine::LoadState;
    if (status.state == LoadState::Unknown || status.state == LoadState::Failed) return false;
    switch (status.dependencies) {
        case LoadState::Loaded:
            return status.state != LoadState::Loaded;
        case LoadState::Failed:
            return false;
        default:
            return true;
    }
}

void reset_update_mode(engine::Res<engine::State<Screen>> screen, engine::Res<CurrentGame> current,
                       engine::Res<Playable> playable, engine::Res<SteadyFrames> steady,
                       engine::ResMut<engine::UpdateSettings> settings) {
    *settings = screen_update_settings(
        wants_steady_frames(screen->current, current->index, *playable, *steady));
}

void settle_after_screen_change(engine::MessageReader<engine::StateTransitionEvent<Screen>> changes,
                                engine::Res<CurrentGame> current,
                                engine::ResMut<SettleFrames> settle) {
    for (const auto* change : changes.read()) {
        // Set rather than added to, so several changes read together do not pile up frames.
        settle->count = SETTLE_FRAMES_AFTER_CHANGE;
        engine::log::info("vorrel_games", "{}",
                          screen_change_line(change->exited, change->entered, current->index));
    }
}

}  // namespace vorrel_games
