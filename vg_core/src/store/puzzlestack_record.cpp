/*
 * Converts a saved puzzlestack game to and from JSON. Reading goes through record::Fields, which
 * looks members up by position in a name list and gathers the first error, so the code reads
 * straight through and leaves the verdict to record::finish at the end. The falling piece is a
 * nested record with its own Fields. Writing builds an object under the same names.
 */
#include "vg_core/store/game_records.hpp"
#include "vg_core/store/record_fields.hpp"

namespace vg_core {

namespace {

vg::Result<puzzlestack::SavedPiece> piece_from_value(const json::Value& value) {
    // The numbers passed to f below are positions in this list, so 2 is "x". Reordering the names
    // without the calls would mix up the fields.
    record::Fields f(value, {"kind", "rot", "x", "y"});
    puzzlestack::SavedPiece piece;
    piece.kind = f.integer<std::uint8_t>(0);
    piece.rot = f.integer<std::uint8_t>(1);
    piece.x = f.integer<std::int32_t>(2);
    piece.y = f.integer<std::int32_t>(3);
    return record::finish(f, piece);
}

}  // namespace

vg::Result<puzzlestack::Saved> puzzlestack_saved_from_value(const json::Value& value) {
    // Besides tying names to the indexes below, this order is the layout of the positional array
    // form, which must hold exactly 16 values.
    record::Fields f(
        value, {"seed", "board", "active", "hold", "hold_used", "next", "lines", "score", "combo",
                "b2b", "level", "pieces", "fall_ms", "lock_ms", "lock_resets", "lowest_y"});
    puzzlestack::Saved s;
    s.seed = f.integer<std::uint32_t>(0);
    s.board = f.integers<std::uint8_t>(1);
    // A missing or null "active" means there is no falling piece and is not an error; a piece that
    // is present must be valid.
    if (const json::Value* active = f.optional(2)) {
        vg::Result<puzzlestack::SavedPiece> piece = piece_from_value(*active);
        if (piece) {
            s.active = *piece;
        } else {
            // The inner error gains the outer member's name, so the message tells which part was
            // bad. An error recorded earlier is kept instead.
            f.fail("\"active\": " + piece.error());
        }
    }
    s.hold = f.optional_integer<std::uint8_t>(3);
    s.hold_used = f.boolean(4);
    s.next = f.integer<std::uint32_t>(5);
    s.lines = f.integer<std::uint32_t>(6);
    s.score = f.integer<std::uint32_t>(7);
    s.combo = f.integer<std::int32_t>(8);
    s.b2b = f.boolean(9);
    s.level = f.integer<std::uint32_t>(10);
    s.pieces = f.integer<std::uint32_t>(11);
    s.fall_ms = f.number(12);
    s.lock_ms = f.number(13);
    s.lock_resets = f.integer<std::uint32_t>(14);
    s.lowest_y = f.integer<std::int32_t>(15);
    return record::finish(f, std::move(s));
}

json::Value puzzlestack_saved_to_value(const puzzlestack::Saved& s) {
    json::Array board;
    board.reserve(s.board.size());
    for (std::uint8_t cell : s.board) {
        board.emplace_back(cell);
    }
    // Stays a default value when no piece is falling.
    json::Value active;
    if (s.active) {
        active = json::Object{{"kind", s.active->kind},
                              {"rot", s.active->rot},
                              {"x", s.active->x},
                              {"y", s.active->y}};
    }
    // These names have to match the list in puzzlestack_saved_from_value, since an object is read
    // by name.
    return json::Object{
        {"seed", s.seed},
        {"board", std::move(board)},
        {"active", std::move(active)},
        {"hold", s.hold ? json::Value(*s.hold) : json::Value()},
        {"hold_used", s.hold_used},
        {"next", s.next},
        {"lines", s.lines},
        {"score", s.score},
        {"combo", s.combo},
        {"b2b", s.b2b},
        {"level", s.level},
        {"pieces", s.pieces},
        {"fall_ms", s.fall_ms},
        {"lock_ms", s.lock_ms},
        {"lock_resets", s.lock_resets},
        {"lowest_y", s.lowest_y},
    };
}

}  // namespace vg_core
