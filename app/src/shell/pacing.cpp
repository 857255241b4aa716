#include "vorrel_games/shell/pacing.hpp"

namespace vorrel_games {

bool wants_steady_frames(Screen entered, uint8_t game, const Playable& playable,
                         const SteadyFrames& steady) {
    return entered == Screen::Game && playable.contains(game) && steady.contains(game);
}

void settle_after_screen_change(engine::MessageReader<engine::StateTransitionEvent<Screen>> changes,
                                engine::Res<CurrentGame> current, engine::ResMut<SettleFrames> settle) {
    for (const auto* change : changes.read()) {
        settle->count = SETTLE_FRAMES_AFTER_CHANGE;
        engine::log::info("vorrel_games", "{}",
                          screen_change_line(change->exited, change->entered, current->index));
    }
}

}  // namespace vorrel_games
