// The Puzzle Stack well and its pieces: seven kinds of four cells in four rotation
// states, placed by the top-left corner of their 4 x 4 frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vg_core::puzzlestack {

inline constexpr int32_t WIDTH = 10;
inline constexpr int32_t HEIGHT = 22;
inline constexpr size_t WELL_CELLS = static_cast<size_t>(WIDTH * HEIGHT);
inline constexpr uint8_t KIND_COUNT = 7;
inline constexpr uint8_t SQUARE = 1;
inline constexpr uint8_t LINE = 0;

// Cell of (x, y) at y * 10 + x; 0 is empty, 1 to 7 the kind + 1 that locked there.
using Well = std::array<uint8_t, WELL_CELLS>;

struct Offset {
    int8_t dx = 0;
    int8_t dy = 0;
};

// A piece at a position: the top-left corner of its frame, y counted down from the top.
struct Piece {
    int32_t x = 0;
    int32_t y = 0;
    uint8_t rot = 0;
    uint8_t kind = 0;

    friend bool operator==(const Piece&, const Piece&) = default;
};

struct WellCell {
    int32_t x = 0;
    int32_t y = 0;

    friend bool operator==(const WellCell&, const WellCell&) = default;
};

// PIECE_OFFSETS[kind][rot]: the four cells of the piece in its frame.
inline constexpr std::array<std::array<std::array<Offset, 4>, 4>, KIND_COUNT> PIECE_OFFSETS = {{
    // four in a line
    {{{{{0, 1}, {1, 1}, {2, 1}, {3, 1}}},
      {{{2, 0}, {2, 1}, {2, 2}, {2, 3}}},
      {{{0, 2}, {1, 2}, {2, 2}, {3, 2}}},
      {{{1, 0}, {1, 1}, {1, 2}, {1, 3}}}}},
    // square
    {{{{{1, 0}, {2, 0}, {1, 1}, {2, 1}}},
      {{{1, 0}, {2, 0}, {1, 1}, {2, 1}}},
      {{{1, 0}, {2, 0}, {1, 1}, {2, 1}}},
      {{{1, 0}, {2, 0}, {1, 1}, {2, 1}}}}},
    // T
    {{{{{1, 0}, {0, 1}, {1, 1}, {2, 1}}},
      {{{1, 0}, {1, 1}, {2, 1}, {1, 2}}},
      {{{0, 1}, {1, 1}, {2, 1}, {1, 2}}},
      {{{1, 0}, {0, 1}, {1, 1}, {1, 2}}}}},
    // S
    {{{{{1, 0}, {2, 0}, {0, 1}, {1, 1}}},
      {{{1, 0}, {1, 1}, {2, 1}, {2, 2}}},
      {{{1, 1}, {2, 1}, {0, 2}, {1, 2}}},
      {{{0, 0}, {0, 1}, {1, 1}, {1, 2}}}}},
    // Z
    {{{{{0, 0}, {1, 0}, {1, 1}, {2, 1}}},
      {{{2, 0}, {1, 1}, {2, 1}, {1, 2}}},
      {{{0, 1}, {1, 1}, {1, 2}, {2, 2}}},
      {{{1, 0}, {0, 1}, {1, 1}, {0, 2}}}}},
    // J
    {{{{{0, 0}, {0, 1}, {1, 1}, {2, 1}}},
      {{{1, 0}, {2, 0}, {1, 1}, {1, 2}}},
      {{{0, 1}, {1, 1}, {2, 1}, {2, 2}}},
      {{{1, 0}, {1, 1}, {0, 2}, {1, 2}}}}},
    // L
    {{{{{2, 0}, {0, 1}, {1, 1}, {2, 1}}},
      {{{1, 0}, {1, 1}, {1, 2}, {2, 2}}},
      {{{0, 1}, {1, 1}, {2, 1}, {0, 2}}},
      {{{0, 0}, {1, 0}, {1, 1}, {1, 2}}}}},
}};

// The piece's four cells in the well (those above the top have negative y). The sums
// wrap instead of overflowing, so any position is safe to ask about.
[[nodiscard]] std::array<WellCell, 4> piece_cells(const Piece& piece);
// Every cell in columns 0 to 9 and above row 22; cells inside the well on empty cells.
[[nodiscard]] bool piece_fits_well(const Well& well, uint8_t kind, uint8_t rot, int32_t x,
                                   int32_t y);

}  // namespace vg_core::puzzlestack
