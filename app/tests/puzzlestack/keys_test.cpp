// The Puzzle Stack key reader over frames of key edges.
#include <gtest/gtest.h>

#include <vector>

#include "vorrel_games/games/puzzlestack/controls.hpp"

using namespace vorrel_games::games::puzzlestack;
using engine::KeyCode;

namespace {

struct Keys {
    engine::ButtonInput<KeyCode> input;
    KeyReader reader;
    Controls controls;
    KeyContext context;
    // One frame: the edges of the keys pressed and released in it, then the reader.
    std::vector<uint8_t> frame(std::initializer_list<KeyCode> down,
                               std::initializer_list<KeyCode> up = {}) {
        input.clear();
        for (KeyCode k : down) input.press(k);
        for (KeyCode k : up) input.release(k);
        controls.intents.clear();
        read_keys(input, context, reader, controls);
        return controls.intents;
    }
};

std::vector<uint8_t> codes(std::initializer_list<Intent> intents) {
    std::vector<uint8_t> out;
    for (Intent i : intents) out.push_back(static_cast<uint8_t>(i));
    return out;
}

TEST(PuzzleStackKeys, each_key_pushes_its_intent_once_however_long_it_is_held) {
    struct Case {
        KeyCode key;
        Intent intent;
    };
    const Case cases[] = {
        {KeyCode::ArrowLeft, Intent::Left},  {KeyCode::ArrowRight, Intent::Right},
        {KeyCode::ArrowDown, Intent::Down},  {KeyCode::ArrowUp, Intent::TurnRight},
        {KeyCode::KeyX, Intent::TurnRight},  {KeyCode::KeyZ, Intent::TurnLeft},
        {KeyCode::Space, Intent::Drop},      {KeyCode::KeyC, Intent::Hold},
        {KeyCode::KeyP, Intent::Pause},      {KeyCode::Escape, Intent::Pause},
        {KeyCode::Enter, Intent::PlayAgain}, {KeyCode::NumpadEnter, Intent::PlayAgain},
    };
    for (const Case& c : cases) {
        Keys k;
        EXPECT_EQ(k.frame({c.key}), codes({c.intent}));
        EXPECT_TRUE(k.controls.held[code(c.intent)]);
        EXPECT_FLOAT_EQ(k.controls.flash[code(c.intent)], FLASH_SECS);
        EXPECT_TRUE(k.frame({}).empty());
        EXPECT_TRUE(k.frame({}).empty());
        k.frame({}, {c.key});
        EXPECT_FALSE(k.controls.held[code(c.intent)]);
    }
}

TEST(PuzzleStackKeys, the_focus_outline_mutes_space_and_enter_only) {
    Keys k;
    k.context.focus_outline = true;
    EXPECT_TRUE(k.frame({KeyCode::Space, KeyCode::Enter, KeyCode::NumpadEnter}).empty());
    EXPECT_EQ(k.frame({KeyCode::ArrowLeft}), codes({Intent::Left}));
}

TEST(PuzzleStackKeys, enter_keeps_playing_when_paused_and_its_release_clears_what_it_pushed) {
    Keys k;
    k.context.paused = true;
    EXPECT_EQ(k.frame({KeyCode::Enter}), codes({Intent::KeepPlaying}));
    k.context.paused = false;  // the tick ended the pause
    k.frame({}, {KeyCode::Enter});
    EXPECT_FALSE(k.controls.held[code(Intent::KeepPlaying)]);
    EXPECT_FALSE(k.controls.held[code(Intent::PlayAgain)]);

    // A press muted by the outline clears nothing on its release.
    k.controls.held[code(Intent::PlayAgain)] = true;
    k.context.focus_outline = true;
    k.frame({KeyCode::NumpadEnter});
    k.frame({}, {KeyCode::NumpadEnter});
    EXPECT_TRUE(k.controls.held[code(Intent::PlayAgain)]);
}

TEST(PuzzleStackKeys, shift_released_alone_holds_but_not_after_tab_nor_on_focus_loss) {
    const auto hold = codes({Intent::Hold});
    {
        Keys k;
        EXPECT_TRUE(k.frame({KeyCode::ShiftLeft}).empty());
        EXPECT_EQ(k.frame({}, {KeyCode::ShiftLeft}), hold);
        EXPECT_FALSE(k.controls.held[code(Intent::Hold)]);
    }
    {
        Keys k;  // pressed and released within one frame
        EXPECT_EQ(k.frame({KeyCode::ShiftRight}, {KeyCode::ShiftRight}), hold);
    }
    {
        Keys k;  // Shift+Tab moves the focus back
        k.frame({KeyCode::ShiftLeft});
        k.frame({KeyCode::Tab});
        EXPECT_TRUE(k.frame({}, {KeyCode::ShiftLeft, KeyCode::Tab}).empty());
        k.frame({KeyCode::ShiftLeft});  // a new Shift press forgets the Tab
        EXPECT_EQ(k.frame({}, {KeyCode::ShiftLeft}), hold);
    }
    {
        Keys k;  // Shift and Tab in the same frame
        k.frame({KeyCode::ShiftLeft, KeyCode::Tab});
        EXPECT_TRUE(k.frame({}, {KeyCode::ShiftLeft}).empty());
    }
    {
        Keys k;  // the engine lets go of Shift when the window loses focus
        k.frame({KeyCode::ShiftLeft});
        k.context.focus_lost = true;
        EXPECT_TRUE(k.frame({}, {KeyCode::ShiftLeft}).empty());
    }
}

}  // namespace
