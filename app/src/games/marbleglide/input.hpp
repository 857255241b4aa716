// The keyboard, the end of a pointer press, pausing when the program is left and the
// frame pacing, as decisions over one frame's inputs.
#pragma once

#include <span>
#include <vector>

#include "engine/platform/keyboard.hpp"
#include "engine/platform/pacing.hpp"
#include "engine/platform/window.hpp"
#include "vorrel_games/games/marbleglide/state.hpp"

namespace vorrel_games::games::marbleglide {

// Keys that never press the marble; with the focus outline shown Enter, Space and the
// keypad's Enter also belong to the focused button.
[[nodiscard]] bool is_excluded_key(engine::KeyCode key, bool outline_shown);

struct KeyboardFrame {
    std::span<const engine::KeyCode> held;
    std::span<const engine::KeyCode> pressed;  // this frame
    bool outline_shown = false;
    // Space fell on an auto-focused button the keyboard has not moved from, which the
    // focus rules ignore; before a run it starts the run, as the hint line says.
    bool space_on_untouched_focus = false;
};

// Sets `key_down` and appends the keyboard's intents.
void read_keyboard(Mg& mg, const KeyboardFrame& frame, std::vector<MarbleIntent>& out);

// Whether this frame's messages say the program went to the background, lost the
// focus or was covered.
[[nodiscard]] bool leaves_the_program(std::span<const engine::AppLifecycle> lifecycle,
                                      std::span<const engine::WindowFocused> focus,
                                      std::span<const engine::WindowOccluded> occluded);

// Pauses a rolling run; gives whether it did (the caller logs).
bool pause_when_left(Mg& mg, bool left);

// The press ends once the left button and every touch are up.
void end_pointer_press(Mg& mg, bool left_button_held, bool any_touch);

inline constexpr double ROLLING_WAIT_SECS = 0.016666667;
inline constexpr float FLASH_SECS = 1.6f;
inline constexpr float NOTE_SECS = 4.0f;

[[nodiscard]] engine::UpdateSettings marble_update_settings(MarblePhase phase);

// Whether something on screen still moves without input: a card, a recent purchase,
// a recent note, a camera not yet placed.
[[nodiscard]] bool needs_redraw(const Mg& mg, float now);

}  // namespace vorrel_games::games::marbleglide
