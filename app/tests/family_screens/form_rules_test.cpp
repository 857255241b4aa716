// The sign-in form's decisions without a window: inputs, keys, and the widths.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "vorrel_games/family/focus_tag.hpp"
#include "vorrel_games/family/form.hpp"
#include "vorrel_games/family/sign_in_keys.hpp"
#include "vorrel_games/family/sign_in_screen.hpp"

namespace {

using namespace vorrel_games::family;
using engine::KeyCode;

// Checks the sign-in form's rules through plain function calls: inputs that change a Form, key
// events that turn into inputs, the widths for a window, and the comparison of focus tags. The
// short builders make the same SignInInput values for both halves, so what the key tests expect as
// output is what the form tests feed in. The form and key-mapping checks are tables whose loops
// print the row's label on failure. Forms are built by hand at a chosen step, so a row does not
// depend on the steps before it.
SignInInput L(char c) {
    return SignInInput::letter(static_cast<char32_t>(c));
}
SignInInput D(uint8_t d) {
    return SignInInput::digit_of(d);
}
SignInInput K(InputKind k) {
    return SignInInput::of(k);
}
const SignInInput SPACE = K(InputKind::Space);
const SignInInput BACK = K(InputKind::Backspace);
const SignInInput DONE = K(InputKind::NameDone);

// A blank becomes the Space input and not a letter, so "ab c" turns into a, b, Space, c.
std::vector<SignInInput> letters(const std::string& s) {
    std::vector<SignInInput> v;
    for (char c : s) v.push_back(c == ' ' ? SPACE : L(c));
    return v;
}
// The left side is taken by value, so appending changes a copy and not the caller's list.
std::vector<SignInInput> operator+(std::vector<SignInInput> a, const std::vector<SignInInput>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One row: a starting form, the inputs applied to it in order, and the state expected after the
// last of them. An empty message means that the form shows none.
struct FormCase {
    const char* what;
    Form start;
    std::vector<SignInInput> inputs;
    std::string name;
    std::string pin;
    std::optional<std::string> message;
    bool pin_step;
    bool waiting;
    // Only the last input's effect is compared; what earlier inputs returned is overwritten in the
    // loop.
    FormEffect last_effect;
};

// Starts directly on the PIN step. The name is stored as given, without the casing rules that
// typed letters go through.
Form pin_step_for(const std::string& name) {
    Form f;
    f.name = name;
    f.pin_step = true;
    return f;
}
Form with_message(Form f, const std::string& m) {
    f.message = m;
    return f;
}
// The state left by a fourth digit: the PIN is full and the form is waiting for an answer to the
// sign-in.
Form waiting_form() {
    Form f = pin_step_for("Ada");
    f.pin = "1234";
    f.waiting = true;
    return f;
}

TEST(SignInForm, inputs_change_the_form_as_the_rules_say) {
    // Exactly 24 characters, a to x with the first in upper case. Typing a to y, or a to x and a
    // space, must both end here.
    const std::string name24 = "Abcdefghijklmnopqrstuvwx";
    // Names are checked as they grow. For "a  b" the second space is dropped because the name
    // already ends in one, which leaves "A B". For "ab " with two backspaces the name goes from
    // "Ab " to "Ab" to "A". In the row with a backspace among the digits the PIN goes 123, 12,
    // 123, 1234, so the sign-in starts on the last digit. A space at the end of a name survives
    // the move to the PIN step.
    const std::vector<FormCase> cases = {
        {"a 25th character is not taken",
         {},
         letters("abcdefghijklmnopqrstuvwxy"),
         name24,
         "",
         std::nullopt,
         false,
         false,
         FormEffect::None},
        {"a space as the 25th is not taken",
         {},
         letters("abcdefghijklmnopqrstuvwx "),
         name24,
         "",
         std::nullopt,
         false,
         false,
         FormEffect::None},
        {"a leading space is ignored",
         {},
         letters(" a"),
         "A",
         "",
         std::nullopt,
         false,
         false,
         FormEffect::None},
        {"a doubled space is ignored",
         {},
         letters("a  b"),
         "A B",
         "",
         std::nullopt,
         false,
         false,
         FormEffect::None},
        {"each word starts upper case",
         {},
         letters("ab c"),
         "Ab C",
         "",
         std::nullopt,
         false,
         false,
         FormEffect::None},
        {"after a hyphen lower case",
         {},
         letters("AB-CD"),
         "Ab-cd",
         "",
         std::nullopt,
         false,
         false,
         FormEffect::None},
        {"backspace removes the last character",
         {},
         letters("ab ") + std::vector{BACK, BACK},
         "A",
         "",
         std::nullopt,
         false,
         false,
         FormEffect::None},
        {"backspace on an empty pin only clears the message",
         with_message(pin_step_for("Ada"), "x"),
         {BACK},
         "Ada",
         "",
         std::nullopt,
         true,
         false,
         FormEffect::None},
        {"a digit on the name step changes nothing",
         {},
         {D(1)},
         "",
         "",
         std::nullopt,
         false,
         false,
         FormEffect::None},
        {"a letter on the pin step changes nothing",
         pin_step_for("Ada"),
         {L('b')},
         "Ada",
         "",
         std::nullopt,
         true,
         false,
         FormEffect::None},
        {"a blank name asks for one",
         {},
         letters(" ") + std::vector{DONE},
         "",
         "",
         std::string(TYPE_YOUR_NAME),
         false,
         false,
         FormEffect::None},
        {"a name goes to the pin step",
         {},
         letters("ada ") + std::vector{DONE},
         "Ada ",
         "",
         std::nullopt,
         true,
         false,
         FormEffect::None},
        {"the 4th digit signs in",
         pin_step_for("Ada "),
         {D(1), D(2), D(3), D(4)},
         "Ada ",
         "1234",
         std::nullopt,
         true,
         true,
         FormEffect::SignIn},
        {"a 5th digit is not taken",
         pin_step_for("Ada"),
         {D(1), D(2), D(3), BACK, D(3), D(4)},
         "Ada",
         "1234",
         std::nullopt,
         true,
         true,
         FormEffect::SignIn},
        {"back to name keeps the name",
         with_message(pin_step_for("Ada"), "x"),
         {D(1), K(InputKind::BackToName)},
         "Ada",
         "",
         std::nullopt,
         false,
         false,
         FormEffect::None},
        {"leave changes nothing in the form",
         pin_step_for("Ada"),
         {K(InputKind::Leave)},
         "Ada",
         "",
         std::nullopt,
         true,
         false,
         FormEffect::Leave},
        {"sign out empties the form",
         with_message(pin_step_for("Ada"), "x"),
         {D(1), K(InputKind::SignOutPerson)},
         "",
         "",
         std::nullopt,
         false,
         false,
         FormEffect::SignOut},
        {"while waiting everything is ignored",
         waiting_form(),
         {BACK, K(InputKind::BackToName), K(InputKind::Leave), K(InputKind::SignOutPerson), D(5)},
         "Ada",
         "1234",
         std::nullopt,
         true,
         true,
         FormEffect::None},
    };
    for (const FormCase& c : cases) {
        // Works on a copy, since the table is const.
        Form form = c.start;
        FormEffect effect = FormEffect::None;
        for (SignInInput in : c.inputs) effect = apply_sign_in_input(form, in);
        EXPECT_EQ(form.name, c.name) << c.what;
        EXPECT_EQ(form.pin, c.pin) << c.what;
        EXPECT_EQ(form.message, c.message) << c.what;
        EXPECT_EQ(form.pin_step, c.pin_step) << c.what;
        EXPECT_EQ(form.waiting, c.waiting) << c.what;
        EXPECT_EQ(effect, c.last_effect) << c.what;
    }
    // The last three bytes are one UTF-8 character, the wide space U+3000, so trimming goes beyond
    // ASCII blanks. The space between the two words stays.
    EXPECT_EQ(trimmed_name(" \t Ada B \xE3\x80\x80"), "Ada B");
    EXPECT_EQ(trimmed_name("   "), "");
}

// By default a fresh press that produces no text, as arrows and Tab do. The key code and the text
// are set separately, because the rules look at both.
engine::KeyboardInput key(KeyCode code, std::optional<std::string> text = std::nullopt,
                          bool repeat = false,
                          engine::ButtonState state = engine::ButtonState::Pressed) {
    engine::KeyboardInput k;
    k.key_code = code;
    k.text = std::move(text);
    k.repeat = repeat;
    k.state = state;
    return k;
}

TEST(SignInKeys, keys_map_to_inputs) {
    struct Case {
        const char* what;
        engine::KeyboardInput key;
        // When true, Enter and Space give no input here, while letters and Delete still do.
        bool outline;
        std::optional<SignInInput> input;
    };
    // Letters follow the text and not the key: KeyQ with "Q" gives an upper case Q, and KeyE with
    // an accented letter gives nothing. Enter is known by its key, so its "\r" text does not count
    // as a character. A held key goes on giving input, but a release gives none.
    const std::vector<Case> cases = {
        {"backspace", key(KeyCode::Backspace), false, BACK},
        {"delete", key(KeyCode::Delete), true, BACK},
        {"enter without outline", key(KeyCode::Enter, "\r"), false, DONE},
        {"keypad enter without outline", key(KeyCode::NumpadEnter), false, DONE},
        {"enter with outline", key(KeyCode::Enter), true, std::nullopt},
        {"space without outline", key(KeyCode::Space, " "), false, SPACE},
        {"space with outline", key(KeyCode::Space, " "), true, std::nullopt},
        {"a letter as typed", key(KeyCode::KeyQ, "Q"), true, L('Q')},
        {"a repeat counts", key(KeyCode::KeyA, "a", true), false, L('a')},
        {"a release does not", key(KeyCode::KeyA, "a", false, engine::ButtonState::Released), false,
         std::nullopt},
        {"a digit", key(KeyCode::Digit7, "7"), false, D(7)},
        {"apostrophe", key(KeyCode::Quote, "'"), false, L('\'')},
        {"hyphen", key(KeyCode::Minus, "-"), false, L('-')},
        {"an accented letter", key(KeyCode::KeyE, "\xC3\xA9"), false, std::nullopt},
        {"an arrow", key(KeyCode::ArrowLeft), false, std::nullopt},
        {"tab", key(KeyCode::Tab), false, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(sign_in_key_input(c.key, c.outline), c.input) << c.what;
}

TEST(SignInKeys, super_and_escape_drop_the_frames_keys) {
    KeyFrame typed;
    typed.events = {key(KeyCode::KeyA, "a"), key(KeyCode::KeyB, "b")};
    EXPECT_EQ(sign_in_key_outcome(typed, Form{}).inputs, (std::vector{L('a'), L('b')}));

    KeyFrame super = typed;
    // Super is set together with Escape to show which one wins: the letters are dropped and Escape
    // leads nowhere.
    super.super_held = true;
    super.escape = true;
    const KeyOutcome dropped = sign_in_key_outcome(super, Form{});
    EXPECT_TRUE(dropped.inputs.empty());
    EXPECT_EQ(dropped.escape, EscapeTo::Nowhere);

    // Escape alone also drops the letters typed in the same frame, so they cannot change the form
    // that is being left. Where it leads depends on the form: the name step goes to the picker and
    // the PIN step back to the name. A waiting form is on the PIN step too, yet goes to the
    // picker, so waiting has to be decided first.
    KeyFrame escape = typed;
    escape.escape = true;
    EXPECT_TRUE(sign_in_key_outcome(escape, Form{}).inputs.empty());
    EXPECT_EQ(sign_in_key_outcome(escape, Form{}).escape, EscapeTo::Picker);
    EXPECT_EQ(sign_in_key_outcome(escape, pin_step_for("Ada")).escape, EscapeTo::NameStep);
    EXPECT_EQ(sign_in_key_outcome(escape, waiting_form()).escape, EscapeTo::Picker);
}

TEST(SignInScreen, widths_follow_the_window) {
    struct Case {
        float window, panel, letter, digit;
    };
    // The panel is 32 narrower than the window up to a limit of 460: 430 gives 398, while 493
    // would give 461 and gets 460. The digit keys fit a third of the panel less 24, up to 110: 328
    // gives 304 / 3, about 101.3, while 398 would give about 124.7 and gets 110.
    for (const Case& c : {Case{430, 398, 35, 110}, Case{360, 328, 28, 304.0f / 3},
                          Case{1280, 460, 41, 110}, Case{493, 460, 41, 110}}) {
        const FormWidths w = form_widths(c.window);
        // Compared with a float tolerance, since 304 / 3 has no exact value.
        EXPECT_FLOAT_EQ(w.panel, c.panel) << c.window;
        EXPECT_FLOAT_EQ(w.letter_key, c.letter) << c.window;
        EXPECT_FLOAT_EQ(w.digit_key, c.digit) << c.window;
    }
}

TEST(FocusTags, compare_by_kind_and_payload) {
    EXPECT_EQ(FocusTag::of_input(DONE), FocusTag::of_input(DONE));
    EXPECT_FALSE(FocusTag::of_input(DONE) == FocusTag::of_input(SPACE));
    // Same kind of input, so only the digit tells the two tags apart; the next line does the same
    // with letters.
    EXPECT_FALSE(FocusTag::of_input(D(1)) == FocusTag::of_input(D(2)));
    EXPECT_FALSE(FocusTag::of_input(L('a')) == FocusTag::of_input(L('b')));
    EXPECT_EQ(FocusTag::sign_in_button(), FocusTag::sign_in_button());
    EXPECT_FALSE(FocusTag::answer(true) == FocusTag::answer(false));
    // A tag for an input must not equal a button's tag, even when the input carries no character
    // of its own.
    EXPECT_FALSE(FocusTag::of_input(K(InputKind::Letter)) == FocusTag::sign_in_button());
}

}  // namespace
