// Grid items and their placement on the grid (explicit lines first, then items fixed
// to a row, then auto placement row by row).
#pragma once

#include <utility>
#include <vector>

#include "layout_internal.hpp"

namespace engine::ui::detail {

struct GridItem {
    uint32_t node = 0;
    int row = 0, col = 0;  // 0-based
    int row_span = 1, col_span = 1;
    Edges margin;
    // Contributions per axis (0 = columns, 1 = rows), outer sizes.
    float min_contrib[2] = {0, 0};
    float min_content[2] = {0, 0};
    float max_content[2] = {0, 0};
    float width = 0;
    bool shares_row_baseline = false;  // aligned with its row's other baseline items
};

// Places every item: row, column and spans, 0-based. `across` tracks lie across the
// flow (columns when the flow runs along rows, rows for a column flow).
// `lines` holds each item's (row, column) placement, lines already resolved to positive.
void place_items(std::vector<GridItem>& items,
                 const std::vector<std::pair<GridPlacement, GridPlacement>>& lines, int across,
                 bool column_flow);
// Turns negative and end lines into a positive start and a span.
[[nodiscard]] GridPlacement resolve_lines(GridPlacement p, int explicit_tracks);

}  // namespace engine::ui::detail
