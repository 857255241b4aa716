#include <algorithm>
#include <cmath>

#include "vorrel_games/games/blockdrop/fitting.hpp"

namespace vorrel_games::games::blockdrop {
namespace {

// min() that keeps the first value when the second is not a number.
float min_or_first(float a, float b) {
    return std::isnan(b) ? a : std::min(a, b);
}

float clamp_floor(float v, float lo, float hi) {
    // A NaN clamps to the low end, so no window can give a size outside the range.
    if (std::isnan(v)) return lo;
    return std::floor(std::clamp(v, lo, hi));
}

}  // namespace

float board_width(float cell) {
    return 8.0f * pitch_of(cell) - 3.0f + 16.0f;
}
float board_height(float cell) {
    return 7.0f * pitch_of(cell) - 3.0f + 16.0f;
}
float bevel_top(float cell) {
    return std::max(std::round(0.07f * cell), 2.0f);
}
float bevel_bottom(float cell) {
    return std::max(std::round(0.09f * cell), 2.0f);
}
float cell_radius(float cell) {
    return std::max(std::round(0.14f * cell), 3.0f);
}
float slot_height(float tray) {
    return std::round(2.9f * tray + 16.0f);
}

Metrics fit_metrics(float w, float h, std::optional<Measured> measured, const Metrics& stored) {
    const float stacked =
        min_or_first((w - 32.0f - 37.0f) / 8.0f, (h - 16.0f - 76.0f - 44.0f - 230.0f) / 9.9f);
    const float side = min_or_first((w - 32.0f - 200.0f - 24.0f - 37.0f) / 8.0f,
                                    (h - 16.0f - 76.0f - 44.0f - 150.0f) / 7.0f);
    Metrics out;
    out.wide = side > stacked + 2.0f;
    const bool use_measured = measured && measured->body > 0.0f && out.wide == stored.wide;
    const float c0 = stored.cell;
    const float t0 = stored.tray;
    if (out.wide) {
        float raw_cell = side;
        std::optional<float> raw_tray;
        if (use_measured) {
            const float r0 = slot_height(t0);
            raw_cell = min_or_first((w - 32.0f - 200.0f - 24.0f - 37.0f) / 8.0f,
                                    (measured->body - (measured->main - 7.0f * c0)) / 7.0f);
            const float raw_slot = (measured->body - (measured->side - 3.0f * r0)) / 3.0f - 16.0f;
            raw_tray = min_or_first(raw_slot / 2.9f, 64.615387f);
        }
        out.cell = clamp_floor(raw_cell, 24.0f, 80.0f);
        out.tray = clamp_floor(raw_tray.value_or(0.6f * out.cell), 24.0f, out.cell);
    } else {
        float raw_cell = stacked;
        if (use_measured) {
            // What is laid out now for the parts that scale: 7 cell rows in the board
            // column and one slot, round(2.9 c + 16), whose 16 px stay fixed.
            const float r0 = slot_height(c0);
            const float scaled = 7.0f * c0 + r0 - 16.0f;
            raw_cell = min_or_first(
                (w - 32.0f - 37.0f) / 8.0f,
                (measured->body - (measured->main + 12.0f + measured->side - scaled)) / 9.9f);
        }
        out.cell = clamp_floor(raw_cell, 24.0f, 80.0f);
        out.tray = out.cell;
    }
    return out;
}

bool metrics_differ(const Metrics& next, const Metrics& stored) {
    return next.wide != stored.wide || std::fabs(next.cell - stored.cell) >= 1.0f ||
           std::fabs(next.tray - stored.tray) >= 1.0f;
}

}  // namespace vorrel_games::games::blockdrop
