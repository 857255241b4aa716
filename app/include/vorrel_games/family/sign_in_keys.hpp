// The physical keyboard on the sign-in screen: which form input a key gives (pure),
// the system that applies them, and the system that waits for the sign-in's answer.
#pragma once

#include <optional>
#include <vector>

#include "engine/app/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/button_input.hpp"
#include "engine/platform/keyboard.hpp"
#include "engine/platform/pacing.hpp"
#include "vorrel_games/desktop/focus.hpp"
#include "vorrel_games/family/form.hpp"

namespace vorrel_games::family {

inline constexpr std::string_view DID_NOT_WORK = "That didn't work. Try again.";
inline constexpr std::string_view NO_ACCOUNT_MARK = "account with that name";

// A key event's form input, or none. Enter and Space belong to the shell (which
// activates the focused button) while a focus outline shows.
[[nodiscard]] std::optional<SignInInput> sign_in_key_input(const engine::KeyboardInput& key,
                                                           bool outline_shown);

// What one frame of keys does to the form.
struct KeyFrame {
    bool super_held = false;
    bool escape = false;  // pressed this frame
    bool outline_shown = false;
    std::vector<engine::KeyboardInput> events;
};
enum class EscapeTo : uint8_t { Nowhere, Picker, NameStep };
struct KeyOutcome {
    EscapeTo escape = EscapeTo::Nowhere;
    std::vector<SignInInput> inputs;
};
[[nodiscard]] KeyOutcome sign_in_key_outcome(const KeyFrame& frame, const Form& form);

void sign_in_form_keys(engine::MessageReader<engine::KeyboardInput> keys,
                       engine::Res<engine::ButtonInput<engine::KeyCode>> held,
                       engine::MaybeRes<KeyFocus> focus, engine::ResMut<Form> form,
                       engine::MaybeRes<FamilyHandle> handle,
                       engine::ResMut<engine::NextState<Screen>> next);

void watch_sign_in(engine::ResMut<Form> form, engine::Res<FamilyHandle> handle,
                   engine::ResMut<engine::NextState<Screen>> next,
                   engine::MessageWriter<engine::RequestRedraw> redraw);

}  // namespace vorrel_games::family
