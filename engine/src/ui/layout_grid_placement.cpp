// Grid placement: items with both lines given, then those fixed to a row, then the
// rest in order from a cursor that moves row by row (sparse auto placement).
#include <algorithm>

#include "layout_grid_items.hpp"

namespace engine::ui::detail {
namespace {

class Occupancy {
public:
    explicit Occupancy(int cols) : cols_(cols) {}
    [[nodiscard]] bool fits(int row, int col, int rs, int cs) const {
        return col + cs <= cols_ && is_free(row, col, rs, cs);
    }
    // Whether no cell of the area is taken; columns past the grid's are free.
    [[nodiscard]] bool is_free(int row, int col, int rs, int cs) const {
        for (int r = row; r < row + rs; ++r) {
            if (r >= static_cast<int>(cells_.size())) return true;
            for (int c = col; c < std::min(col + cs, cols_); ++c) {
                if (cells_[r][c]) return false;
            }
        }
        return true;
    }
    // Marks the area taken, adding columns when it reaches past the grid's.
    void mark(int row, int col, int rs, int cs) {
        if (col + cs > cols_) {
            cols_ = col + cs;
            for (auto& r : cells_) r.resize(cols_, false);
        }
        while (static_cast<int>(cells_.size()) < row + rs) cells_.emplace_back(cols_, false);
        for (int r = row; r < row + rs; ++r) {
            for (int c = col; c < col + cs; ++c) cells_[r][c] = true;
        }
    }
    [[nodiscard]] int rows() const { return static_cast<int>(cells_.size()); }
    [[nodiscard]] int cols() const { return cols_; }

private:
    int cols_;
    std::vector<std::vector<bool>> cells_;
};

}  // namespace

GridPlacement resolve_lines(GridPlacement p, int explicit_tracks) {
    const int last = explicit_tracks + 1;  // the explicit grid's last line
    auto line = [&](int l) { return l < 0 ? last + 1 + l : l; };
    int start = p.start != 0 ? line(p.start) : 0;
    int span = std::max<int>(1, p.span);
    if (p.end != 0) {
        const int end = line(p.end);
        if (start > 0) {
            // Lines given the wrong way round mean the same area.
            const int a = std::min(start, end), b = std::max(start, end);
            start = a;
            span = std::max(1, b - a);
        } else {
            start = std::max(1, end - span);
        }
    }
    return {static_cast<int16_t>(std::max(0, start)), static_cast<uint16_t>(span), 0};
}

void place_items(std::vector<GridItem>& items,
                 const std::vector<std::pair<GridPlacement, GridPlacement>>& lines, int across,
                 bool column_flow) {
    // Placement works in flow terms: "rows" grow along the flow, "columns" lie across it;
    // a column flow is placed transposed and turned back at the end.
    using Lines = std::pair<GridPlacement, GridPlacement>;
    auto flow_line = [&](const Lines& s) -> const GridPlacement& {
        return column_flow ? s.second : s.first;
    };
    auto cross_line = [&](const Lines& s) -> const GridPlacement& {
        return column_flow ? s.first : s.second;
    };
    Occupancy occ(across);
    std::vector<bool> placed(items.size(), false);
    auto span_of = [&](const GridPlacement& p, int limit) {
        return std::clamp(static_cast<int>(p.span), 1, std::max(1, limit));
    };
    // Items fixed in both axes, then items fixed to a row, then the rest in order.
    for (size_t i = 0; i < items.size(); ++i) {
        const Lines& s = lines[i];
        items[i].col_span = span_of(cross_line(s), across);
        items[i].row_span = span_of(flow_line(s), 1 << 14);
        if (flow_line(s).start > 0 && cross_line(s).start > 0) {
            items[i].row = flow_line(s).start - 1;
            items[i].col = std::min(cross_line(s).start - 1, across - items[i].col_span);
            occ.mark(items[i].row, items[i].col, items[i].row_span, items[i].col_span);
            placed[i] = true;
        }
    }
    // An item fixed to a row goes past those this step put in the row before, as far as
    // it must to find free cells, adding columns when none are left.
    std::vector<int> row_cursor;
    for (size_t i = 0; i < items.size(); ++i) {
        const Lines& s = lines[i];
        if (placed[i] || flow_line(s).start <= 0) continue;
        GridItem& it = items[i];
        it.row = flow_line(s).start - 1;
        if (static_cast<int>(row_cursor.size()) <= it.row) row_cursor.resize(it.row + 1, 0);
        it.col = row_cursor[it.row];
        while (!occ.is_free(it.row, it.col, it.row_span, it.col_span)) ++it.col;
        occ.mark(it.row, it.col, it.row_span, it.col_span);
        row_cursor[it.row] = it.col + it.col_span;
        placed[i] = true;
    }
    const int cols = occ.cols();
    int cur_row = 0, cur_col = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (placed[i]) continue;
        const Lines& s = lines[i];
        GridItem& it = items[i];
        if (cross_line(s).start > 0) {
            const int col = std::min(cross_line(s).start - 1, cols - it.col_span);
            if (col < cur_col) ++cur_row;
            cur_col = col;
            while (!occ.fits(cur_row, cur_col, it.row_span, it.col_span)) ++cur_row;
        } else {
            for (;;) {
                if (cur_col + it.col_span > cols) {
                    cur_col = 0;
                    ++cur_row;
                    continue;
                }
                if (occ.fits(cur_row, cur_col, it.row_span, it.col_span)) break;
                ++cur_col;
            }
        }
        it.row = cur_row;
        it.col = cur_col;
        occ.mark(it.row, it.col, it.row_span, it.col_span);
        cur_col += it.col_span;
    }
    if (column_flow) {
        for (GridItem& it : items) {
            std::swap(it.row, it.col);
            std::swap(it.row_span, it.col_span);
        }
    }
}

}  // namespace engine::ui::detail
