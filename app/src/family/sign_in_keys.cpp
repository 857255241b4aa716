/*
 * Turns physical key presses into the form inputs that the on-screen keys also use, and follows a
 * sign-in attempt until its answer arrives. Each run gathers a KeyFrame, lets sign_in_key_outcome
 * decide without touching the form, then applies the result. The answer comes from the sync
 * thread, so watch_sign_in looks at the family status while the form is waiting. Success sets
 * go_back, and a later run of the same function leaves the screen.
 */
#include "vorrel_games/family/sign_in_keys.hpp"

#include "engine/app/log.hpp"

namespace vorrel_games::family {

using engine::KeyCode;

// Key codes are tried first, and the typed text only if none of them matches. While the focus
// outline is shown, Enter and Space give nothing here, but letters, digits and Backspace still do.
std::optional<SignInInput> sign_in_key_input(const engine::KeyboardInput& key, bool outline_shown) {
    // OS repeats count: holding Backspace empties the name.
    if (key.text_only || key.state != engine::ButtonState::Pressed) return std::nullopt;
    switch (key.key_code) {
        case KeyCode::Backspace:
        case KeyCode::Delete:
            return SignInInput::of(InputKind::Backspace);
        case KeyCode::Enter:
        case KeyCode::NumpadEnter:
            if (outline_shown) return std::nullopt;
            return SignInInput::of(InputKind::NameDone);
        case KeyCode::Space:
            if (outline_shown) return std::nullopt;
            return SignInInput::of(InputKind::Space);
        default:
            break;
    }
    if (!key.text || key.text->empty()) return std::nullopt;
    // Only the first byte counts. '7' becomes 7 by subtracting '0', while a letter such as é
    // starts with a byte outside these ranges and is ignored.
    const char c = (*key.text)[0];
    if (c >= '0' && c <= '9') return SignInInput::digit_of(static_cast<uint8_t>(c - '0'));
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '\'')
        return SignInInput::letter(static_cast<char32_t>(c));
    return std::nullopt;
}

// A held Super key drops the whole frame, Escape included, so a shortcut doesn't type into the
// form. Escape in turn wins over other keys pressed in the same frame.
KeyOutcome sign_in_key_outcome(const KeyFrame& frame, const Form& form) {
    KeyOutcome out;
    if (frame.super_held) return out;
    if (frame.escape) {
        // Escape goes back one step only from a PIN step that isn't waiting. From the name step,
        // or while an answer is awaited, it leaves for the picker.
        out.escape = (!form.pin_step || form.waiting) ? EscapeTo::Picker : EscapeTo::NameStep;
        return out;
    }
    for (const engine::KeyboardInput& key : frame.events) {
        if (auto input = sign_in_key_input(key, frame.outline_shown)) out.inputs.push_back(*input);
    }
    return out;
}

void sign_in_form_keys(engine::MessageReader<engine::KeyboardInput> keys,
                       engine::Res<engine::ButtonInput<engine::KeyCode>> held,
                       engine::MaybeRes<KeyFocus> focus, engine::ResMut<Form> form,
                       engine::MaybeRes<FamilyHandle> handle,
                       engine::ResMut<engine::NextState<Screen>> next) {
    KeyFrame frame;
    frame.super_held = held->pressed(KeyCode::SuperLeft) || held->pressed(KeyCode::SuperRight);
    frame.escape = held->just_pressed(KeyCode::Escape);
    frame.outline_shown = focus && focus->shown && focus->entity.has_value();
    for (const engine::KeyboardInput* key : keys.read()) frame.events.push_back(*key);
    if (frame.events.empty() && !frame.escape) return;

    const KeyOutcome out = sign_in_key_outcome(frame, form.get());
    switch (out.escape) {
        case EscapeTo::Picker:
            next->set(Screen::Picker);
            return;
        case EscapeTo::NameStep:
            // The name is kept, so it can be corrected instead of typed again.
            form->pin_step = false;
            form->pin.clear();
            form->message.reset();
            return;
        case EscapeTo::Nowhere:
            break;
    }
    const FamilyHandle* h = handle ? &handle.get() : nullptr;
    for (SignInInput input : out.inputs) edit_sign_in_form(form, input, h, *next);
}

void watch_sign_in(engine::ResMut<Form> form, engine::Res<FamilyHandle> handle,
                   engine::ResMut<engine::NextState<Screen>> next,
                   engine::MessageWriter<engine::RequestRedraw> redraw) {
    // go_back was set by an earlier run, which also asked for the redraw that brings this one.
    if (form.get().go_back) {
        next->set(Screen::Picker);
        return;
    }
    if (!form.get().waiting || !handle->sync) return;
    vg_family::sync::FamilyHandle& sync = *handle->sync;
    vg_family::sync::FamilyStatus status = sync.family_status();
    if (status.busy) {
        // A finished thread can't answer any more, so the form would wait for good. Marking it
        // gone and reading the status again lets the attempt end in this same run.
        if (sync.sync_thread_finished()) {
            engine::log::error(LOG_TARGET, "family: the sync thread has stopped");
            sync.mark_sync_thread_gone();
            status = sync.family_status();
        }
        if (status.busy) {
            // The answer comes from another thread; look again next frame.
            redraw.write(engine::RequestRedraw{});
            return;
        }
    }
    Form& f = *form;
    f.waiting = false;
    // Someone may already have been signed in before this attempt, so signed_in alone doesn't
    // prove success; there must be no message either.
    if (status.signed_in && !status.sign_in_message) {
        engine::log::info(LOG_TARGET, "family: signed in, back to the games");
        f.go_back = true;
        redraw.write(engine::RequestRedraw{});
        return;
    }
    f.pin.clear();
    f.message = status.sign_in_message.value_or(std::string(DID_NOT_WORK));
    // For an unknown account it is the name that needs changing, so the form returns to that step.
    // After other failures the PIN step stays, with the PIN emptied for another try.
    if (f.message->find(NO_ACCOUNT_MARK) != std::string::npos) f.pin_step = false;
}

}  // namespace vorrel_games::family
