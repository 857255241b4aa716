// Fitting the Blockdrop screen to its window, as pure functions: the cell and tray
// sizes from the window alone, refined by the heights the layout measured, and the
// derived measures the size rules write.
#pragma once

#include <optional>

#include "vorrel_games/games/blockdrop/state.hpp"

namespace vorrel_games::games::blockdrop {

// Heights laid out for the play body, its board column and its side column (logical).
struct Measured {
    float body = 0.0f;
    float main = 0.0f;
    float side = 0.0f;
};

// The measures for a window of w × h logical px. The measured path is used when the
// heights are given, the body has a height and the arrangement did not just flip.
[[nodiscard]] Metrics fit_metrics(float w, float h, std::optional<Measured> measured,
                                  const Metrics& stored);
// Whether new measures are a change worth storing (flip, or a move of a whole pixel).
[[nodiscard]] bool metrics_differ(const Metrics& next, const Metrics& stored);

[[nodiscard]] inline float pitch_of(float cell) {
    return cell + 3.0f;
}
[[nodiscard]] float board_width(float cell);
[[nodiscard]] float board_height(float cell);
[[nodiscard]] float bevel_top(float cell);
[[nodiscard]] float bevel_bottom(float cell);
[[nodiscard]] float cell_radius(float cell);
[[nodiscard]] float slot_height(float tray);

}  // namespace vorrel_games::games::blockdrop
