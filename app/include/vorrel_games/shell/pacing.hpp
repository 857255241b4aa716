// Frame pacing: how long the event loop may sleep on each screen, and the burst of
// frames after a screen change or while pictures and fonts load.
#pragma once

#include <cstdint>

#include "engine/app.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/platform/pacing.hpp"
#include "vorrel_games/shell/app_state.hpp"

namespace vorrel_games {

// Until the first screen is entered: 1/60 s with focus (raw device input wakes the
// loop too), 1 s without.
[[nodiscard]] engine::UpdateSettings startup_update_settings();

// Whether the screen just entered needs a frame every 1/60 s: a playable game listed
// in SteadyFrames. Everything else sleeps up to 5 s with focus and 60 s without.
[[nodiscard]] bool wants_steady_frames(Screen entered, uint8_t game, const Playable& playable,
                                       const SteadyFrames& steady);
// The pacing for a screen; only user and window events wake the loop early.
[[nodiscard]] engine::UpdateSettings screen_update_settings(bool steady);

// Whether an asset in this state is still to be waited for: a failed or unknown asset
// never is, so a missing picture cannot keep the program drawing.
[[nodiscard]] bool still_loading(engine::AssetLoadStatus status);
template <typename T>
[[nodiscard]] bool asset_still_loading(const engine::AssetServer& server, engine::Handle<T> asset) {
    return still_loading(server.load_status(asset));
}

// On entering any screen: sets both pacing modes for it.
void reset_update_mode(engine::Res<engine::State<Screen>> screen, engine::Res<CurrentGame> current,
                       engine::Res<Playable> playable, engine::Res<SteadyFrames> steady,
                       engine::ResMut<engine::UpdateSettings> settings);

// Every frame: each screen change asks for SETTLE_FRAMES_AFTER_CHANGE frames and logs
// the "screen: … -> …" line.
void settle_after_screen_change(engine::MessageReader<engine::StateTransitionEvent<Screen>> changes,
                                engine::Res<CurrentGame> current,
                                engine::ResMut<SettleFrames> settle);

}  // namespace vorrel_games
