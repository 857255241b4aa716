/*
 * Turns the state in Play into what the board and the status texts show. Pure helpers first work
 * out the wanted digit, text and colours; the two draw systems then compare these with what the
 * entities hold and write only the differences. Nothing here changes Play, so the helpers can be
 * called with any state, including one without a game.
 */
#include "vorrel_games/games/sudoku/draw_grid.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "vg_base/saturating.hpp"

namespace vorrel_games::games::sudoku {

namespace {

// Cells are numbered 0 to 80 row by row, so the tests are same row, same column and same 3x3 box.
// Cells 40 and 30 differ in row and column, but both give box 3 * 1 + 1 = 4, so they share a unit.
bool shares_unit(uint64_t a, uint64_t b) {
    return a / 9 == b / 9 || a % 9 == b % 9 ||
           (3 * (a / 27) + (a % 9) / 3) == (3 * (b / 27) + (b % 9) / 3);
}

// Returns 0 for no game, no selection, a selection past 80 or an empty selected cell; callers must
// not treat that 0 as a digit to match.
uint8_t selected_digit(const Play& play) {
    if (!play.game || !play.selected || *play.selected > 80) return 0;
    return play.game->values[*play.selected];
}

std::string digit_text(uint8_t d) {
    return d == 0 ? std::string() : std::string(1, static_cast<char>('0' + d));
}

}  // namespace

std::array<CellLook, 81> cell_looks(const Play& play) {
    std::array<CellLook, 81> out{};
    if (!play.game) return out;
    const SudokuGame& g = *play.game;
    const std::optional<uint64_t> s = play.selected;
    const uint8_t same = selected_digit(play);
    for (uint64_t i = 0; i < 81; ++i) {
        const uint8_t v = g.values[i];
        const bool wrong = v != 0 && v != g.solution[i];
        CellLook& look = out[i];
        // The order of these tests is the priority of the backgrounds: the selected cell keeps
        // SELECTED even when its digit is wrong, and a wrong digit outranks both same-digit and
        // peer shading. The later branches dereference s, so the no-selection case has to come
        // before them.
        if (s && i == *s) {
            look.background = SELECTED;
        } else if (wrong) {
            look.background = ERROR_BG;
        } else if (!s) {
            // The test for v != 0 matters when the selected cell is empty: same is then 0 too, and
            // every empty cell would otherwise light up as a match.
            look.background = CELL;
        } else if (v != 0 && v == same) {
            look.background = SAME_DIGIT;
        } else if (shares_unit(i, *s)) {
            look.background = PEER;
        } else {
            look.background = CELL;
        }
        // The digit colour is chosen apart from the background, so a wrong digit is still red
        // inside the selected cell.
        if (wrong) {
            look.digit_colour = RED;
        } else if (g.givens[i] != 0) {
            look.digit_colour = CREAM;
        } else if (g.hinted[i]) {
            look.digit_colour = GOLD;
        } else {
            look.digit_colour = PLAYER_BLUE;
        }
        look.digit = v;
    }
    return out;
}

// A note has text only while its cell is empty and its bit is set; bit n stands for digit n, so
// digit 3 is tested with mask 8.
NoteLook note_look(const Play& play, uint64_t cell, uint8_t digit) {
    NoteLook out;
    if (play.game && cell < 81 && play.game->values[cell] == 0 &&
        (play.game->notes[cell] & (1u << digit)) != 0) {
        out.text = digit_text(digit);
    }
    out.colour = digit == selected_digit(play) ? PLAYER_BLUE : MUTED;
    return out;
}

std::string count_phrase(uint64_t n, std::string_view word) {
    if (n == 0) return fmt::format("No {}s", word);
    if (n == 1) return fmt::format("1 {}", word);
    return fmt::format("{} {}s", n, word);
}

HudText hud_text(uint8_t kind, const Play& play, double now) {
    switch (kind) {
        case 0:
            if (!play.game) return {"", CREAM};
            return {std::string(vg_core::sudoku::difficulty_name(play.game->level)), CREAM};
        case 1:
            if (!play.game) return {"", MUTED};
            return {count_phrase(play.game->mistakes, "mistake"),
                    play.game->mistakes != 0 ? RED : MUTED};
        case 2: {
            // A solved puzzle shows the time stored with the solve, which no longer depends on
            // now; in other modes the live elapsed time is cut down to whole seconds.
            uint64_t t = 0;
            if (play.mode == SudokuMode::Solved) {
                t = play.last_solve ? play.last_solve->secs : 0;
            } else {
                t = vg::saturating_cast_f64<uint64_t>(std::max(0.0, elapsed_secs(play, now)));
            }
            return {format_clock_text(t), CREAM};
        }
        default:
            return play.notes_mode ? HudText{"on", GOLD} : HudText{"off", MUTED};
    }
}

void sudoku_draw_grid(engine::Res<Play> play,
                      engine::Query<const CellBg, engine::BackgroundColor> cells,
                      engine::Query<const CellValue, engine::Text, engine::TextColor> values,
                      engine::Query<const CellNote, engine::Text, engine::TextColor> notes) {
    // All 81 looks are worked out once and shared by the background and digit loops; the bounds
    // checks below keep a cell number past 80 from indexing beyond them.
    const std::array<CellLook, 81> looks = cell_looks(*play);
    for (auto [cell, bg] : cells) {
        if (cell->cell > 80) continue;
        bg.set_if_neq(engine::BackgroundColor{looks[cell->cell].background});
    }
    for (auto [cell, text, colour] : values) {
        if (cell->cell > 80) continue;
        const CellLook& look = looks[cell->cell];
        text.set_if_neq(engine::Text{digit_text(look.digit)});
        colour.set_if_neq(engine::TextColor{look.digit_colour});
    }
    for (auto [note, text, colour] : notes) {
        NoteLook look = note_look(*play, note->cell, note->digit);
        if (text.get().text != look.text) text->text = std::move(look.text);
        colour.set_if_neq(engine::TextColor{look.colour});
    }
}

void sudoku_draw_hud(engine::Res<Play> play, engine::Res<engine::RealTime> time,
                     engine::Query<const Txt, engine::Text, engine::TextColor> texts,
                     engine::Query<engine::Visibility, engine::With<NewGameButton>> new_game) {
    const double now = time->elapsed_secs_f64();
    for (auto [txt, text, colour] : texts) {
        HudText want = hud_text(txt->kind, *play, now);
        if (text.get().text != want.text) text->text = std::move(want.text);
        colour.set_if_neq(engine::TextColor{want.colour});
    }
    const engine::Visibility want = play->mode == SudokuMode::Playing
                                        ? engine::Visibility::Inherited
                                        : engine::Visibility::Hidden;
    for (auto visibility : new_game) visibility.set_if_neq(want);
}

}  // namespace vorrel_games::games::sudoku
