/*
 * Converts a saved sudoku game, including its undo history, to and from JSON. The history nests
 * three deep: the game holds steps, and each step holds a cell and a list of before entries. Each
 * level reports failure to the one above, so one bad entry fails its step and, through it, the
 * game's record. Writing mirrors the same nesting.
 */
#include "vg_core/store/game_records.hpp"
#include "vg_core/store/record_fields.hpp"

namespace vg_core {

namespace {

// A before entry is always a four-element array: cell, digit, notes, hinted.
bool before_from_value(const json::Value& value, sudoku::SavedBefore& out) {
    // The size test comes first because the four items are indexed directly afterwards.
    const json::Array* items = value.if_array();
    if (items == nullptr || items->size() != 4) {
        return false;
    }
    const auto cell = record::integer_of<std::uint64_t>((*items)[0]);
    const auto digit = record::integer_of<std::uint8_t>((*items)[1]);
    const auto notes = record::integer_of<std::uint16_t>((*items)[2]);
    const auto hinted = (*items)[3].as_bool();
    if (!cell || !digit || !notes || !hinted) {
        return false;
    }
    // out is assigned only after all four items have passed, so a rejected entry leaves it
    // untouched.
    out = {*cell, *digit, *notes, *hinted};
    return true;
}

vg::Result<sudoku::SavedStep> step_from_value(const json::Value& value) {
    record::Fields f(value, {"cell", "before"});
    sudoku::SavedStep step;
    step.cell = f.integer<std::uint64_t>(0);
    // No length is given, so a step may carry any number of entries, including none; a missing
    // array is an error.
    if (const json::Array* before = f.array(1)) {
        step.before.reserve(before->size());
        for (const json::Value& entry : *before) {
            sudoku::SavedBefore b;
            if (!before_from_value(entry, b)) {
                // The first bad entry ends the loop, because the step is already lost and only the
                // first reason is kept.
                f.fail("a before entry is not [cell, digit, notes, hinted]");
                break;
            }
            step.before.push_back(b);
        }
    }
    return record::finish(f, std::move(step));
}

}  // namespace

vg::Result<sudoku::Saved> sudoku_saved_from_value(const json::Value& value) {
    // The indexes below refer to this order, from "level" at 0 to "secs" at 10.
    record::Fields f(value, {"level", "seed", "givens", "solution", "values", "notes", "hinted",
                             "mistakes", "hints", "undo", "secs"});
    sudoku::Saved s;
    s.level = f.text(0);
    s.seed = f.integer<std::uint64_t>(1);
    s.givens = f.text(2);
    s.solution = f.text(3);
    s.values = f.text(4);
    s.notes = f.integers<std::uint16_t>(5);
    s.hinted = f.text(6);
    s.mistakes = f.integer<std::uint32_t>(7);
    s.hints = f.integer<std::uint32_t>(8);
    if (const json::Array* undo = f.array(9)) {
        s.undo.reserve(undo->size());
        for (const json::Value& item : *undo) {
            vg::Result<sudoku::SavedStep> step = step_from_value(item);
            if (!step) {
                // Prefixes the step's own message, so a bad entry reads as "undo" followed by the
                // entry's reason.
                f.fail("\"undo\": " + step.error());
                break;
            }
            s.undo.push_back(std::move(*step));
        }
    }
    s.secs = f.number(10);
    return record::finish(f, std::move(s));
}

json::Value sudoku_saved_to_value(const sudoku::Saved& s) {
    json::Array notes;
    notes.reserve(s.notes.size());
    for (std::uint16_t n : s.notes) {
        notes.emplace_back(n);
    }
    json::Array undo;
    undo.reserve(s.undo.size());
    for (const sudoku::SavedStep& step : s.undo) {
        json::Array before;
        before.reserve(step.before.size());
        for (const sudoku::SavedBefore& b : step.before) {
            // The order must match before_from_value, which goes by position and has no names to
            // check. Cell 12 with value 5, notes 0 and no hint becomes [12, 5, 0, false].
            before.emplace_back(json::Array{b.cell, b.value, b.notes, b.hinted});
        }
        undo.emplace_back(json::Object{{"cell", step.cell}, {"before", std::move(before)}});
    }
    // The level is written in lower case, while sudoku_saved_from_value takes its text as it
    // stands. A level of "Hard" therefore comes back as "hard" after a save and a load.
    return json::Object{
        {"level", record::ascii_lower(s.level)},
        {"seed", s.seed},
        {"givens", s.givens},
        {"solution", s.solution},
        {"values", s.values},
        {"notes", std::move(notes)},
        {"hinted", s.hinted},
        {"mistakes", s.mistakes},
        {"hints", s.hints},
        {"undo", std::move(undo)},
        {"secs", s.secs},
    };
}

}  // namespace vg_core
