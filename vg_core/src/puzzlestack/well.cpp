/*
 * Maps a piece to its four cells and tests whether a position is free. Both functions read the
 * same PIECE_OFFSETS table, so the cells that are tested are the cells that get locked. Kind and
 * rotation must be in range, or the assertions fire.
 */
#include "vg_core/puzzlestack/well.hpp"

#include "vg_base/panic.hpp"

namespace vg_core::puzzlestack {

std::array<WellCell, 4> piece_cells(const Piece& piece) {
    VG_ASSERT(piece.kind < KIND_COUNT && piece.rot < 4, "piece kind {} rotation {}", piece.kind,
              piece.rot);
    std::array<WellCell, 4> out{};
    for (size_t i = 0; i < 4; ++i) {
        const Offset o = PIECE_OFFSETS[piece.kind][piece.rot][i];
        // Unsigned addition wraps, where signed overflow would be undefined behaviour.
        out[i] = WellCell{
            static_cast<int32_t>(static_cast<uint32_t>(piece.x) + static_cast<uint32_t>(o.dx)),
            static_cast<int32_t>(static_cast<uint32_t>(piece.y) + static_cast<uint32_t>(o.dy))};
    }
    return out;
}

bool piece_fits_well(const Well& well, uint8_t kind, uint8_t rot, int32_t x, int32_t y) {
    VG_ASSERT(kind < KIND_COUNT && rot < 4, "piece kind {} rotation {}", kind, rot);
    for (const Offset& o : PIECE_OFFSETS[kind][rot]) {
        // 64-bit sums: a position at the edge of the 32-bit range must not wrap into the well.
        const int64_t cx = int64_t{x} + o.dx;
        const int64_t cy = int64_t{y} + o.dy;
        if (cx < 0 || cx >= WIDTH || cy >= HEIGHT) return false;
        // Rows above the well count as free, but the side walls still apply there.
        if (cy >= 0 && well[static_cast<size_t>(cy * WIDTH + cx)] != 0) return false;
    }
    return true;
}

}  // namespace vg_core::puzzlestack
