// What happens to a level in play: opening it, judging a spelled word, finishing it,
// and the queued requests of buttons, tiles and keys. All of it works on Play alone.
#pragma once

#include <cstdint>
#include <span>

#include "vorrel_games/games/wordwheel/state.hpp"

namespace vorrel_games::games::wordwheel {

// Puts level `index` into play, keeping what belongs to the person and to the run.
void open_wordwheel_level(Play& state, uint64_t index);

// Marks the level done once every grid word is found, moves the progress on and
// queues the level for saving.
void wordwheel_level_done(Play& state, float now);

// Tries the word spelled on the wheel; the path is empty afterwards.
void submit_wordwheel_guess(Play& state, float now);

// Carries out the requests in push order.
void apply_wordwheel_intents(Play& state, std::span<const WordwheelIntent> intents, float now);

}  // namespace vorrel_games::games::wordwheel
