/*
 * Turns one frame's keys, window messages and pointer state into intents and small changes of the
 * screen state, and picks the loop's waits per phase. Keyboard reading queues starting, pausing,
 * resuming and leaving as intents, so the phase changes later, when they are applied, while
 * key_down is written at once. Leaving the program takes a shorter path: it sets the paused phase
 * directly, without an intent.
 */
#include "games/marbleglide/input.hpp"

#include <algorithm>

namespace vorrel_games::games::marbleglide {

using engine::KeyCode;

bool is_excluded_key(KeyCode key, bool outline_shown) {
    switch (key) {
        case KeyCode::KeyP:
        case KeyCode::AltLeft:
        case KeyCode::AltRight:
        case KeyCode::CapsLock:
        case KeyCode::ControlLeft:
        case KeyCode::ControlRight:
        case KeyCode::SuperLeft:
        case KeyCode::SuperRight:
        case KeyCode::ShiftLeft:
        case KeyCode::ShiftRight:
        case KeyCode::Tab:
        case KeyCode::ArrowLeft:
        case KeyCode::ArrowRight:
        case KeyCode::ArrowUp:
        case KeyCode::ArrowDown:
        case KeyCode::Escape:
        case KeyCode::Fn:
            return true;
        case KeyCode::Enter:
        case KeyCode::Space:
        case KeyCode::NumpadEnter:
            return outline_shown;
        default:
            return false;
    }
}

namespace {

bool contains(std::span<const KeyCode> keys, KeyCode key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool any_press_key(std::span<const KeyCode> keys, bool outline_shown) {
    return std::any_of(keys.begin(), keys.end(),
                       [&](KeyCode k) { return !is_excluded_key(k, outline_shown); });
}

}  // namespace

void read_keyboard(Mg& mg, const KeyboardFrame& frame, std::vector<MarbleIntent>& out) {
    const bool super =
        contains(frame.held, KeyCode::SuperLeft) || contains(frame.held, KeyCode::SuperRight);
    // Escape comes before the rest and returns, so key_down keeps its last value and other keys
    // pressed in the same frame give no intent.
    if (contains(frame.pressed, KeyCode::Escape)) {
        out.push_back({mg.phase == MarblePhase::Shop ? IntentKind::CloseShop : IntentKind::Back});
        return;
    }
    // With Super held no key counts as holding the marble, so a system shortcut does not press it.
    const bool held = !super && any_press_key(frame.held, frame.outline_shown);
    const bool p = contains(frame.pressed, KeyCode::KeyP);
    switch (mg.phase) {
        case MarblePhase::Paused:
            mg.key_down = false;
            if (p) out.push_back({IntentKind::KeepRolling});
            break;
        case MarblePhase::Rolling:
            mg.key_down = held;
            if (p) out.push_back({IntentKind::Pause});
            break;
        case MarblePhase::Ready:
            mg.key_down = false;
            // Starting looks at the keys pressed this frame, not the held ones, so a key still
            // down from before cannot start a run.
            if (!super && (any_press_key(frame.pressed, frame.outline_shown) ||
                           (frame.space_on_untouched_focus &&
                            contains(frame.pressed, KeyCode::Space)))) {
                out.push_back({IntentKind::Start});
                // The phase is still Ready here; setting this now makes the starting key count as
                // held before the next frame reads the keyboard.
                mg.key_down = true;
            }
            break;
        case MarblePhase::Shop:
        case MarblePhase::NightFell:
            mg.key_down = false;
            break;
    }
}

bool leaves_the_program(std::span<const engine::AppLifecycle> lifecycle,
                        std::span<const engine::WindowFocused> focus,
                        std::span<const engine::WindowOccluded> occluded) {
    // One matching message is enough: focus lost and regained within the same frame still counts
    // as leaving.
    const bool suspending = std::any_of(lifecycle.begin(), lifecycle.end(), [](auto e) {
        return e == engine::AppLifecycle::WillSuspend || e == engine::AppLifecycle::Suspended;
    });
    const bool lost = std::any_of(focus.begin(), focus.end(), [](auto& f) { return !f.focused; });
    const bool covered =
        std::any_of(occluded.begin(), occluded.end(), [](auto& o) { return o.occluded; });
    return suspending || lost || covered;
}

bool pause_when_left(Mg& mg, bool left) {
    // Other phases give false, so the caller does not log a pause that did not happen.
    if (!left || mg.phase != MarblePhase::Rolling) return false;
    mg.phase = MarblePhase::Paused;
    mg.pointer_down = false;
    return true;
}

void end_pointer_press(Mg& mg, bool left_button_held, bool any_touch) {
    if (mg.pointer_down && !left_button_held && !any_touch) mg.pointer_down = false;
}

engine::UpdateSettings marble_update_settings(MarblePhase phase) {
    if (phase == MarblePhase::Rolling) {
        return {engine::UpdateMode::reactive_low_power(ROLLING_WAIT_SECS),
                engine::UpdateMode::reactive_low_power(ROLLING_WAIT_SECS)};
    }
    return {engine::UpdateMode::reactive_low_power(5.0),
            engine::UpdateMode::reactive_low_power(60.0)};
}

bool needs_redraw(const Mg& mg, float now) {
    // The NO_UPGRADE check matters because enter_screen sets bought_at to 0, which would otherwise
    // look like a purchase during the first 1.6 s. A note made at 10.0 s asks for redraws until
    // just before 14.0 s.
    return mg.card.has_value() || (mg.bought != NO_UPGRADE && now - mg.bought_at < FLASH_SECS) ||
           (mg.shop_note && now - mg.shop_note->at < NOTE_SECS) || !mg.camera_placed;
}

}  // namespace vorrel_games::games::marbleglide
