/*
 * Turns SDL scancodes into KeyCode values and KeyCode values into their text names. A scancode
 * first meets five range checks, which map letters, digits, keypad digits and function keys by
 * offset; what is left goes through a one-by-one switch. A scancode stands for a key's position,
 * not the character printed on it, so the result doesn't change with the keyboard layout. Neither
 * function keeps state or reports an error: input that matches nothing comes back as Unidentified.
 */
#include <SDL.h>

#include "engine/platform/keyboard.hpp"

namespace engine {

// The cases are generated from the ENGINE_KEY_CODES list, so a key added there gets its name here
// with no further edit; an entry KeyA becomes a case returning "KeyA". The view points at a string
// literal and stays valid for the whole run.
std::string_view key_code_name(KeyCode code) {
    switch (code) {
#define ENGINE_KEY_NAME(name) \
    case KeyCode::name:       \
        return #name;
        ENGINE_KEY_CODES(ENGINE_KEY_NAME)
#undef ENGINE_KEY_NAME
    }
    // Reached when code holds a number that no list entry has, which a cast from an integer can
    // produce.
    return "Unidentified";
}

// The offset arithmetic needs KeyCode to hold each of these runs without gaps and in SDL's order;
// an enumerator inserted between KeyA and KeyZ would shift the letters after it. Some scancodes in
// the switch share a KeyCode, so the mapping can't be reversed exactly.
KeyCode key_code_from_scancode(int scancode) {
    // SDL numbers A to Z as 4 to 29, so C, which is 6, has offset 2 and gives KeyA + 2, KeyC.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::KeyA) + (scancode - SDL_SCANCODE_A));
    // SDL puts 0 after 9 (1 to 9 are 30 to 38, 0 is 39), so the offset from Digit1 covers 1 to 9
    // and zero has its own case below. The keypad digits are laid out the same way.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Digit1) +
                                    (scancode - SDL_SCANCODE_1));
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Numpad1) +
                                    (scancode - SDL_SCANCODE_KP_1));
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (scancode - SDL_SCANCODE_F1));
    // SDL's function keys come in two runs, F1 to F12 at 58 to 69 and F13 to F24 at 104 to 115.
    // One range over both would take in Print Screen and the arrows, so the second run has its own
    // base: F15, 106, gives F13 + 2.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F13) + (scancode - SDL_SCANCODE_F13));
    switch (scancode) {
        case SDL_SCANCODE_0:
            return KeyCode::Digit0;
        case SDL_SCANCODE_KP_0:
            return KeyCode::Numpad0;
        case SDL_SCANCODE_GRAVE:
            return KeyCode::Backquote;
        case SDL_SCANCODE_BACKSLASH:
            return KeyCode::Backslash;
        // ISO keyboards have this key near Enter, where US ones have backslash; both report
        // Backslash, so one binding works on either.
        case SDL_SCANCODE_NONUSHASH:
            return KeyCode::Backslash;
        case SDL_SCANCODE_LEFTBRACKET:
            return KeyCode::BracketLeft;
        case SDL_SCANCODE_RIGHTBRACKET:
            return KeyCode::BracketRight;
        case SDL_SCANCODE_COMMA:
            return KeyCode::Comma;
        case SDL_SCANCODE_EQUALS:
            return KeyCode::Equal;
        case SDL_SCANCODE_NONUSBACKSLASH:
            return KeyCode::IntlBackslash;
        // International1 to International5 are keys of Japanese keyboards: Ro, Kana, Yen, Henkan
        // (Convert) and Muhenkan (NonConvert).
        case SDL_SCANCODE_INTERNATIONAL1:
            return KeyCode::IntlRo;
        case SDL_SCANCODE_INTERNATIONAL2:
            return KeyCode::KanaMode;
        case SDL_SCANCODE_INTERNATIONAL3:
            return KeyCode::IntlYen;
        case SDL_SCANCODE_INTERNATIONAL4:
            return KeyCode::Convert;
        case SDL_SCANCODE_INTERNATIONAL5:
            return KeyCode::NonConvert;
        case SDL_SCANCODE_MINUS:
            return KeyCode::Minus;
        case SDL_SCANCODE_PERIOD:
            return KeyCode::Period;
        case SDL_SCANCODE_APOSTROPHE:
            return KeyCode::Quote;
        case SDL_SCANCODE_SEMICOLON:
            return KeyCode::Semicolon;
        case SDL_SCANCODE_SLASH:
            return KeyCode::Slash;
        // Left and right modifiers stay apart, so code that accepts either Alt, Ctrl, Super or
        // Shift has to test both values.
        case SDL_SCANCODE_LALT:
            return KeyCode::AltLeft;
        case SDL_SCANCODE_RALT:
            return KeyCode::AltRight;
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        case SDL_SCANCODE_CAPSLOCK:
            return KeyCode::CapsLock;
        case SDL_SCANCODE_APPLICATION:
            return KeyCode::ContextMenu;
        case SDL_SCANCODE_MENU:
            return KeyCode::ContextMenu;
        case SDL_SCANCODE_LCTRL:
            return KeyCode::ControlLeft;
        case SDL_SCANCODE_RCTRL:
            return KeyCode::ControlRight;
        case SDL_SCANCODE_RETURN:
            return KeyCode::Enter;
        // Shares Enter with the main Return key, while the keypad's Enter stays distinct as
        // NumpadEnter.
        case SDL_SCANCODE_RETURN2:
            return KeyCode::Enter;
        case SDL_SCANCODE_LGUI:
            return KeyCode::SuperLeft;
        case SDL_SCANCODE_RGUI:
            return KeyCode::SuperRight;
        case SDL_SCANCODE_LSHIFT:
            return KeyCode::ShiftLeft;
        case SDL_SCANCODE_RSHIFT:
            return KeyCode::ShiftRight;
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_TAB:
            return KeyCode::Tab;
        case SDL_SCANCODE_LANG1:
            return KeyCode::Lang1;
        case SDL_SCANCODE_LANG2:
            return KeyCode::Lang2;
        case SDL_SCANCODE_LANG3:
            return KeyCode::Lang3;
        case SDL_SCANCODE_LANG4:
            return KeyCode::Lang4;
        case SDL_SCANCODE_LANG5:
            return KeyCode::Lang5;
        case SDL_SCANCODE_DELETE:
            return KeyCode::Delete;
        case SDL_SCANCODE_END:
            return KeyCode::End;
        case SDL_SCANCODE_HELP:
            return KeyCode::Help;
        // The scancode ignores Num Lock, so keypad 7 is Numpad7 even while it acts as Home and
        // doesn't arrive here.
        case SDL_SCANCODE_HOME:
            return KeyCode::Home;
        case SDL_SCANCODE_INSERT:
            return KeyCode::Insert;
        case SDL_SCANCODE_PAGEDOWN:
            return KeyCode::PageDown;
        case SDL_SCANCODE_PAGEUP:
            return KeyCode::PageUp;
        case SDL_SCANCODE_DOWN:
            return KeyCode::ArrowDown;
        case SDL_SCANCODE_LEFT:
            return KeyCode::ArrowLeft;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::ArrowRight;
        case SDL_SCANCODE_UP:
            return KeyCode::ArrowUp;
        // SDL uses one scancode for Num Lock and for the Clear key in that place on Mac keyboards,
        // so both report NumLock; NumpadClear comes from a separate scancode.
        case SDL_SCANCODE_NUMLOCKCLEAR:
            return KeyCode::NumLock;
        case SDL_SCANCODE_KP_PLUS:
            return KeyCode::NumpadAdd;
        case SDL_SCANCODE_KP_BACKSPACE:
            return KeyCode::NumpadBackspace;
        case SDL_SCANCODE_KP_CLEAR:
            return KeyCode::NumpadClear;
        case SDL_SCANCODE_KP_COMMA:
            return KeyCode::NumpadComma;
        case SDL_SCANCODE_KP_PERIOD:
            return KeyCode::NumpadDecimal;
        case SDL_SCANCODE_KP_DIVIDE:
            return KeyCode::NumpadDivide;
        case SDL_SCANCODE_KP_ENTER:
            return KeyCode::NumpadEnter;
        case SDL_SCANCODE_KP_EQUALS:
            return KeyCode::NumpadEqual;
        case SDL_SCANCODE_KP_HASH:
            return KeyCode::NumpadHash;
        case SDL_SCANCODE_KP_MEMADD:
            return KeyCode::NumpadMemoryAdd;
        case SDL_SCANCODE_KP_MEMCLEAR:
            return KeyCode::NumpadMemoryClear;
        case SDL_SCANCODE_KP_MEMRECALL:
            return KeyCode::NumpadMemoryRecall;
        case SDL_SCANCODE_KP_MEMSTORE:
            return KeyCode::NumpadMemoryStore;
        case SDL_SCANCODE_KP_MEMSUBTRACT:
            return KeyCode::NumpadMemorySubtract;
        case SDL_SCANCODE_KP_MULTIPLY:
            return KeyCode::NumpadMultiply;
        case SDL_SCANCODE_KP_LEFTPAREN:
            return KeyCode::NumpadParenLeft;
        case SDL_SCANCODE_KP_RIGHTPAREN:
            return KeyCode::NumpadParenRight;
        case SDL_SCANCODE_KP_MINUS:
            return KeyCode::NumpadSubtract;
        case SDL_SCANCODE_ESCAPE:
            return KeyCode::Escape;
        case SDL_SCANCODE_PRINTSCREEN:
            return KeyCode::PrintScreen;
        case SDL_SCANCODE_SCROLLLOCK:
            return KeyCode::ScrollLock;
        case SDL_SCANCODE_PAUSE:
            return KeyCode::Pause;
        case SDL_SCANCODE_AC_BACK:
            return KeyCode::BrowserBack;
        case SDL_SCANCODE_AC_BOOKMARKS:
            return KeyCode::BrowserFavorites;
        case SDL_SCANCODE_AC_FORWARD:
            return KeyCode::BrowserForward;
        case SDL_SCANCODE_AC_HOME:
            return KeyCode::BrowserHome;
        case SDL_SCANCODE_AC_REFRESH:
            return KeyCode::BrowserRefresh;
        case SDL_SCANCODE_AC_SEARCH:
            return KeyCode::BrowserSearch;
        case SDL_SCANCODE_AC_STOP:
            return KeyCode::BrowserStop;
        case SDL_SCANCODE_EJECT:
            return KeyCode::Eject;
        case SDL_SCANCODE_COMPUTER:
            return KeyCode::LaunchApp1;
        case SDL_SCANCODE_CALCULATOR:
            return KeyCode::LaunchApp2;
        case SDL_SCANCODE_MAIL:
            return KeyCode::LaunchMail;
        case SDL_SCANCODE_AUDIOPLAY:
            return KeyCode::MediaPlayPause;
        case SDL_SCANCODE_MEDIASELECT:
            return KeyCode::MediaSelect;
        case SDL_SCANCODE_AUDIOSTOP:
            return KeyCode::MediaStop;
        case SDL_SCANCODE_AUDIONEXT:
            return KeyCode::MediaTrackNext;
        case SDL_SCANCODE_AUDIOPREV:
            return KeyCode::MediaTrackPrevious;
        case SDL_SCANCODE_POWER:
            return KeyCode::Power;
        case SDL_SCANCODE_SLEEP:
            return KeyCode::Sleep;
        case SDL_SCANCODE_VOLUMEDOWN:
            return KeyCode::AudioVolumeDown;
        case SDL_SCANCODE_MUTE:
            return KeyCode::AudioVolumeMute;
        case SDL_SCANCODE_VOLUMEUP:
            return KeyCode::AudioVolumeUp;
        // From here on these are dedicated editing keys; Ctrl+C arrives as a Control key plus
        // KeyC, not as Copy.
        case SDL_SCANCODE_AGAIN:
            return KeyCode::Again;
        case SDL_SCANCODE_COPY:
            return KeyCode::Copy;
        case SDL_SCANCODE_CUT:
            return KeyCode::Cut;
        case SDL_SCANCODE_FIND:
            return KeyCode::Find;
        case SDL_SCANCODE_EXECUTE:
            return KeyCode::Open;
        case SDL_SCANCODE_PASTE:
            return KeyCode::Paste;
        case SDL_SCANCODE_CRSEL:
            return KeyCode::Props;
        case SDL_SCANCODE_SELECT:
            return KeyCode::Select;
        case SDL_SCANCODE_UNDO:
            return KeyCode::Undo;
        // Takes in SDL_SCANCODE_UNKNOWN, negative numbers and keys with no case above, such as
        // keypad 00 or the brightness keys.
        default:
            return KeyCode::Unidentified;
    }
}

}  // namespace engine
