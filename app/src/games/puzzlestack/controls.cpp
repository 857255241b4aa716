/*
 * Turns keyboard state and pointer events into the Controls resource, which holds a queue of
 * intents plus a flash time and a held flag for each intent code. Keys and on-screen controls both
 * go through push_intent. read_keys does the key logic on plain values, and KeyReader carries what
 * it must remember from one frame to the next. puzzlestack_read_keys gathers the context for it
 * and reports a change only if there was one. The auto-pause bypasses the queue and sets the pause
 * on Play directly.
 */
#include "vorrel_games/games/puzzlestack/controls.hpp"

#include "engine/ecs/observer.hpp"
#include "engine/ui/pointer_events.hpp"

namespace vorrel_games::games::puzzlestack {

using engine::KeyCode;

namespace {

struct KeyRow {
    KeyCode key;
    Intent intent;
};

// The key map in its order; Enter and Numpad Enter follow it.
constexpr std::array<KeyRow, 10> KEY_MAP = {{
    {KeyCode::ArrowLeft, Intent::Left},
    {KeyCode::ArrowRight, Intent::Right},
    {KeyCode::ArrowDown, Intent::Down},
    {KeyCode::ArrowUp, Intent::TurnRight},
    {KeyCode::KeyX, Intent::TurnRight},
    {KeyCode::KeyZ, Intent::TurnLeft},
    {KeyCode::Space, Intent::Drop},
    {KeyCode::KeyC, Intent::Hold},
    {KeyCode::KeyP, Intent::Pause},
    {KeyCode::Escape, Intent::Pause},
}};
// The position in this array is also the index into the reader's enter_pushed, so each Enter key
// remembers its own intent.
constexpr std::array<KeyCode, 2> ENTER_KEYS = {KeyCode::Enter, KeyCode::NumpadEnter};

}  // namespace

// The code indexes flash and held without a range check, so it must be a valid intent code. Pass
// held as false when no release will follow to clear the flag.
void push_intent(Controls& controls, uint8_t c, bool held) {
    controls.intents.push_back(c);
    controls.flash[c] = FLASH_SECS;
    controls.held[c] = held;
}

void read_keys(const engine::ButtonInput<KeyCode>& keys, const KeyContext& context,
               KeyReader& reader, Controls& controls) {
    for (const KeyRow& row : KEY_MAP) {
        const uint8_t c = static_cast<uint8_t>(row.intent);
        // With a focus outline showing, Space does not drop the piece and Enter pushes nothing; a
        // focused control reports through KeyActivate instead.
        const bool muted = row.key == KeyCode::Space && context.focus_outline;
        if (keys.just_pressed(row.key) && !muted) push_intent(controls, c, true);
        // Releases count even while the key is muted, so a drop begun before the outline appeared
        // still ends. The flag belongs to the intent, not the key: Up and X share one.
        if (keys.just_released(row.key)) controls.held[c] = false;
    }
    for (size_t i = 0; i < ENTER_KEYS.size(); ++i) {
        if (keys.just_pressed(ENTER_KEYS[i]) && !context.focus_outline) {
            const Intent intent = context.paused ? Intent::KeepPlaying : Intent::PlayAgain;
            push_intent(controls, static_cast<uint8_t>(intent), true);
            // The intent is stored because the pause may be over by the time the key comes up.
            // Enter pressed while paused holds KeepPlaying; working it out again on release would
            // give PlayAgain and leave the first flag set.
            reader.enter_pushed[i] = static_cast<uint8_t>(intent);
        }
        if (keys.just_released(ENTER_KEYS[i]) && reader.enter_pushed[i]) {
            controls.held[*reader.enter_pushed[i]] = false;
            reader.enter_pushed[i].reset();
        }
    }

    const bool shift_now = keys.any_pressed({KeyCode::ShiftLeft, KeyCode::ShiftRight});
    // Catches a Shift pressed and released within one frame, when any_pressed already says no.
    const bool shift_went_down = keys.any_just_pressed({KeyCode::ShiftLeft, KeyCode::ShiftRight});
    // A new Shift press forgets an earlier Tab. A second Shift added while the first is down does
    // not, so Shift+Tab stays marked until both are up.
    if (shift_went_down && !reader.shift_down) reader.tab_with_shift = false;
    if (keys.just_pressed(KeyCode::Tab) && (shift_now || shift_went_down)) {
        reader.tab_with_shift = true;
    }
    // The engine lets go of every key when the window loses focus; that is no hold.
    const bool went_up = !shift_now && (reader.shift_down || shift_went_down);
    // A lone Shift means Hold, but only on release, since Tab may still follow while it is down.
    // With both Shifts down, letting go of one does nothing yet. The key is already up, hence held
    // is false.
    if (went_up && !reader.tab_with_shift && !context.focus_lost) {
        push_intent(controls, static_cast<uint8_t>(Intent::Hold), false);
    }
    // Must come last: the tests above need the value of the previous frame.
    reader.shift_down = shift_now;
}

bool pauses_game(engine::AppLifecycle event) {
    return event == engine::AppLifecycle::WillSuspend || event == engine::AppLifecycle::Suspended;
}
bool pauses_game(const engine::WindowFocused& event) {
    return !event.focused;
}
bool pauses_game(const engine::WindowOccluded& event) {
    return event.occluded;
}

void puzzlestack_auto_pause(engine::MessageReader<engine::AppLifecycle> lifecycle,
                            engine::MessageReader<engine::WindowFocused> focus,
                            engine::MessageReader<engine::WindowOccluded> occluded,
                            engine::ResMut<Play> play) {
    bool away = false;
    // No loop stops early once away is true, so all the messages of this frame count as a single
    // pause.
    for (const auto* m : lifecycle.read()) away = away || pauses_game(*m);
    for (const auto* m : focus.read()) away = away || pauses_game(*m);
    for (const auto* m : occluded.read()) away = away || pauses_game(*m);
    // A finished or already paused game is left alone, and Play is then not written to at all.
    if (away && !play.get().game.over && !play.get().paused) play->paused = true;
}

void puzzlestack_read_keys(engine::Res<engine::ButtonInput<KeyCode>> keys,
                           engine::MaybeRes<vorrel_games::KeyFocus> focus,
                           engine::MessageReader<engine::WindowFocused> focus_messages,
                           engine::Res<Play> play, engine::ResMut<Controls> controls,
                           engine::Local<KeyReader> reader) {
    KeyContext context;
    context.focus_outline = focus && focus->entity.has_value() && focus->shown;
    context.paused = play->paused;
    for (const auto* m : focus_messages.read()) {
        context.focus_lost = context.focus_lost || !m->focused;
    }
    // Read without marking: most frames push nothing.
    Controls& held = controls.bypass_change_detection();
    // A full copy from before the read is what the comparison below works against.
    const Controls before = held;
    read_keys(*keys, context, *reader, held);
    // Flash needs no comparison: push_intent sets it only together with a new entry in intents.
    if (held.intents != before.intents || held.held != before.held) controls.set_changed();
}

// Press starts a hold; release, cancel and leaving the node each end it, so sliding off a button
// does not leave it held. Press and release stop here and do not reach the observers of parent
// nodes.
void attach_control_handlers(engine::EntityCommands& node, uint8_t c) {
    node.observe("puzzlestack_control_press", [c](engine::On<engine::Pointer<engine::Press>>& on,
                                                  engine::ResMut<Controls> controls) {
        on.stop_propagation();
        push_intent(*controls, c, true);
    });
    node.observe(
        "puzzlestack_control_release",
        [c](engine::On<engine::Pointer<engine::Release>>& on, engine::ResMut<Controls> controls) {
            on.stop_propagation();
            controls->held[c] = false;
        });
    node.observe("puzzlestack_control_cancel",
                 [c](engine::On<engine::Pointer<engine::Cancel>>&,
                     engine::ResMut<Controls> controls) { controls->held[c] = false; });
    node.observe("puzzlestack_control_leave",
                 [c](engine::On<engine::Pointer<engine::Out>>&, engine::ResMut<Controls> controls) {
                     controls->held[c] = false;
                 });
    node.observe("puzzlestack_control_activate",
                 [c](engine::On<KeyActivate>&, engine::ResMut<Controls> controls) {
                     // Key activation brings no release event, so it is not a hold; the flash
                     // alone shows it.
                     push_intent(*controls, c, false);
                 });
}

}  // namespace vorrel_games::games::puzzlestack
