// Frame pacing: how long the event loop may sleep on each screen, and the burst of
// frames after a screen change or while pictures and fonts load.
#pragma once

#include <cstdint>

#include "engine/app.hpp"
#include "vorrel_games/shell/app_state.hpp"

namespace vorrel_games {

// Whether the screen just entered needs a frame every 1/60 s: a playable game listed
// in SteadyFrames. Everything else sleeps up to 5 s with focus and 60 s without.
[[nodiscard]] bool wants_steady_frames(Screen entered, uint8_t game, const Playable& playable,
                                       const SteadyFrames& steady);

// Every frame: each screen change asks for SETTLE_FRAMES_AFTER_CHANGE frames and logs
// the "screen: … -> …" line.
void settle_after_screen_change(engine::MessageReader<engine::StateTransitionEvent<Screen>> changes,
                                engine::Res<CurrentGame> current, engine::ResMut<SettleFrames> settle);

}  // namespace vorrel_games
