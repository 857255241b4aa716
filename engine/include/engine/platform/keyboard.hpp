// Keyboard input: physical key codes named as the W3C UI Events `code` values, the
// logical key, and the KeyboardInput message that carries typed text with its key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ecs/entity.hpp"

namespace engine {

// clang-format off
#define ENGINE_KEY_CODES(X)                                                                       \
    X(Unidentified) X(Backquote) X(Backslash) X(BracketLeft) X(BracketRight) X(Comma)             \
    X(Digit0) X(Digit1) X(Digit2) X(Digit3) X(Digit4) X(Digit5) X(Digit6) X(Digit7) X(Digit8)     \
    X(Digit9) X(Equal) X(IntlBackslash) X(IntlRo) X(IntlYen) X(KeyA) X(KeyB) X(KeyC) X(KeyD)      \
    X(KeyE) X(KeyF) X(KeyG) X(KeyH) X(KeyI) X(KeyJ) X(KeyK) X(KeyL) X(KeyM) X(KeyN) X(KeyO)       \
    X(KeyP) X(KeyQ) X(KeyR) X(KeyS) X(KeyT) X(KeyU) X(KeyV) X(KeyW) X(KeyX) X(KeyY) X(KeyZ)       \
    X(Minus) X(Period) X(Quote) X(Semicolon) X(Slash) X(AltLeft) X(AltRight) X(Backspace)         \
    X(CapsLock) X(ContextMenu) X(ControlLeft) X(ControlRight) X(Enter) X(SuperLeft)               \
    X(SuperRight) X(ShiftLeft) X(ShiftRight) X(Space) X(Tab) X(Convert) X(KanaMode) X(Lang1)      \
    X(Lang2) X(Lang3) X(Lang4) X(Lang5) X(NonConvert) X(Delete) X(End) X(Help) X(Home) X(Insert)  \
    X(PageDown) X(PageUp) X(ArrowDown) X(ArrowLeft) X(ArrowRight) X(ArrowUp) X(NumLock)           \
    X(Numpad0) X(Numpad1) X(Numpad2) X(Numpad3) X(Numpad4) X(Numpad5) X(Numpad6) X(Numpad7)       \
    X(Numpad8) X(Numpad9) X(NumpadAdd) X(NumpadBackspace) X(NumpadClear) X(NumpadComma)           \
    X(NumpadDecimal) X(NumpadDivide) X(NumpadEnter) X(NumpadEqual) X(NumpadHash)                  \
    X(NumpadMemoryAdd) X(NumpadMemoryClear) X(NumpadMemoryRecall) X(NumpadMemoryStore)            \
    X(NumpadMemorySubtract) X(NumpadMultiply) X(NumpadParenLeft) X(NumpadParenRight)              \
    X(NumpadSubtract) X(Escape) X(Fn) X(PrintScreen) X(ScrollLock) X(Pause) X(BrowserBack)        \
    X(BrowserFavorites) X(BrowserForward) X(BrowserHome) X(BrowserRefresh) X(BrowserSearch)       \
    X(BrowserStop) X(Eject) X(LaunchApp1) X(LaunchApp2) X(LaunchMail) X(MediaPlayPause)           \
    X(MediaSelect) X(MediaStop) X(MediaTrackNext) X(MediaTrackPrevious) X(Power) X(Sleep)         \
    X(AudioVolumeDown) X(AudioVolumeMute) X(AudioVolumeUp) X(Again) X(Copy) X(Cut) X(Find)        \
    X(Open) X(Paste) X(Props) X(Select) X(Undo) X(F1) X(F2) X(F3) X(F4) X(F5) X(F6) X(F7) X(F8)   \
    X(F9) X(F10) X(F11) X(F12) X(F13) X(F14) X(F15) X(F16) X(F17) X(F18) X(F19) X(F20) X(F21)     \
    X(F22) X(F23) X(F24)
// clang-format on

enum class KeyCode : uint16_t {
#define ENGINE_KEY_ENUM(name) name,
    ENGINE_KEY_CODES(ENGINE_KEY_ENUM)
#undef ENGINE_KEY_ENUM
};

// "KeyA", "Enter", …
[[nodiscard]] std::string_view key_code_name(KeyCode code);
// The code of an SDL scancode; Unidentified for scancodes without a W3C name.
[[nodiscard]] KeyCode key_code_from_scancode(int scancode);

// The key as the layout gives it: a character ("a", "A", "1") or a named key
// ("Enter", "Escape", "ArrowLeft", …).
struct LogicalKey {
    enum class Kind { Character, Named, Unidentified };
    Kind kind = Kind::Unidentified;
    std::string value;
    friend bool operator==(const LogicalKey&, const LogicalKey&) = default;
};

enum class ButtonState { Pressed, Released };

// One key event. Text typed by the key comes with it; text without a key event (an
// input method) comes as its own message with key_code Unidentified and no state.
struct KeyboardInput {
    KeyCode key_code = KeyCode::Unidentified;
    uint32_t scancode = 0;  // the platform's code, for Unidentified keys
    LogicalKey logical_key;
    std::optional<std::string> text;
    ButtonState state = ButtonState::Pressed;
    bool repeat = false;  // OS key repeat: never counts as a press
    bool text_only = false;
    Entity window;
};

}  // namespace engine
