/*
 * Builds the wording of the Blockdrop screen: scores, hints, the end-of-game summary, popup lines
 * and a log line. The functions are pure, taking game values and returning strings or styled
 * lines, so they can be called in any order. Popup builders return their lines with the points or
 * the main word first.
 */
#include "vorrel_games/games/blockdrop/texts.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cmath>

#include "vg_core/blockdrop/board.hpp"

namespace vorrel_games::games::blockdrop {
namespace {

constexpr engine::Color LIGHT = engine::Color::srgb_u8(243, 241, 234);

}  // namespace

std::string format_score_grouped(uint32_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come form whole groups of three. For
        // 1234567 that happens at i = 1 and i = 4, giving 1,234,567; the i > 0 test stops 123 from
        // starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

uint32_t shown_score_value(float shown) {
    const double r = std::round(static_cast<double>(shown));
    // Written as a negated comparison so that NaN also yields 0. The upper bound is checked before
    // the cast because converting a double beyond the uint32_t range is undefined.
    if (!(r > 0.0)) return 0;
    if (r >= 4294967295.0) return 4294967295u;
    return static_cast<uint32_t>(r);
}

std::optional<std::string> hint_text(const BlockdropGame& game) {
    bool any_piece = false;
    for (const auto& slot : game.tray) any_piece = any_piece || slot.has_value();
    if (!any_piece) return std::nullopt;
    const bool a = game.plan && !game.plan_broken;
    // An already empty board has nothing left to clear, so the whole-board hints are dropped.
    const bool b = game.clear_plan && !vg_core::blockdrop::board_is_empty(game.board);
    const uint32_t hits = game.plan_hits;
    if (a && b && hits == 0) {
        return "These three can clear the whole board, each one clearing a line. Go for it!";
    }
    if (!a && b && hits == 0) return "These can clear the whole board if you play them right!";
    // Takes precedence over the whole-board hint once a piece has cleared: with both plans alive
    // and one hit, the player reads "1 of 3 cleared".
    if (a && hits >= 1) return fmt::format("{} of 3 cleared. Keep going for a Perfect!", hits);
    if (a && !b && hits == 0) {
        return "Each of these can clear a line. Clear with all three for a Perfect!";
    }
    if (!a && b && hits >= 1) return "You can still clear the whole board with these!";
    return std::nullopt;
}

// Combos below 2 and zero Perfects are left out, so (1, 1, 0) gives just "1 line cleared".
std::string stats_line(uint32_t lines, uint32_t best_combo, uint32_t perfects) {
    std::string out = fmt::format("{} line{} cleared", lines, lines == 1 ? "" : "s");
    if (best_combo >= 2) out += fmt::format("  \u00B7  Best combo x{}", best_combo);
    if (perfects >= 1)
        out += fmt::format("  \u00B7  {} Perfect{}", perfects, perfects == 1 ? "" : "s");
    return out;
}

BestLine best_line(uint32_t score, uint32_t best_before, uint32_t best) {
    // Needs the best from before this run, since best may already include the score. A tie is not
    // a new best.
    if (score > best_before) {
        if (best_before == 0) return {true, "New best!"};
        return {true, fmt::format("New best! (was {})", format_score_grouped(best_before))};
    }
    return {false, "Your best is " + format_score_grouped(best)};
}

std::vector<PopupLine> placement_popup(uint32_t line_points, uint32_t lines_cleared,
                                       uint32_t combo) {
    // Enlarges only the points line. Two lines at combo 1 give a 42 px "+N" and "2 lines x2", with
    // no combo line.
    const bool big = lines_cleared >= 2 || combo >= 2;
    std::vector<PopupLine> out;
    out.push_back({fmt::format("+{}", line_points), big ? 42.0f : 30.0f, LIGHT});
    if (lines_cleared >= 2) {
        out.push_back({fmt::format("{} lines x{}", lines_cleared, lines_cleared), 22.0f,
                       engine::Color::srgb_u8(76, 217, 138)});
    }
    if (combo >= 2) {
        out.push_back(
            {fmt::format("Combo x{}!", combo), 24.0f, engine::Color::srgb_u8(255, 169, 77)});
    }
    return out;
}

std::vector<PopupLine> second_chance_popup() {
    return {{"Second chance!", 36.0f, LIGHT},
            {"Keep going", 18.0f, engine::Color::srgb_u8(245, 197, 66)}};
}

// The bonus amounts are literals, not read from the game. Any kind other than cross or perfect
// gets the "Cleared!" wording.
std::vector<PopupLine> word_popup(uint8_t kind) {
    std::vector<PopupLine> out;
    if (kind == WORD_CROSS) {
        out.push_back({"Cross!", 52.0f, engine::Color::srgb_u8(196, 177, 255)});
        out.push_back({"+300", 26.0f, LIGHT});
    } else if (kind == WORD_PERFECT) {
        out.push_back({"Perfect!", 52.0f, engine::Color::srgb_u8(245, 197, 66)});
        out.push_back({"+100", 26.0f, LIGHT});
    } else {
        out.push_back({"Cleared!", 52.0f, engine::Color::srgb_u8(124, 200, 255)});
        out.push_back({"+450", 26.0f, LIGHT});
    }
    return out;
}

std::string placed_log_line(const Shape& shape, int32_t row, int32_t col,
                            const vg_core::blockdrop::PlaceOutcome& outcome, uint32_t score) {
    return fmt::format("blockdrop: placed {} at {},{}: +{} (score {}, lines [{}]/[{}], combo {})",
                       shape.name, row, col, outcome.points, score,
                       fmt::join(outcome.lines.rows, ", "), fmt::join(outcome.lines.cols, ", "),
                       outcome.combo);
}

}  // namespace vorrel_games::games::blockdrop
