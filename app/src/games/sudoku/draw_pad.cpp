/*
 * Styles the digit keys and the tool buttons from the state in Play. pad_look and tool_look
 * compute a complete look without touching any entity, and sudoku_draw_pad copies the parts to the
 * matching entities where they differ. Keys, digits and remaining counts draw on one shared table,
 * so the parts of a key agree within a pass.
 */
#include "vorrel_games/games/sudoku/draw_pad.hpp"

#include <fmt/format.h>

namespace vorrel_games::games::sudoku {

namespace {

constexpr float FINISHED_ALPHA = 0.35f;

engine::Color with_alpha(engine::Color c, float a) {
    c.a = a;
    return c;
}

}  // namespace

PadLook pad_look(const Play& play, uint8_t digit) {
    PadLook out;
    // With no game these defaults stand, and a key reads "9 left" at full strength.
    bool finished = false;
    uint32_t placed = 0;
    if (play.game) {
        finished = vg_core::sudoku::digit_complete(*play.game, digit);
        for (uint8_t v : play.game->values) placed += v == digit ? 1 : 0;
    }
    // placed counts every cell holding the digit, right or wrong, so it can pass 9; the check
    // stops the unsigned subtraction from wrapping. Whether a key reads "done" rests on
    // digit_complete alone, so nine placed cells can still read "0 left".
    const uint32_t left = placed > 9 ? 0 : 9 - placed;
    const float a = finished ? FINISHED_ALPHA : 1.0f;
    out.key_fill = with_alpha(BUTTON_FILL, a);
    out.key_border = with_alpha(BUTTON_BORDER, a);
    if (finished) {
        out.digit_colour = with_alpha(MUTED, FINISHED_ALPHA);
    } else {
        out.digit_colour = play.notes_mode ? PLAYER_BLUE : CREAM;
    }
    out.left_text = finished ? std::string("done") : fmt::format("{} left", left);
    out.left_colour = with_alpha(MUTED, a);
    return out;
}

ToolLook tool_look(const Play& play, uint8_t tool) {
    ToolLook out;
    // Tool 2 lights up while notes mode is on, and tool 0 dims when there is no game or its undo
    // list is empty. Otherwise the ToolLook defaults apply.
    const bool notes_on = tool == 2 && play.notes_mode;
    if (notes_on) {
        out.fill = NOTES_FACE;
        out.border = GOLD;
        out.text_colour = GOLD;
    } else if (tool == 0 && !(play.game && !play.game->undo.empty())) {
        out.text_colour = with_alpha(MUTED, 0.5f);
    }
    return out;
}

void sudoku_draw_pad(engine::Res<Play> play,
                     engine::Query<const PadKey, engine::BackgroundColor, engine::BorderColor> keys,
                     engine::Query<const PadDigit, engine::TextColor> digits,
                     engine::Query<const PadLeft, engine::Text, engine::TextColor> lefts,
                     engine::Query<const Tool, engine::BackgroundColor, engine::BorderColor> tools,
                     engine::Query<const ToolPart, engine::TextColor> parts) {
    // Slot 0 is unused so that a digit can index the table directly; look_of returns null outside
    // 1 to 9, and such entities are left as they are.
    std::array<PadLook, 10> pad{};
    for (uint8_t d = 1; d <= 9; ++d) pad[d] = pad_look(*play, d);
    auto look_of = [&pad](uint8_t d) -> const PadLook* {
        return d >= 1 && d <= 9 ? &pad[d] : nullptr;
    };
    for (auto [key, fill, border] : keys) {
        if (const PadLook* look = look_of(key->digit)) {
            fill.set_if_neq(engine::BackgroundColor{look->key_fill});
            border.set_if_neq(engine::BorderColor::all(look->key_border));
        }
    }
    for (auto [digit, colour] : digits) {
        if (const PadLook* look = look_of(digit->digit)) {
            colour.set_if_neq(engine::TextColor{look->digit_colour});
        }
    }
    for (auto [left, text, colour] : lefts) {
        if (const PadLook* look = look_of(left->digit)) {
            if (text.get().text != look->left_text) text->text = look->left_text;
            colour.set_if_neq(engine::TextColor{look->left_colour});
        }
    }
    for (auto [tool, fill, border] : tools) {
        const ToolLook look = tool_look(*play, tool->tool);
        fill.set_if_neq(engine::BackgroundColor{look.fill});
        border.set_if_neq(engine::BorderColor::all(look.border));
    }
    for (auto [part, colour] : parts) {
        colour.set_if_neq(engine::TextColor{tool_look(*play, part->tool).text_colour});
    }
}

}  // namespace vorrel_games::games::sudoku
