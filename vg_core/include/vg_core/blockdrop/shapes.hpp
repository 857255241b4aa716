// The Blockdrop board and shape table: 37 shapes in a fixed order, which the weighted
// draw walks and the planned deals shuffle.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

namespace vg_core::blockdrop {

inline constexpr uint32_t ROWS = 7;
inline constexpr uint32_t COLS = 8;
inline constexpr uint32_t CELLS = ROWS * COLS;

// 56 cells, row-major; 0 is empty, 1 to 7 the colour of a filled cell.
using Board = std::array<uint8_t, CELLS>;

// A cell of a shape, as offsets from the shape's anchor.
struct Cell {
    uint8_t row = 0;
    uint8_t col = 0;

    friend constexpr bool operator==(const Cell&, const Cell&) = default;
};

inline constexpr size_t MAX_SHAPE_CELLS = 9;

struct Shape {
    std::string_view name;
    uint32_t weight = 0;
    std::array<Cell, MAX_SHAPE_CELLS> cell_store{};
    uint8_t cell_count = 0;
    // Derived from the cells: bounding box and the cells as board bits at anchor (0, 0)
    // (bit row * 8 + column), which the searches use to fit and place in one step.
    uint8_t height = 0;
    uint8_t width = 0;
    uint64_t mask = 0;

    [[nodiscard]] constexpr std::span<const Cell> cells() const {
        return {cell_store.data(), cell_count};
    }
};

// Builds one row of the table from its row texts ("#" a cell, "." empty), cells in
// reading order.
[[nodiscard]] constexpr Shape build_shape(std::string_view name, uint32_t weight,
                                          std::initializer_list<std::string_view> rows) {
    Shape s{};
    s.name = name;
    s.weight = weight;
    uint8_t r = 0;
    for (std::string_view text : rows) {
        for (size_t c = 0; c < text.size(); ++c) {
            if (text[c] != '#') continue;
            s.cell_store[s.cell_count++] = Cell{r, static_cast<uint8_t>(c)};
            if (r + 1 > s.height) s.height = static_cast<uint8_t>(r + 1);
            if (c + 1 > s.width) s.width = static_cast<uint8_t>(c + 1);
            s.mask |= uint64_t{1} << (r * COLS + c);
        }
        ++r;
    }
    return s;
}

inline constexpr size_t SHAPE_COUNT = 37;

[[nodiscard]] constexpr std::array<Shape, SHAPE_COUNT> build_shapes() {
    return {{
        build_shape("dot", 2, {"#"}),
        build_shape("two-h", 3, {"##"}),
        build_shape("two-v", 3, {"#", "#"}),
        build_shape("three-h", 3, {"###"}),
        build_shape("three-v", 3, {"#", "#", "#"}),
        build_shape("four-h", 2, {"####"}),
        build_shape("four-v", 2, {"#", "#", "#", "#"}),
        build_shape("five-h", 1, {"#####"}),
        build_shape("five-v", 1, {"#", "#", "#", "#", "#"}),
        build_shape("square-2", 4, {"##", "##"}),
        build_shape("square-3", 1, {"###", "###", "###"}),
        build_shape("rect-h", 2, {"###", "###"}),
        build_shape("rect-v", 2, {"##", "##", "##"}),
        build_shape("corner-a", 2, {"##", "#."}),
        build_shape("corner-b", 2, {"##", ".#"}),
        build_shape("corner-c", 2, {"#.", "##"}),
        build_shape("corner-d", 2, {".#", "##"}),
        build_shape("l-a", 2, {"#.", "#.", "##"}),
        build_shape("l-b", 2, {".#", ".#", "##"}),
        build_shape("l-c", 2, {"###", "#.."}),
        build_shape("l-d", 2, {"###", "..#"}),
        build_shape("l-e", 2, {"##", "#.", "#."}),
        build_shape("l-f", 2, {"##", ".#", ".#"}),
        build_shape("l-g", 2, {"#..", "###"}),
        build_shape("l-h", 2, {"..#", "###"}),
        build_shape("t-down", 2, {"###", ".#."}),
        build_shape("t-up", 2, {".#.", "###"}),
        build_shape("t-right", 2, {"#.", "##", "#."}),
        build_shape("t-left", 2, {".#", "##", ".#"}),
        build_shape("zig-h", 2, {"##.", ".##"}),
        build_shape("zag-h", 2, {".##", "##."}),
        build_shape("zig-v", 2, {".#", "##", "#."}),
        build_shape("zag-v", 2, {"#.", "##", ".#"}),
        build_shape("big-corner-a", 1, {"###", "#..", "#.."}),
        build_shape("big-corner-b", 1, {"###", "..#", "..#"}),
        build_shape("big-corner-c", 1, {"#..", "#..", "###"}),
        build_shape("big-corner-d", 1, {"..#", "..#", "###"}),
    }};
}

// Built at compile time and shared read-only; pieces refer to its rows, never copy them.
inline constexpr std::array<Shape, SHAPE_COUNT> SHAPES = build_shapes();

inline constexpr uint32_t SHAPE_WEIGHT_TOTAL = [] {
    uint32_t total = 0;
    for (const Shape& s : SHAPES) total += s.weight;
    return total;
}();
static_assert(SHAPE_WEIGHT_TOTAL == 73, "the shape weights sum to 73");

// A piece in the tray: a row of SHAPES and its colour (1 to 7).
struct TrayPiece {
    const Shape* shape = nullptr;
    uint8_t color = 0;

    friend bool operator==(const TrayPiece&, const TrayPiece&) = default;
};

// The named shape with the given colour; a name not in SHAPES is a broken invariant.
[[nodiscard]] TrayPiece shape_by_name(std::string_view name, uint8_t color);
// The row of SHAPES with this exact name, or null.
[[nodiscard]] const Shape* find_shape(std::string_view name);

}  // namespace vg_core::blockdrop
