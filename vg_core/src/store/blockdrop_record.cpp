/*
 * Converts a saved block game between its JSON object and its struct. Reading goes through a
 * record::Fields that notes problems as they are found, and record::finish settles the outcome at
 * the end. Writing builds the same sixteen fields, so a field added on one side has to be added on
 * the other.
 */
#include "vg_core/store/game_records.hpp"
#include "vg_core/store/record_fields.hpp"

namespace vg_core {

namespace {

vg::Result<blockdrop::SavedPiece> piece_from_value(const json::Value& value) {
    // The numbers passed to f below are positions in this list of names, so the order here must
    // match the calls.
    record::Fields f(value, {"shape", "color"});
    blockdrop::SavedPiece piece;
    piece.shape = f.text(0);
    piece.color = f.integer<std::uint8_t>(1);
    return record::finish(f, std::move(piece));
}

}  // namespace

vg::Result<blockdrop::Saved> blockdrop_saved_from_value(const json::Value& value) {
    // Positions in this list are the field numbers used below. Inserting a name in the middle
    // shifts each number after it.
    record::Fields f(value, {"grid", "tray", "score", "combo", "lines", "placed", "best_combo",
                             "second_chance", "plan", "clear_plan", "plan_hits", "plan_broken",
                             "perfects", "seed", "rng", "draws"});
    blockdrop::Saved s;
    if (const json::Array* rows = f.array(0, 7)) {
        // The inner break leaves only the cell loop; the f.ok() test is what stops the remaining
        // rows after a bad cell.
        for (std::size_t r = 0; r < 7 && f.ok(); ++r) {
            const json::Array* row = (*rows)[r].if_array();
            if (row == nullptr || row->size() != 8) {
                f.fail("a \"grid\" row is not an array of 8 cells");
                break;
            }
            for (std::size_t c = 0; c < 8; ++c) {
                const auto cell = record::integer_of<std::uint8_t>((*row)[c]);
                if (!cell) {
                    f.fail("a \"grid\" cell is not an unsigned 8-bit integer");
                    break;
                }
                s.grid[r][c] = *cell;
            }
        }
    }
    if (const json::Array* tray = f.array(1)) {
        for (const json::Value& slot : *tray) {
            if (slot.is_null()) {
                // An empty slot is kept as nullopt rather than skipped, so the pieces after it
                // stay in their own slots.
                s.tray.emplace_back(std::nullopt);
                continue;
            }
            vg::Result<blockdrop::SavedPiece> piece = piece_from_value(slot);
            if (!piece) {
                // The prefix tells which field the nested error came from, since piece_from_value
                // knows only its own names.
                f.fail("\"tray\": " + piece.error());
                break;
            }
            s.tray.emplace_back(std::move(*piece));
        }
    }
    s.score = f.integer<std::uint32_t>(2);
    s.combo = f.integer<std::uint32_t>(3);
    s.lines = f.integer<std::uint32_t>(4);
    s.placed = f.integer<std::uint32_t>(5);
    s.best_combo = f.integer<std::uint32_t>(6);
    s.second_chance = f.boolean(7);
    s.plan = f.boolean(8);
    s.clear_plan = f.boolean(9);
    s.plan_hits = f.integer<std::uint32_t>(10);
    s.plan_broken = f.boolean(11);
    s.perfects = f.integer<std::uint32_t>(12);
    s.seed = f.integer<std::uint32_t>(13);
    s.rng = f.integer<std::uint32_t>(14);
    // The draw count is read as 64 bits, unlike the 32-bit counters above.
    s.draws = f.integer<std::uint64_t>(15);
    return record::finish(f, std::move(s));
}

json::Value blockdrop_saved_to_value(const blockdrop::Saved& s) {
    json::Array grid;
    for (const auto& row : s.grid) {
        json::Array cells;
        for (std::uint8_t cell : row) {
            cells.emplace_back(cell);
        }
        grid.emplace_back(std::move(cells));
    }
    json::Array tray;
    // Exactly three slots are written, whatever the size of s.tray: a tray of one piece becomes
    // that piece and two nulls, and slots past the third are left out. The reader sets no such
    // count.
    for (std::size_t i = 0; i < 3; ++i) {
        if (i < s.tray.size() && s.tray[i]) {
            tray.emplace_back(
                json::Object{{"shape", s.tray[i]->shape}, {"color", s.tray[i]->color}});
        } else {
            tray.emplace_back(nullptr);
        }
    }
    return json::Object{
        {"grid", std::move(grid)},
        {"tray", std::move(tray)},
        {"score", s.score},
        {"combo", s.combo},
        {"lines", s.lines},
        {"placed", s.placed},
        {"best_combo", s.best_combo},
        {"second_chance", s.second_chance},
        {"plan", s.plan},
        {"clear_plan", s.clear_plan},
        {"plan_hits", s.plan_hits},
        {"plan_broken", s.plan_broken},
        {"perfects", s.perfects},
        {"seed", s.seed},
        {"rng", s.rng},
        {"draws", s.draws},
    };
}

}  // namespace vg_core
