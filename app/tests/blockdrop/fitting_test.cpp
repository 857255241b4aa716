// Fitting the Blockdrop screen to its window: the window-only estimate, and the
// measured refinement, which must settle instead of flipping a pixel every frame.
#include "vorrel_games/games/blockdrop/fitting.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace bd = vorrel_games::games::blockdrop;

TEST(BlockdropFitting, window_path_table) {
    struct Case {
        float w, h;
        float cell, tray;
        bool wide;
    };
    const Case cases[] = {
        {430, 880, 45, 45, false},  {360, 640, 27, 27, false}, {1280, 720, 62, 37, true},
        {1920, 1080, 80, 48, true}, {100, 100, 24, 24, false}, {1280, 800, 73, 43, true},
    };
    for (const Case& c : cases) {
        const bd::Metrics m = bd::fit_metrics(c.w, c.h, std::nullopt, bd::Metrics{});
        EXPECT_EQ(m.cell, c.cell) << c.w << "x" << c.h;
        EXPECT_EQ(m.tray, c.tray) << c.w << "x" << c.h;
        EXPECT_EQ(m.wide, c.wide) << c.w << "x" << c.h;
    }
}

TEST(BlockdropFitting, small_moves_are_no_change_and_a_flip_is) {
    const bd::Metrics stored{45, 45, false};
    EXPECT_FALSE(bd::metrics_differ({45, 45, false}, stored));
    EXPECT_TRUE(bd::metrics_differ({46, 45, false}, stored));
    EXPECT_TRUE(bd::metrics_differ({45, 45, true}, stored));
}

TEST(BlockdropFitting, measured_path_is_skipped_right_after_a_flip_or_without_a_body_height) {
    // Stored stacked, the window wants side by side: the window path, whatever is measured.
    const bd::Measured stale{500, 300, 200};
    EXPECT_EQ(bd::fit_metrics(1280, 720, stale, bd::Metrics{45, 45, false}),
              bd::fit_metrics(1280, 720, std::nullopt, bd::Metrics{}));
    EXPECT_EQ(bd::fit_metrics(430, 880, bd::Measured{0, 300, 200}, bd::Metrics{30, 30, false}),
              bd::fit_metrics(430, 880, std::nullopt, bd::Metrics{}));
}

namespace {

// The layout as a linear model: the board column is 7 c + a tall, the side column one
// laid-out slot, round(2.9 t + 16), plus b.
struct LinearLayout {
    float a = 0, b = 0;
    bd::Measured measure(float body, const bd::Metrics& m) const {
        return {body, 7.0f * m.cell + a, bd::slot_height(m.tray) + b};
    }
};

// The stacked measured formula as first written, subtracting 9.9 c0 for what scales.
bd::Metrics first_stacked_formula(float w, float body, const bd::Measured& got,
                                  const bd::Metrics& stored) {
    const float raw = std::min((w - 69.0f) / 8.0f,
                               (body - (got.main + 12.0f + got.side - 9.9f * stored.cell)) / 9.9f);
    const float cell = std::floor(std::clamp(raw, 24.0f, 80.0f));
    return {cell, cell, false};
}

// Frames until the measures stop changing (from the window path), at most `limit`.
template <typename Fit>
int frames_to_settle(Fit fit, bd::Metrics m, int limit) {
    for (int frame = 1; frame <= limit; ++frame) {
        const bd::Metrics next = fit(m);
        if (!bd::metrics_differ(next, m)) return frame - 1;
        m = next;
    }
    return limit + 1;
}

}  // namespace

TEST(BlockdropFitting, stacked_measured_fit_settles_within_three_frames_on_a_linear_layout) {
    const LinearLayout layout{152.0f, 52.0f};
    const float w = 1000.0f;  // wide enough that the width never limits the cell
    int first_formula_failures = 0;
    for (int step = 0; step <= 60000; ++step) {
        const float body = 500.0f + 0.01f * static_cast<float>(step);
        const bd::Metrics start{24.0f, 24.0f, false};
        const int ours = frames_to_settle(
            [&](const bd::Metrics& m) {
                return bd::fit_metrics(w, body + 400.0f, layout.measure(body, m), m);
            },
            start, 10);
        ASSERT_LE(ours, 3) << "body " << body;
        const int first = frames_to_settle(
            [&](const bd::Metrics& m) {
                return first_stacked_formula(w, body, layout.measure(body, m), m);
            },
            start, 10);
        if (first > 3) ++first_formula_failures;
    }
    // The sweep is fine enough to find the heights where subtracting 9.9 c0 flips.
    EXPECT_GT(first_formula_failures, 0);
}

TEST(BlockdropFitting, side_by_side_measured_tray_follows_the_laid_out_slots) {
    const LinearLayout layout{120.0f, 60.0f};
    for (float body = 500.0f; body < 900.0f; body += 0.5f) {
        bd::Metrics m = bd::fit_metrics(1280, body + 150.0f, std::nullopt, bd::Metrics{});
        ASSERT_TRUE(m.wide);
        int changes = 0;
        for (int frame = 0; frame < 6; ++frame) {
            const bd::Measured got{body, 7.0f * m.cell + layout.a,
                                   3.0f * bd::slot_height(m.tray) + layout.b};
            const bd::Metrics next = bd::fit_metrics(1280, body + 150.0f, got, m);
            if (bd::metrics_differ(next, m)) {
                ++changes;
                ASSERT_LT(frame, 3) << "body " << body;
            }
            m = next;
        }
        EXPECT_LE(m.tray, m.cell);
        EXPECT_LE(m.tray, 64.0f);
    }
}
