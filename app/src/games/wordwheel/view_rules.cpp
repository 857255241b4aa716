/*
 * Works out what a Wordwheel screen shows from window sizes, play state and times, and keeps
 * nothing between calls. fit_level_view comes first: the wheel size it returns feeds the slot, hit
 * and line functions, which need the same wheel and letter count so that letters, touches and
 * drawn lines agree. The pop and shake functions compare now with a start time, so both must come
 * from one clock, in seconds. Level numbers are held from zero and shown one higher.
 */
#include "vorrel_games/games/wordwheel/view_rules.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "vg_core/wordwheel/progress.hpp"

namespace vorrel_games::games::wordwheel {

namespace {
constexpr float TAU = 6.2831855f;
constexpr float QUARTER_TURN = -1.5707964f;
constexpr float PI = 3.1415927f;
constexpr float POP_SECS = 0.28f;
constexpr float SHAKE_SECS = 0.35f;
}  // namespace

// Shares the height between the grid and the wheel after fixed amounts are taken off: aw is w - 32
// and u is h - 256. A 360 by 640 window with 10 columns and 8 rows gives u = 384 and z = 29.2, the
// wheel stays at 180, and the cell becomes (384 - 180 - 28) / 8 = 22.
ViewSizes fit_level_view(float w, float h, size_t columns, size_t rows) {
    const float aw = w - 32.0f;
    const float t = aw - 128.0f + 40.0f;
    const float u = h - 16.0f - 16.0f - 40.0f - 24.0f - 48.0f - 32.0f - 80.0f;
    // The largest wheel this window may have, from 180 to 300. The lower bound is applied before
    // the upper one, so a small or negative t or u still gives 180.
    const float v = std::floor(std::min(300.0f, std::max(180.0f, std::min(t, 0.45f * u))));
    // At least one column and one row, so an empty grid does not divide by zero below.
    const float c = static_cast<float>(std::max<size_t>(columns, 1));
    const float r = static_cast<float>(std::max<size_t>(rows, 1));
    const float z = (aw - 4.0f * (c - 1.0f)) / c;
    const float rest = u - r * std::min(z, 40.0f) - 4.0f * (r - 1.0f);
    // The wheel gives up height so that cells can reach 40, but not below 200, or below v if that
    // is smaller. At 800 by 900 with 10 columns and 10 rows, v is 289 and rest is 644 - 400 - 36 =
    // 208, so the wheel is 208 and the cells come out at 40.
    const float wheel = std::floor(std::max(std::min(v, 200.0f), std::min(v, rest)));
    const float cell = std::floor(
        std::min(56.0f, std::max(16.0f, std::min(z, (u - wheel - 4.0f * (r - 1.0f)) / r))));
    return {cell, wheel};
}

float letter_tile_side(float wheel) {
    return std::floor(0.25f * wheel);
}

// Slightly less than half a tile: a wheel of 180 has tiles of 45 and a radius of 21.6.
float wheel_hit_radius(float wheel) {
    return letter_tile_side(wheel) * 0.48f;
}

// Slot 0 sits at the top because of the quarter turn back, and later slots follow clockwise with y
// growing downwards. With 4 slots and a wheel of 200, slot 0 is at (100, 32) and slot 1 at (168,
// 100). The count must not be zero, as the angle is divided by it.
engine::Vec2 wheel_slot_centre(size_t slot, size_t count, float wheel) {
    const float a = static_cast<float>(slot) * TAU / static_cast<float>(count) + QUARTER_TURN;
    return {std::cos(a) * 0.34f * wheel + 0.5f * wheel, std::sin(a) * 0.34f * wheel + 0.5f * wheel};
}

// Returns the first slot whose circle holds the point, edge included, so the lower index wins
// where circles overlap. A point between letters, or a count of zero, gives nullopt.
std::optional<size_t> wheel_slot_at(engine::Vec2 point, size_t count, float wheel) {
    const float radius = wheel_hit_radius(wheel);
    for (size_t i = 0; i < count; ++i) {
        const engine::Vec2 d = point - wheel_slot_centre(i, count, wheel);
        if (std::sqrt(d.x * d.x + d.y * d.y) <= radius) {
            return i;
        }
    }
    return std::nullopt;
}

// Joins each slot of the path to the next, so n slots make n - 1 pieces, then adds one from the
// last slot to the pointer during a drag. Slots and pointer are shifted by the same border, which
// leaves lengths and angles unchanged.
std::vector<LinePiece> line_pieces(const vg_core::wordwheel::WheelPath& path, size_t count,
                                   float wheel, std::optional<engine::Vec2> drag_at) {
    std::vector<LinePiece> out;
    const engine::Vec2 border{2.0f, 2.0f};
    auto centre = [&](size_t slot) { return wheel_slot_centre(slot, count, wheel) - border; };
    // Written as k + 1 because path.size() - 1 would wrap round on an empty path.
    for (size_t k = 0; k + 1 < path.size(); ++k) {
        out.push_back({centre(path[k]), centre(path[k + 1])});
    }
    if (drag_at && !path.empty()) {
        const engine::Vec2 last = centre(path.back());
        const engine::Vec2 p = *drag_at - border;
        const engine::Vec2 d = p - last;
        // No loose end while the pointer is still close to the last letter: with a wheel of 200 it
        // must be more than 25 away.
        if (std::sqrt(d.x * d.x + d.y * d.y) > letter_tile_side(wheel) / 2.0f) {
            out.push_back({last, p});
        }
    }
    return out;
}

// Gives an unrotated box centred on the piece's midpoint, plus the angle, so turning a box 9 high
// about its own centre lays it along the piece. From (0, 0) to (0, 100) the length is 100, the
// left edge -50, the top 45.5 and the angle a quarter turn.
SegmentBox segment_box(const LinePiece& piece) {
    const float dx = piece.to.x - piece.from.x;
    const float dy = piece.to.y - piece.from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    return {(piece.from.x + piece.to.x) / 2.0f - length / 2.0f,
            (piece.from.y + piece.to.y) / 2.0f - 4.5f, length, std::atan2(dy, dx)};
}

// Half a sine wave: 1 at the start, 1.22 after 0.14 s and back to 1 at 0.28 s. A start still in
// the future gives 1, so pops can be queued ahead.
float pop_scale(float now, float start) {
    if (start <= now && now < start + POP_SECS) {
        return 1.0f + 0.22f * std::sin(PI * (now - start) / POP_SECS);
    }
    return 1.0f;
}

float shake_offset(float now, std::optional<float> start) {
    if (!start) {
        return 0.0f;
    }
    const float d = now - *start;
    if (d >= SHAKE_SECS) {
        return 0.0f;
    }
    // A swing of up to 8 that fades evenly to nothing, with nearly five full waves in the 0.35 s.
    return (1.0f - d / SHAKE_SECS) * std::sin(30.0f * d / SHAKE_SECS) * 8.0f;
}

// Searches from the back, so the pop added last wins when a cell has several.
std::optional<float> cell_pop_start(const std::vector<CellPop>& pops, size_t column, size_t row) {
    for (auto it = pops.rbegin(); it != pops.rend(); ++it) {
        if (it->column == column && it->row == row) {
            return it->start;
        }
    }
    return std::nullopt;
}

CellLook cell_look(const vg_core::wordwheel::WordwheelPlay& play, size_t column, size_t row,
                   const std::vector<CellPop>& pops, float now) {
    // The column needs its own check, since one past the width would otherwise land on the next
    // row's first cell.
    if (column >= play.width || row >= play.height) {
        return CellLook::Empty;
    }
    const size_t i = row * play.width + column;
    if (i >= play.grid.size() || !play.grid[i].has_letter) {
        return CellLook::Empty;
    }
    // Revealed comes before hinted. A revealed cell stays blank until its queued pop begins, so
    // the letters of a word can appear one after another; without a pop it is filled at once. The
    // same index is used on revealed and hinted, so both must be as long as the grid.
    if (play.revealed[i] != 0) {
        const std::optional<float> start = cell_pop_start(pops, column, row);
        return start && now < *start ? CellLook::Blank : CellLook::Filled;
    }
    return play.hinted[i] != 0 ? CellLook::Hinted : CellLook::Blank;
}

// The order of the tests is the priority: the word being traced hides feedback, feedback hides the
// finished state, and the hint shows when none of them applies.
PillLook pill_look(const Play& play) {
    if (!play.path.empty()) {
        return {vg_core::wordwheel::path_word(play.path, play.wheel), palette::LIGHT, 28.0f};
    }
    if (play.feedback) {
        return {play.feedback->text, play.feedback->color, 20.0f};
    }
    if (play.done_at) {
        return {"", palette::LIGHT, std::nullopt};
    }
    return {"Drag across the letters, or type them", palette::MUTED, 15.0f};
}

std::string level_title(uint64_t level) {
    return fmt::format("Level {}", level + 1);
}

std::string word_count_text(const vg_core::wordwheel::WordwheelPlay& play) {
    const auto found =
        std::count_if(play.found.begin(), play.found.end(), [](uint8_t f) { return f != 0; });
    return fmt::format("{} of {} words", found, play.found.size());
}

std::string bonus_count_text(uint64_t count) {
    return fmt::format("{} {}", count, count == 1 ? "bonus word" : "bonus words");
}

std::string done_title(uint64_t level) {
    return fmt::format("Level {} complete!", level + 1);
}

// A replay is tested first, so it never gets the line about having done all levels. That line
// needs both every level finished and this one to be the last.
std::string done_body(const Play& play, uint64_t levels) {
    std::string out = fmt::format("You found all {} words", play.play.level.words.size());
    if (const size_t bonus = play.play.bonus_found.size(); bonus > 0) {
        out += fmt::format(" and {} {}", bonus, bonus == 1 ? "bonus word" : "bonus words");
    }
    out += ".";
    if (play.replay) {
        out += fmt::format("\nYou'd finished it before, so you're still on level {}.",
                           play.progress.current + 1);
    } else if (vg_core::wordwheel::finished_count(play.progress, levels) == levels &&
               play.level + 1 == levels) {
        out += fmt::format("\nThat's all {} levels!", levels);
    }
    return out;
}

// Finishing level index 4 with progress now at 5 gives "Next level"; with progress at 9, or on a
// replay, the label names the level to return to, such as "Back to level 10".
std::string next_label(const Play& play) {
    if (!play.replay && play.progress.current == play.level + 1) {
        return "Next level";
    }
    return fmt::format("Back to level {}", play.progress.current + 1);
}

// Takes the byte as Latin-1 and returns UTF-8, raising a to z to capitals. Bytes from 0x80 up
// become two bytes and keep their case: 0xE9 becomes 0xC3 0xA9. The cast to unsigned matters
// because a signed char would be negative there and miss the test.
std::string letter_text(char letter) {
    const auto byte = static_cast<unsigned char>(letter);
    if (byte >= 'a' && byte <= 'z') {
        return std::string(1, static_cast<char>(byte - 'a' + 'A'));
    }
    if (byte >= 0x80) {
        return {static_cast<char>(0xC0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3F))};
    }
    return std::string(1, letter);
}

// A fifth of the width left after 80 is taken off, kept from 40 to 72: a width of 360 gives 56.
float map_tile_side(float width) {
    return std::floor(std::min(72.0f, std::max(40.0f, (width - 32.0f - 8.0f - 40.0f) / 5.0f)));
}

float round_half_away(float v) {
    return std::round(v);
}

// Puts the tile in the middle of the list, held to the scroll range. A tile of 56 at 500 in a list
// of 400 with content of 1000 gives 500 - 172 = 328. Content shorter than the list gives 0.
float map_scroll_target(float tile_at, float tile_height, float list_height, float content_height) {
    const float max = std::max(content_height - list_height, 0.0f);
    return std::min(max, std::max(0.0f, tile_at - (list_height - tile_height) / 2.0f));
}

// The content follows the finger, so a downward drag lowers the offset: 100 with a dy of 30
// becomes 70.
float map_drag_offset(float offset, float dy, float list_height, float content_height) {
    const float max = std::max(0.0f, content_height - list_height);
    return std::min(max, std::max(0.0f, offset - dy));
}

}  // namespace vorrel_games::games::wordwheel
