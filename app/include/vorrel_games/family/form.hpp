// The sign-in form's state and the one operation that changes it. The decision is
// pure (apply_sign_in_input); edit_sign_in_form carries out its effect.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/app/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "vorrel_games/family/family_handle.hpp"
#include "vorrel_games/shell/names.hpp"

namespace vorrel_games::family {

inline constexpr size_t NAME_MAX_CHARS = 24;
inline constexpr std::string_view TYPE_YOUR_NAME = "Type your name.";

struct Form {
    std::string name;  // never starts with a space, never two in a row, at most 24 chars
    std::string pin;   // 0 to 4 digits
    std::optional<std::string> message;
    uint64_t built_generation = 0;  // written only by the screen builder
    bool pin_step = false;
    bool waiting = false;  // a sign-in is out
    bool go_back = false;  // signed in: hand over to the picker
    friend bool operator==(const Form&, const Form&) = default;
};

enum class InputKind : uint8_t {
    Letter = 0,
    Space = 1,
    Backspace = 2,
    NameDone = 3,
    Digit = 4,
    BackToName = 5,
    Leave = 6,
    SignOutPerson = 7,
};

struct SignInInput {
    InputKind kind = InputKind::Letter;
    uint8_t digit = 0;       // Digit only
    char32_t character = 0;  // Letter only

    [[nodiscard]] static constexpr SignInInput letter(char32_t c) {
        return {InputKind::Letter, 0, c};
    }
    [[nodiscard]] static constexpr SignInInput digit_of(uint8_t d) {
        return {InputKind::Digit, d, 0};
    }
    [[nodiscard]] static constexpr SignInInput of(InputKind k) { return {k, 0, 0}; }

    // Kinds equal and, for Letter, the characters, for Digit, the digits.
    friend constexpr bool operator==(const SignInInput& a, const SignInInput& b) {
        if (a.kind != b.kind) return false;
        if (a.kind == InputKind::Letter) return a.character == b.character;
        if (a.kind == InputKind::Digit) return a.digit == b.digit;
        return true;
    }
};
static_assert(sizeof(SignInInput) == 8);

// What an input asks of the world beyond the form.
enum class FormEffect : uint8_t { None, SignIn, SignOut, Leave };

// Applies one input to the form and says what is to be done (for SignIn: send the
// trimmed name and the PIN).
[[nodiscard]] FormEffect apply_sign_in_input(Form& form, SignInInput input);

// The name with Unicode white space trimmed at both ends.
[[nodiscard]] std::string trimmed_name(const std::string& name);

// Applies the input and carries out its effect; the Form is marked changed in every case.
void edit_sign_in_form(engine::ResMut<Form>& form, SignInInput input, const FamilyHandle* handle,
                       engine::NextState<Screen>& next);

}  // namespace vorrel_games::family
