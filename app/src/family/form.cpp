/*
 * Holds the rules of the two-step sign-in form: a name, then a four-digit PIN. apply_sign_in_input
 * changes the Form for one input and returns an effect, which edit_sign_in_form carries out
 * through the sync handle or the next screen. form.pin_step decides which step accepts typing, and
 * form.waiting marks a sign-in already asked for. Names are UTF-8, so the helpers count, delete
 * and trim whole code points rather than bytes.
 */
#include "vorrel_games/family/form.hpp"

#include "vorrel_games/family/who_texts.hpp"

namespace vorrel_games::family {
namespace {

size_t code_points(const std::string& s) {
    size_t n = 0;
    // Bytes of the form 10xxxxxx continue a code point, so only the others count: a two-byte é
    // adds 1.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

void pop_code_point(std::string& s) {
    while (!s.empty()) {
        const auto c = static_cast<unsigned char>(s.back());
        s.pop_back();
        // Continuation bytes go first and the lead byte last; stopping sooner would leave broken
        // UTF-8 in the name.
        if ((c & 0xC0) != 0x80) return;
    }
}

// The length in bytes of a white-space code point starting at `p`, or 0.
size_t space_at(const std::string& s, size_t p) {
    const auto c = static_cast<unsigned char>(s[p]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    const std::string_view rest(s.data() + p, s.size() - p);
    for (std::string_view w : {"\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\xA8",
                               "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"}) {
        if (rest.starts_with(w)) return w.size();
    }
    // The spaces U+2000 to U+200A share their first two bytes and differ only in the third.
    if (rest.size() >= 3 && c == 0xE2 && static_cast<unsigned char>(rest[1]) == 0x80 &&
        static_cast<unsigned char>(rest[2]) >= 0x80 && static_cast<unsigned char>(rest[2]) <= 0x8A)
        return 3;
    return 0;
}

}  // namespace

std::string trimmed_name(const std::string& name) {
    size_t begin = 0;
    while (begin < name.size()) {
        const size_t w = space_at(name, begin);
        if (w == 0) break;
        begin += w;
    }
    size_t end = name.size();
    for (;;) {
        // Step back to the start of the last code point and test it.
        size_t p = end;
        while (p > begin && (static_cast<unsigned char>(name[p - 1]) & 0xC0) == 0x80) --p;
        // For a name made only of spaces, begin is already at the end, so this stops at once and
        // the result is empty.
        if (p <= begin) break;
        --p;
        // The match must fill the whole last code point; 0 means it is not a space, and trimming
        // ends.
        if (space_at(name, p) != end - p) break;
        end = p;
    }
    return name.substr(begin, end - begin);
}

FormEffect apply_sign_in_input(Form& form, SignInInput input) {
    // Comes before the switch, so even Leave and SignOutPerson have no effect while waiting.
    if (form.waiting) return FormEffect::None;
    switch (input.kind) {
        case InputKind::Letter: {
            if (form.pin_step || code_points(form.name) >= NAME_MAX_CHARS) break;
            char32_t c = input.character;
            const bool word_start = form.name.empty() || form.name.back() == ' ';
            // Only ASCII letters change case: upper at the start or after a space, lower
            // elsewhere. Typing ANNA, a space and LEE gives "Anna Lee".
            if (word_start && c >= U'a' && c <= U'z') c -= U'a' - U'A';
            if (!word_start && c >= U'A' && c <= U'Z') c += U'a' - U'A';
            form.name += glyph(c);
            form.message.reset();
            break;
        }
        case InputKind::Space:
            // Refuses leading and double spaces. One trailing space can remain, which is why the
            // name is trimmed before use.
            if (form.pin_step || form.name.empty() || form.name.back() == ' ' ||
                form.name.size() >= NAME_MAX_CHARS)
                break;
            form.name += ' ';
            break;
        case InputKind::Backspace:
            if (form.pin_step) {
                // The PIN holds only ASCII digits, so one byte is one digit.
                if (!form.pin.empty()) form.pin.pop_back();
            } else {
                pop_code_point(form.name);
            }
            form.message.reset();
            break;
        case InputKind::NameDone:
            if (form.pin_step) break;
            if (trimmed_name(form.name).empty()) {
                form.message = std::string(TYPE_YOUR_NAME);
                break;
            }
            form.pin_step = true;
            form.pin.clear();
            form.message.reset();
            break;
        case InputKind::Digit:
            if (!form.pin_step || form.pin.size() >= 4 || input.digit > 9) break;
            form.pin += static_cast<char>('0' + input.digit);
            form.message.reset();
            // The fourth digit submits without a separate confirmation. waiting is set first, so a
            // further digit cannot submit again.
            if (form.pin.size() == 4) {
                form.waiting = true;
                return FormEffect::SignIn;
            }
            break;
        case InputKind::BackToName:
            // The name is kept so that it can be corrected; only the PIN is typed anew.
            form.pin_step = false;
            form.pin.clear();
            form.message.reset();
            break;
        case InputKind::Leave:
            return FormEffect::Leave;
        case InputKind::SignOutPerson:
            form.name.clear();
            form.pin.clear();
            form.pin_step = false;
            form.message.reset();
            return FormEffect::SignOut;
    }
    return FormEffect::None;
}

void edit_sign_in_form(engine::ResMut<Form>& form, SignInInput input, const FamilyHandle* handle,
                       engine::NextState<Screen>& next) {
    Form& f = *form;  // marks the form changed: every input rebuilds the screen
    switch (apply_sign_in_input(f, input)) {
        case FormEffect::None:
            break;
        case FormEffect::SignIn:
            // Trims only the copy that is sent; the form keeps the text as typed.
            if (handle && handle->sync) handle->sync->sign_in(trimmed_name(f.name), f.pin);
            break;
        case FormEffect::SignOut:
            if (handle && handle->sync) handle->sync->sign_out();
            break;
        case FormEffect::Leave:
            next.set(Screen::Picker);
            break;
    }
}

}  // namespace vorrel_games::family
