/*
 * Works out how the well, its frame and the preview blocks look, then writes that to their nodes.
 * well_picture flattens the board, the ghost and the falling piece into one grid of marks and
 * colours, and cell_look turns a grid entry into sizes and colours for a given cell size.
 * preview_block_look does the same for one block of a queued or held piece. The two systems at the
 * end apply the results, write only what differs, and return an error if the window's sizes cannot
 * be had.
 */
#include <algorithm>
#include <cmath>

#include "vg_core/puzzlestack/pieces.hpp"
#include "vg_core/puzzlestack/themes.hpp"
#include "vorrel_games/games/puzzlestack/draw.hpp"

namespace vorrel_games::games::puzzlestack {

namespace rules = vg_core::puzzlestack;

// Splits 0xRRGGBB into bytes: 0x3366CC gives 0x33, 0x66 and 0xCC. Bits above the lowest 24 are
// ignored.
engine::Color theme_colour(uint32_t rgb) {
    return engine::Color::srgb_u8(static_cast<uint8_t>((rgb >> 16) & 0xFF),
                                  static_cast<uint8_t>((rgb >> 8) & 0xFF),
                                  static_cast<uint8_t>(rgb & 0xFF));
}

// Codes 1 to 7 pick from the level's theme, whose entry 0 is the frame's colour. Any other code
// except COLOUR_FLASH comes out grey.
engine::Color cell_colour(uint32_t level, uint8_t colour) {
    if (colour >= 1 && colour <= 7)
        return theme_colour(rules::theme_for_level(level).colors[colour]);
    if (colour == COLOUR_FLASH) return engine::WHITE;
    return OVER_GREY;
}

engine::Color rim(engine::Color c) {
    return {c.r * 0.62f, c.g * 0.62f, c.b * 0.62f, c.a};
}

namespace {

// The top two rows of the well are never drawn, so well row 2 is picture row 0.
constexpr int32_t HIDDEN_ROWS = 2;

// Row 5, column 3 gives (5 - 2) * 10 + 3 = 33. The 10 must agree with rules::WIDTH.
int32_t picture_index(int32_t row, int32_t column) {
    return (row - HIDDEN_ROWS) * 10 + column;
}
// Check this before picture_index when a cell may lie outside: row 1 would give a negative index.
bool visible(int32_t row, int32_t column) {
    return row >= HIDDEN_ROWS && row < rules::HEIGHT && column >= 0 && column < rules::WIDTH;
}

// The caller must make sure that game.active is set, as it is dereferenced unchecked.
void draw_piece(WellPicture& picture, const rules::PuzzleStackGame& game) {
    const rules::Piece& piece = *game.active;
    // The ghost starts at the piece and sinks while the next row down still fits. A piece that has
    // landed has its ghost on the same cells.
    int32_t ghost_y = piece.y;
    while (rules::piece_fits(game, piece.kind, piece.rot, piece.x, ghost_y + 1)) ++ghost_y;
    // Shifted by one because 0 stands for an empty cell in the well.
    const uint8_t colour = static_cast<uint8_t>(piece.kind + 1);
    rules::Piece ghost = piece;
    ghost.y = ghost_y;
    for (const rules::WellCell& c : rules::piece_cells(ghost)) {
        if (!visible(c.y, c.x)) continue;
        PictureEntry& e = picture[static_cast<size_t>(picture_index(c.y, c.x))];
        if (e.mark == MARK_EMPTY) e = {MARK_GHOST, colour};
    }
    // Drawn after the ghost so that the piece wins where the two overlap, as they do when it is
    // about to land.
    for (const rules::WellCell& c : rules::piece_cells(piece)) {
        if (!visible(c.y, c.x)) continue;
        picture[static_cast<size_t>(picture_index(c.y, c.x))] = {MARK_BLOCK, colour};
    }
}

}  // namespace

WellPicture well_picture(const Play& play) {
    WellPicture picture{};
    const rules::PuzzleStackGame& game = play.game;
    // During a clear the well saved in clearing is shown, not the current board, and the flash is
    // laid over it.
    const rules::Well& source = play.clearing ? play.clearing->before : game.board;
    // After the game ends, grey climbs from the bottom: it starts at visible row 20 at 0 s, row 10
    // at 0.3 s and row 0 from 0.6 s on.
    const float grey_from =
        play.over_for ? 20.0f * std::max(1.0f - *play.over_for / 0.6f, 0.0f) : 21.0f;
    for (int32_t row = HIDDEN_ROWS; row < rules::HEIGHT; ++row) {
        const auto v = static_cast<float>(row - HIDDEN_ROWS);
        for (int32_t column = 0; column < rules::WIDTH; ++column) {
            const uint8_t cell = source[static_cast<size_t>(row * rules::WIDTH + column)];
            if (cell == 0) continue;
            picture[static_cast<size_t>(picture_index(row, column))] = {
                MARK_BLOCK, play.over_for && v >= grey_from ? COLOUR_GREY : cell};
        }
    }
    if (play.clearing) {
        const float t = play.clearing->t;
        // Cuts 0.35 s into six steps and lights the rows on even ones: t = 0.1 gives step 1,
        // unlit, and t = 0.15 gives step 2, lit. A time at or below zero is step 0, which avoids
        // converting a negative float to unsigned.
        const auto k = t > 0.0f ? static_cast<uint32_t>(std::floor(t / 0.35f * 6.0f)) : 0u;
        if (k % 2 == 0) {
            for (uint32_t row : play.clearing->rows) {
                if (row < static_cast<uint32_t>(HIDDEN_ROWS) ||
                    row >= static_cast<uint32_t>(rules::HEIGHT)) {
                    continue;
                }
                for (int32_t column = 0; column < rules::WIDTH; ++column) {
                    picture[static_cast<size_t>(picture_index(static_cast<int32_t>(row), column))] =
                        {MARK_BLOCK, COLOUR_FLASH};
                }
            }
        }
    } else if (game.active && !game.over) {
        // Reached only when no clear is running, so neither piece nor ghost shows over flashing
        // rows.
        draw_piece(picture, game);
    }
    return picture;
}

CellLook cell_look(PictureEntry entry, uint32_t level, float cell) {
    CellLook look;
    if (entry.mark == MARK_EMPTY) return look;
    look.display = engine::Display::Flex;
    const engine::Color c = cell_colour(level, entry.colour);
    if (entry.mark == MARK_BLOCK) {
        look.inset = 0.0f;
        // A 30 px cell gets a border of 4.8, rounded to 5. Small cells keep at least 1 px.
        look.border = std::max(std::round(0.16f * cell), 1.0f);
        look.background = c;
        look.border_colour = rim(c);
    } else {
        // The ghost is a see-through outline, set in from the cell's edge: 3.6 rounds to 4 px for
        // a 30 px cell.
        look.inset = std::round(0.12f * cell);
        look.border = std::max(0.08f * cell, 1.0f);
        look.background = engine::TRANSPARENT;
        look.border_colour = c.with_alpha(0.55f);
    }
    return look;
}

bool stack_in_danger(const Play& play) {
    const rules::Well& board = play.game.board;
    // The board is stored row by row from the top, so the first filled cell lies in the highest
    // occupied row. An empty board is never in danger.
    const auto first = std::find_if(board.begin(), board.end(), [](uint8_t c) { return c != 0; });
    if (first == board.end()) return false;
    const auto row = (first - board.begin()) / rules::WIDTH;
    // Counts the hidden rows too, so this means the top six visible rows.
    return row <= 7;
}

engine::Color frame_colour(const Play& play, float seconds) {
    const engine::Color base = theme_colour(rules::theme_for_level(play.game.level).colors[0]);
    if (play.over_for || !stack_in_danger(play)) return base;
    // Swings between 0 and 0.5, about once every 0.9 s. The mix moves each channel that far
    // towards white: 0.2 becomes 0.6 at the peak.
    const float f = 0.25f + 0.25f * std::sin(7.0f * seconds);
    auto mix = [f](float v) { return v * (1.0f - f) + 1.0f * f; };
    return {mix(base.r), mix(base.g), mix(base.b), 1.0f};
}

BlockLook preview_block_look(const Play& play, const PreviewBlock& block, float preview) {
    BlockLook look;
    const rules::PuzzleStackGame& game = play.game;
    uint8_t kind = 0;
    float size = preview;
    float alpha = 1.0f;
    // A block with a slot belongs to the queue of next pieces, one without to the held piece. An
    // early return leaves the look at its defaults.
    if (block.slot) {
        if (*block.slot >= 3) return look;
        kind = rules::bag_piece(game.seed, game.next + *block.slot);
        // Pieces after the first are drawn smaller: a preview size of 20 gives 17.
        if (*block.slot > 0) size = std::floor(0.85f * preview);
    } else {
        if (!game.hold) return look;
        kind = *game.hold;
        alpha = game.hold_used ? 0.35f : 1.0f;
    }
    const auto& cells = rules::PIECE_OFFSETS[kind % rules::KIND_COUNT][0];
    // The bounds start inverted so that the first offset replaces them; this relies on offsets
    // from 0 to 3.
    int32_t min_x = 3, max_x = 0, min_y = 3, max_y = 0;
    for (const rules::Offset& o : cells) {
        min_x = std::min<int32_t>(min_x, o.dx);
        max_x = std::max<int32_t>(max_x, o.dx);
        min_y = std::min<int32_t>(min_y, o.dy);
        max_y = std::max<int32_t>(max_y, o.dy);
    }
    const rules::Offset at = cells[block.block % 4];
    look.shown = true;
    look.size = size;
    // Centres the piece's own bounds in a box 4.4 by 3 preview units large. With preview and size
    // 20, a piece three wide from dx 0 leaves (88 - 60) / 2 = 14 on the left, so its block at dx 1
    // starts at 34. The box keeps to the full preview size for smaller pieces as well.
    look.left = static_cast<float>(at.dx) * size +
                (4.4f * preview - static_cast<float>(max_x - min_x + 1) * size) / 2.0f -
                static_cast<float>(min_x) * size;
    look.top = static_cast<float>(at.dy) * size +
               (3.0f * preview - static_cast<float>(max_y - min_y + 1) * size) / 2.0f -
               static_cast<float>(min_y) * size;
    const engine::Color c = cell_colour(game.level, static_cast<uint8_t>(kind + 1));
    look.background = c.with_alpha(alpha);
    look.border_colour = rim(c).with_alpha(alpha);
    return look;
}

namespace {

vg::Result<PuzzleStackSizes> window_sizes(PrimaryWindows& windows) {
    auto window = windows.single();
    if (!window) return vg::error(window.error());
    const engine::Window& w = **window;
    return puzzlestack_sizes(w.width(), w.height());
}

}  // namespace

vg::Status puzzlestack_draw_board(
    engine::Res<Play> play, engine::Res<engine::Time> time, PrimaryWindows windows,
    engine::Query<CellView, engine::Node, engine::BackgroundColor, engine::BorderColor> cells,
    engine::Query<engine::BorderColor, engine::BoxShadow, engine::With<Well>,
                  engine::Without<CellView>>
        frames) {
    vg::Result<PuzzleStackSizes> sizes = window_sizes(windows);
    if (!sizes) return vg::error(sizes.error());
    const Play& p = *play;
    const WellPicture picture = well_picture(p);
    const uint32_t level = p.game.level;
    for (auto [view, node, background, border] : cells) {
        const CellView& cached = view.get();
        if (cached.index >= picture.size()) continue;
        const PictureEntry entry = picture[cached.index];
        // Two empty cells match whatever their colour, since none is drawn. The level counts
        // because the same code has another colour under another theme.
        if (entry.mark == cached.mark &&
            (entry.mark == MARK_EMPTY || entry.colour == cached.colour) &&
            level == cached.drawn_level) {
            continue;
        }
        view->mark = entry.mark;
        view->colour = entry.colour;
        view->drawn_level = level;
        const CellLook look = cell_look(entry, level, sizes->cell);
        engine::Node n = node.get();
        n.display = look.display;
        // An empty cell is only switched by display; its old sizes and colours stay until it is
        // filled again.
        if (entry.mark != MARK_EMPTY) {
            n.left = n.right = n.top = n.bottom = engine::Val::px(look.inset);
            n.border = engine::UiRect::all(engine::Val::px(look.border));
            background.set_if_neq(engine::BackgroundColor{look.background});
            border.set_if_neq(engine::BorderColor::all(look.border_colour));
        }
        node.set_if_neq(std::move(n));
    }

    // The cells are already done by now, so without exactly one frame the rest is skipped and it
    // is no error.
    if (frames.count() != 1) return vg::success();
    auto frame = frames.single();
    auto [frame_border, shadow] = *frame;
    const engine::Color base = theme_colour(rules::theme_for_level(level).colors[0]);
    frame_border.set_if_neq(engine::BorderColor::all(frame_colour(p, time->elapsed_secs())));
    // Front() needs a shadow to exist. The glow keeps the theme's colour and does not pulse with
    // the border.
    if (!shadow.get().shadows.empty() &&
        shadow.get().shadows.front().color != base.with_alpha(0.45f)) {
        shadow->shadows.front().color = base.with_alpha(0.45f);
    }
    return vg::success();
}

vg::Status puzzlestack_draw_previews(
    engine::Res<Play> play, PrimaryWindows windows,
    engine::Query<const PreviewBlock, engine::Node, engine::BackgroundColor, engine::BorderColor>
        blocks) {
    vg::Result<PuzzleStackSizes> sizes = window_sizes(windows);
    if (!sizes) return vg::error(sizes.error());
    // The tick writes Play every frame, so every write here compares first.
    for (auto [block, node, background, border] : blocks) {
        const BlockLook look = preview_block_look(*play, *block, sizes->preview);
        engine::Node n = node.get();
        // A hidden block keeps its last place and size; only display changes.
        if (!look.shown) {
            n.display = engine::Display::None;
            node.set_if_neq(std::move(n));
            continue;
        }
        n.display = engine::Display::Flex;
        n.position_type = engine::PositionType::Absolute;
        n.left = engine::Val::px(look.left);
        n.top = engine::Val::px(look.top);
        n.width = engine::Val::px(look.size);
        n.height = engine::Val::px(look.size);
        node.set_if_neq(std::move(n));
        background.set_if_neq(engine::BackgroundColor{look.background});
        border.set_if_neq(engine::BorderColor::all(look.border_colour));
    }
    return vg::success();
}

}  // namespace vorrel_games::games::puzzlestack
