// The Blockdrop screen's texts as pure functions: grouped numbers, the plan hint, the
// game-over card's best and statistics lines, the placement and word popups, and the
// log line of a placement.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/color.hpp"
#include "vg_core/blockdrop/rules.hpp"
#include "vorrel_games/games/blockdrop/state.hpp"

namespace vorrel_games::games::blockdrop {

// 1234 → "1,234".
[[nodiscard]] std::string format_score_grouped(uint32_t n);
// The shown score as the HUD writes it: rounded, clamped to the u32 range.
[[nodiscard]] uint32_t shown_score_value(float shown);

// The hint toward a perfect tray or a cleared board, when there is one.
[[nodiscard]] std::optional<std::string> hint_text(const BlockdropGame& game);

// "5 lines cleared  ·  Best combo x3  ·  2 Perfects".
[[nodiscard]] std::string stats_line(uint32_t lines, uint32_t best_combo, uint32_t perfects);

// The game-over card's best line: the new-best text (gold, with the icon) or the
// plain "Your best is …".
struct BestLine {
    bool new_best = false;
    std::string text;
};
[[nodiscard]] BestLine best_line(uint32_t score, uint32_t best_before, uint32_t best);

struct PopupLine {
    std::string text;
    float size = 0.0f;
    engine::Color color;
};
// The lines of a placement that cleared `lines_cleared` lines with `line_points`.
[[nodiscard]] std::vector<PopupLine> placement_popup(uint32_t line_points, uint32_t lines_cleared,
                                                     uint32_t combo);
[[nodiscard]] std::vector<PopupLine> second_chance_popup();
[[nodiscard]] std::vector<PopupLine> word_popup(uint8_t kind);

// "blockdrop: placed dot at 6,0: +11 (score 11, lines [6]/[], combo 1)".
[[nodiscard]] std::string placed_log_line(const Shape& shape, int32_t row, int32_t col,
                                          const vg_core::blockdrop::PlaceOutcome& outcome,
                                          uint32_t score);

}  // namespace vorrel_games::games::blockdrop
