// Keys, control buttons and the program leaving the foreground, turned into Puzzle
// Stack intents and held flags. Nothing here changes the game but the auto-pause.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/app.hpp"
#include "engine/platform/button_input.hpp"
#include "engine/platform/keyboard.hpp"
#include "engine/platform/window.hpp"
#include "vorrel_games/desktop/focus.hpp"
#include "vorrel_games/games/puzzlestack/play.hpp"

namespace vorrel_games::games::puzzlestack {

// The key reader's memory between frames.
struct KeyReader {
    bool shift_down = false;      // Shift held at the end of the previous frame
    bool tab_with_shift = false;  // Tab pressed while Shift was down, since Shift went down
    // The code each Enter key's press pushed (Enter, then Numpad Enter), cleared on release.
    std::array<std::optional<uint8_t>, 2> enter_pushed{};
};

// What the frame brings besides the key state.
struct KeyContext {
    bool focus_outline = false;  // a focused button shows its outline: Space and Enter are its own
    bool paused = false;
    bool focus_lost = false;  // the window lost focus this frame
};

// Appends the code with a pressed look; `held` as a press (true) or an activation (false).
void push_intent(Controls& controls, uint8_t c, bool held);
// The key map applied to one frame of key edges.
void read_keys(const engine::ButtonInput<engine::KeyCode>& keys, const KeyContext& context,
               KeyReader& reader, Controls& controls);

// Whether a lifecycle, focus or occlusion message sends the game to the background.
[[nodiscard]] bool pauses_game(engine::AppLifecycle event);
[[nodiscard]] bool pauses_game(const engine::WindowFocused& event);
[[nodiscard]] bool pauses_game(const engine::WindowOccluded& event);

// Every node that acts as a control gets these handlers, each capturing its code.
void attach_control_handlers(engine::EntityCommands& node, uint8_t c);

// Systems.
void puzzlestack_auto_pause(engine::MessageReader<engine::AppLifecycle> lifecycle,
                            engine::MessageReader<engine::WindowFocused> focus,
                            engine::MessageReader<engine::WindowOccluded> occluded,
                            engine::ResMut<Play> play);
void puzzlestack_read_keys(engine::Res<engine::ButtonInput<engine::KeyCode>> keys,
                           engine::MaybeRes<vorrel_games::KeyFocus> focus,
                           engine::MessageReader<engine::WindowFocused> focus_messages,
                           engine::Res<Play> play, engine::ResMut<Controls> controls,
                           engine::Local<KeyReader> reader);

}  // namespace vorrel_games::games::puzzlestack
