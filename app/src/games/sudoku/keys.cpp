/*
 * Translates key presses into intents and appends them to the shared queue, without changing the
 * game itself. key_intents depends only on the mode and the key state; sudoku_keyboard_input feeds
 * it and leaves the queue untouched when nothing was pressed.
 */
#include "vorrel_games/games/sudoku/keys.hpp"

#include <array>

namespace vorrel_games::games::sudoku {

namespace {

using engine::KeyCode;

// Both tables run in step from 1 to 9: index 6 is the 7 key in each and yields digit 7.
constexpr std::array<KeyCode, 9> DIGIT_KEYS = {KeyCode::Digit1, KeyCode::Digit2, KeyCode::Digit3,
                                               KeyCode::Digit4, KeyCode::Digit5, KeyCode::Digit6,
                                               KeyCode::Digit7, KeyCode::Digit8, KeyCode::Digit9};
constexpr std::array<KeyCode, 9> NUMPAD_KEYS = {
    KeyCode::Numpad1, KeyCode::Numpad2, KeyCode::Numpad3, KeyCode::Numpad4, KeyCode::Numpad5,
    KeyCode::Numpad6, KeyCode::Numpad7, KeyCode::Numpad8, KeyCode::Numpad9};

}  // namespace

std::vector<SudokuIntent> key_intents(SudokuMode mode, const engine::ButtonInput<KeyCode>& keys) {
    std::vector<SudokuIntent> out;
    // Escape works in every mode and drops any other key pressed with it. Over a waiting puzzle it
    // resumes play instead of going back.
    if (keys.just_pressed(KeyCode::Escape)) {
        out.push_back(SudokuIntent::of(
            mode == SudokuMode::ChooserOverPuzzle ? IntentKind::KeepPlaying : IntentKind::Back));
        return out;
    }
    if (mode != SudokuMode::Playing) return out;
    const bool shift = keys.any_pressed({KeyCode::ShiftLeft, KeyCode::ShiftRight});
    const bool super = keys.any_pressed({KeyCode::SuperLeft, KeyCode::SuperRight});
    // Undo is tested before the Super check, so Z works with or without Super, while Shift blocks
    // it. The other shortcuts are ignored while Super is held.
    if (keys.just_pressed(KeyCode::KeyZ) && !shift)
        out.push_back(SudokuIntent::of(IntentKind::Undo));
    if (super) return out;
    for (size_t i = 0; i < DIGIT_KEYS.size(); ++i) {
        if (keys.just_pressed(DIGIT_KEYS[i]) || keys.just_pressed(NUMPAD_KEYS[i])) {
            out.push_back(SudokuIntent::digit_of(static_cast<uint8_t>(i + 1)));
        }
    }
    // The second number grows downwards, so up is -1.
    if (keys.just_pressed(KeyCode::ArrowLeft)) out.push_back(SudokuIntent::move(-1, 0));
    if (keys.just_pressed(KeyCode::ArrowRight)) out.push_back(SudokuIntent::move(1, 0));
    if (keys.just_pressed(KeyCode::ArrowUp)) out.push_back(SudokuIntent::move(0, -1));
    if (keys.just_pressed(KeyCode::ArrowDown)) out.push_back(SudokuIntent::move(0, 1));
    if (keys.any_just_pressed({KeyCode::Backspace, KeyCode::Delete})) {
        out.push_back(SudokuIntent::of(IntentKind::Erase));
    }
    if (keys.just_pressed(KeyCode::KeyN)) out.push_back(SudokuIntent::of(IntentKind::ToggleNotes));
    if (keys.just_pressed(KeyCode::KeyH)) out.push_back(SudokuIntent::of(IntentKind::Hint));
    return out;
}

void sudoku_keyboard_input(engine::Res<engine::ButtonInput<KeyCode>> keys, engine::Res<Play> play,
                           engine::ResMut<Intents> intents) {
    std::vector<SudokuIntent> add = key_intents(play->mode, *keys);
    if (add.empty()) return;
    intents->queue.insert(intents->queue.end(), add.begin(), add.end());
}

}  // namespace vorrel_games::games::sudoku
