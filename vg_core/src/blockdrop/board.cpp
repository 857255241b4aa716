/*
 * Works on the board cell by cell: tests whether a piece fits, finds the full rows and columns,
 * and empties them. Cell lists hold offsets from an anchor, and a board value of 0 means empty.
 * The functions that place a piece go through with_cells, which writes to a copy, so the caller's
 * board stays as it was. They assert that the cells lie on the board but do not look for overlap,
 * so fits_at has to pass first.
 */
#include "vg_core/blockdrop/board.hpp"

#include <algorithm>

#include "vg_base/panic.hpp"

namespace vg_core::blockdrop {
namespace {

[[nodiscard]] uint32_t index_of(uint32_t row, uint32_t col) {
    return row * COLS + col;
}

// A copy of the board with the cells filled with 1; the cells must lie on the board.
[[nodiscard]] Board with_cells(const Board& board, std::span<const Cell> cells, uint32_t row,
                               uint32_t col) {
    // The value 1 only marks a cell as filled; the piece's real colour is not known here.
    Board out = board;
    for (const Cell& cell : cells) {
        const uint32_t r = row + cell.row;
        const uint32_t c = col + cell.col;
        VG_ASSERT(row < ROWS && col < COLS && r < ROWS && c < COLS,
                  "shape cell off the board at ({}, {})", r, c);
        out[index_of(r, c)] = 1;
    }
    return out;
}

[[nodiscard]] ClearedLines full_lines(const Board& board) {
    ClearedLines lines;
    for (uint32_t r = 0; r < ROWS; ++r) {
        bool full = true;
        for (uint32_t c = 0; c < COLS; ++c) full = full && board[index_of(r, c)] != 0;
        if (full) lines.rows.push_back(r);
    }
    for (uint32_t c = 0; c < COLS; ++c) {
        bool full = true;
        for (uint32_t r = 0; r < ROWS; ++r) full = full && board[index_of(r, c)] != 0;
        if (full) lines.cols.push_back(c);
    }
    return lines;
}

}  // namespace

// A negative anchor turns into a huge unsigned number, so row -1 with cell offset 0 gives
// 4294967295 and fails the range test. That test comes before the board is read, which keeps the
// index in range.
bool fits_at(const Board& board, std::span<const Cell> cells, int32_t row, int32_t col) {
    for (const Cell& cell : cells) {
        const uint32_t r = static_cast<uint32_t>(row) + cell.row;
        const uint32_t c = static_cast<uint32_t>(col) + cell.col;
        if (r >= ROWS || c >= COLS || board[index_of(r, c)] != 0) return false;
    }
    return true;
}

bool fits_anywhere(const Board& board, std::span<const Cell> cells) {
    if (cells.empty()) return true;
    for (int32_t r = 0; r < static_cast<int32_t>(ROWS); ++r)
        for (int32_t c = 0; c < static_cast<int32_t>(COLS); ++c)
            if (fits_at(board, cells, r, c)) return true;
    return false;
}

ClearedLines lines_completed_by(const Board& board, std::span<const Cell> cells, uint32_t row,
                                uint32_t col) {
    return full_lines(with_cells(board, cells, row, col));
}

Board place_and_clear(const Board& board, std::span<const Cell> cells, uint32_t row, uint32_t col) {
    Board out = with_cells(board, cells, row, col);
    // Both lists are complete before anything is emptied. Emptying a full row first would open a
    // gap in a full column that crosses it, and the column would then be missed.
    const ClearedLines lines = full_lines(out);
    for (uint32_t r : lines.rows)
        for (uint32_t c = 0; c < COLS; ++c) out[index_of(r, c)] = 0;
    for (uint32_t c : lines.cols)
        for (uint32_t r = 0; r < ROWS; ++r) out[index_of(r, c)] = 0;
    return out;
}

// Only lines running through one of the piece's own cells count, so a line elsewhere that was
// already full does not make this true.
bool completes_line(const Board& board, std::span<const Cell> cells, uint32_t row, uint32_t col) {
    const ClearedLines lines = lines_completed_by(board, cells, row, col);
    for (const Cell& cell : cells) {
        const uint32_t r = row + cell.row;
        const uint32_t c = col + cell.col;
        if (std::find(lines.rows.begin(), lines.rows.end(), r) != lines.rows.end()) return true;
        if (std::find(lines.cols.begin(), lines.cols.end(), c) != lines.cols.end()) return true;
    }
    return false;
}

uint32_t filled_cell_count(const Board& board) {
    return static_cast<uint32_t>(
        std::count_if(board.begin(), board.end(), [](uint8_t v) { return v != 0; }));
}

bool board_is_empty(const Board& board) {
    return filled_cell_count(board) == 0;
}

}  // namespace vg_core::blockdrop
