/*
 * Builds each poster as lists of triangles, boxes and labels in poster pixels, without drawing
 * anything. One function per game fills a fresh PosterArt through the small shape helpers, and
 * poster_art picks the function by game number. Within a list, later shapes cover earlier ones,
 * but all triangles lie under all boxes and all boxes under the labels. That order decides which
 * kind of shape a detail must use, whatever the order of the calls between lists. Positions are
 * mostly fixed numbers, so moving one part usually means moving its neighbours too.
 */
#include "poster_art.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "vg_core/marbleglide/terrain.hpp"

namespace posters {
namespace {

constexpr float PI = 3.14159265f;

// Indexed by the digits in the board strings below, so those may only use 0 to 6.
const std::array<Colour, 7> PIECE_COLOURS = {
    rgb(86, 204, 242), rgb(242, 201, 76), rgb(187, 107, 217), rgb(111, 207, 151),
    rgb(235, 87, 87),  rgb(86, 140, 242), rgb(242, 153, 74)};

// Covers the whole poster with two triangles that meet on the diagonal from top left to bottom
// right. Both use the same colours at the shared corners, so no seam shows. It has to be the first
// triangle work in a poster, or it would hide the triangles pushed before it.
void gradient(PosterArt& art, Colour top, Colour bottom) {
    const float w = POSTER_WIDTH, h = POSTER_HEIGHT;
    art.triangles.push_back({{0, w, w}, {0, 0, h}, {top, top, bottom}});
    art.triangles.push_back({{0, w, 0}, {0, h, h}, {top, bottom, bottom}});
}

// The gap is split evenly around the box, so neighbouring cells stay a full gap apart: size 50
// with gap 3 gives a 47-pixel box set in by 1.5.
void cell(PosterArt& art, float x, float y, float size, Colour c, float gap = 3) {
    art.boxes.push_back({x + gap / 2, y + gap / 2, size - gap, size - gap, size * 0.18f, c, 0, {}});
}

// Being a box, a circle lies above every triangle; use disc for a round shape that triangles must
// cover.
void circle(PosterArt& art, float cx, float cy, float r, Colour fill, float border = 0,
            Colour edge = {}) {
    art.boxes.push_back({cx - r, cy - r, 2 * r, 2 * r, r, fill, border, edge});
}

// A disc made of triangles, so it can stand behind other triangles (the sun behind hills).
void disc(PosterArt& art, float cx, float cy, float r, Colour centre, Colour rim) {
    // Each of the 64 wedges runs from the centre to two neighbouring rim points, so the colour
    // blends outwards from centre to rim.
    const int n = 64;
    for (int i = 0; i < n; ++i) {
        const float a0 = 2 * PI * i / n, a1 = 2 * PI * (i + 1) / n;
        art.triangles.push_back({{cx, cx + r * std::cos(a0), cx + r * std::cos(a1)},
                                 {cy, cy + r * std::sin(a0), cy + r * std::sin(a1)},
                                 {centre, rim, rim}});
    }
}

// Cells of a piece as (column, row) pairs.
using Cells = std::vector<std::array<int, 2>>;

// The point (x, y) is the top left of cell (0, 0), even when the piece has no such cell.
void piece(PosterArt& art, const Cells& cells, float x, float y, float size, Colour c) {
    for (const auto& [col, row] : cells) cell(art, x + col * size, y + row * size, size, c);
}

PosterArt blockdrop() {
    PosterArt art;
    gradient(art, rgb(28, 34, 66), rgb(14, 17, 33));
    // The board covers 70 to 470 across and 55 to 455 down; the tray below repeats that top and
    // height by hand.
    const float size = 50, bx = 70, by = 55;
    art.boxes.push_back(
        {bx - 8, by - 8, 8 * size + 16, 8 * size + 16, 16, rgb(34, 40, 70), 2, rgb(51, 59, 99)});
    // Rows read from the top; '.' is empty, a digit picks the colour.
    const char* rows[8] = {"........", "........", "..0.....", ".00..33.",
                           "4444.33.", "2.1112.5", "22211.55", "6666.555"};
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            const float x = bx + c * size, y = by + r * size;
            if (rows[r][c] == '.') {
                cell(art, x, y, size, rgb(44, 51, 88));
            } else {
                cell(art, x, y, size, PIECE_COLOURS[rows[r][c] - '0']);
            }
        }
    }
    // The tray of three pieces to place.
    art.boxes.push_back({540, 55, 310, 400, 20, rgb(34, 40, 70), 2, rgb(51, 59, 99)});
    piece(art, {{0, 0}, {0, 1}, {0, 2}, {1, 2}}, 580, 85, 40, PIECE_COLOURS[6]);
    piece(art, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 710, 105, 40, PIECE_COLOURS[1]);
    // Five cells of 40 make 200 pixels, so starting at 595 centres the bar on 695, the middle of
    // the tray.
    piece(art, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, 595, 330, 40, PIECE_COLOURS[0]);
    return art;
}

PosterArt puzzlestack() {
    PosterArt art;
    gradient(art, rgb(40, 24, 72), rgb(16, 14, 36));
    // Ten columns of 22 make 220 pixels, which puts the well at 345 to 565, centred on the
    // poster's 455.
    const float size = 22, wx = 345, wy = 34;
    art.boxes.push_back(
        {wx - 6, wy - 6, 10 * size + 12, 20 * size + 12, 10, rgb(24, 22, 48), 2, rgb(72, 62, 130)});
    const char* stack[7] = {"......3...", "1....33..2", "11..4444.2", "51.0000.22",
                            "55.6616.33", "5566.11133", "0000.22211"};
    // The seven strings fill the bottom of the 20-row well: string 0 is row 13 and string 6 is row
    // 19.
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 10; ++c) {
            if (stack[r][c] != '.') {
                cell(art, wx + c * size, wy + (13 + r) * size, size,
                     PIECE_COLOURS[stack[r][c] - '0'], 2);
            }
        }
    }
    // The falling T and its ghost where it would land.
    piece(art, {{0, 0}, {1, 0}, {2, 0}, {1, 1}}, wx + 3 * size, wy + 3 * size, size,
          PIECE_COLOURS[2]);
    // These cells are the falling piece's own, eight rows further down (3 + 8 = 11). They are
    // written out by hand, so a change to that piece's shape or column must be repeated here.
    for (const auto& [c, r] : Cells{{3, 11}, {4, 11}, {5, 11}, {4, 12}}) {
        art.boxes.push_back({wx + c * size + 2, wy + r * size + 2, size - 4, size - 4, 4,
                             rgb(187, 107, 217, 0.18f), 2, rgb(187, 107, 217, 0.7f)});
    }
    // Hold on the left, the next pieces on the right.
    art.boxes.push_back({175, 40, 130, 110, 14, rgb(34, 30, 64), 2, rgb(72, 62, 130)});
    piece(art, {{0, 0}, {1, 0}, {1, 1}, {2, 1}}, 207, 73, 22, PIECE_COLOURS[4]);
    art.boxes.push_back({605, 40, 130, 300, 14, rgb(34, 30, 64), 2, rgb(72, 62, 130)});
    // Each start is chosen to centre its piece on 670, the middle of the panel: 626 + 4 * 22 / 2 =
    // 670, and likewise 637 for three cells and 648 for two.
    piece(art, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 626, 70, 22, PIECE_COLOURS[0]);
    piece(art, {{0, 0}, {0, 1}, {1, 1}, {2, 1}}, 637, 140, 22, PIECE_COLOURS[5]);
    piece(art, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 648, 230, 22, PIECE_COLOURS[1]);
    return art;
}

// Two painted armies facing each other across a field.
PosterArt zavevorid() {
    PosterArt art;
    gradient(art, rgb(52, 88, 66), rgb(22, 40, 30));
    art.boxes.push_back({0, 380, POSTER_WIDTH, 130, 0, rgb(30, 58, 40), 0, {}});
    const Colour armies[2] = {rgb(235, 87, 87), rgb(86, 140, 242)};
    for (int side = 0; side < 2; ++side) {
        for (int rank = 0; rank < 3; ++rank) {
            for (int file = 0; file < 4; ++file) {
                // The sides mirror each other about the middle: ranks stand at 90, 170 and 250 on
                // the left and at 820, 740 and 660 on the right.
                const float x = side == 0 ? 90 + rank * 80 : 820 - rank * 80;
                // The middle rank stands 20 pixels lower, which staggers the lines.
                const float y = 110 + file * 85 + (rank % 2) * 20;
                const Colour c = armies[side];
                // Body, head and hat overlap, so they must be pushed in this order for the head to
                // cover the body and the hat to cover the head.
                art.boxes.push_back({x - 20, y, 40, 46, 14, c, 2, rgb(20, 24, 30)});
                circle(art, x, y - 8, 16, rgb(243, 224, 196), 2, rgb(20, 24, 30));
                art.boxes.push_back({x - 18, y - 28, 36, 10, 5, c, 0, {}});
            }
        }
    }
    // Banners on poles in the middle of the field.
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? 390 : 520;
        art.boxes.push_back({x - 3, 90, 6, 300, 3, rgb(120, 92, 60), 0, {}});
        // Each banner hangs outwards from its pole, towards its own army.
        art.boxes.push_back({side == 0 ? x - 93 : x + 3, 95, 90, 60, 6, armies[side], 0, {}});
    }
    return art;
}

PosterArt sudoku() {
    PosterArt art;
    gradient(art, rgb(30, 46, 74), rgb(14, 22, 40));
    const float size = 50, gx = 230, gy = 30;
    // The dark backing shows through the gaps as the grid's lines.
    art.boxes.push_back({gx - 4, gy - 4, 9 * size + 8, 9 * size + 8, 12, rgb(34, 40, 70), 0, {}});
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 9; ++c) {
            // Shades every other 3 × 3 block, like a chessboard.
            const bool shaded = ((r / 3) + (c / 3)) % 2 == 1;
            // Cells give up 2 pixels at a block's edges and 1 inside it. Cell 0 covers 2 to 50 and
            // cell 1 starts at 51, a 1-pixel line; cell 2 ends at 148 and cell 3 starts at 152, a
            // 4-pixel line.
            const float x = gx + c * size + (c % 3 == 0 ? 2 : 1);
            const float y = gy + r * size + (r % 3 == 0 ? 2 : 1);
            const float w = size - (c % 3 == 0 ? 2 : 1) - (c % 3 == 2 ? 2 : 0);
            const float h = size - (r % 3 == 0 ? 2 : 1) - (r % 3 == 2 ? 2 : 0);
            art.boxes.push_back(
                {x, y, w, h, 3, shaded ? rgb(226, 230, 240) : rgb(250, 249, 245), 0, {}});
        }
    }
    // A valid solved grid, with some cells left open.
    const char* solved[9] = {"534678912", "672195348", "198342567", "859761423", "426853791",
                             "713924856", "961537284", "287419635", "345286179"};
    // An 'x' leaves the cell blank; any other character shows the digit from the solved grid.
    const char* open[9] = {"..x.x..x.", "x...x.x..", ".x.x...xx", "..x..x.x.", "x.x...x.x",
                           ".x.x..x..", "xx...x.x.", "..x.x...x", ".x..x.x.."};
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 9; ++c) {
            if (open[r][c] == 'x') continue;
            art.labels.push_back({std::string(1, solved[r][c]), gx + (c + 0.5f) * size,
                                  gy + (r + 0.5f) * size, 30, rgb(34, 40, 70)});
        }
    }
    // The selected cell.
    art.boxes.push_back({gx + 4 * size + 2, gy + 4 * size + 2, size - 4, size - 4, 6,
                         rgb(245, 197, 66, 0.35f), 3, rgb(245, 197, 66)});
    return art;
}

PosterArt wordwheel() {
    PosterArt art;
    gradient(art, rgb(20, 60, 92), rgb(12, 26, 48));
    // A small crossword of found words crossing on shared letters.
    const float size = 46, gx = 80, gy = 140;
    // A crossing cell is pushed once per word, so the letters must agree there: column 3, row 0 is
    // the N of both STONE and NOTES, and column 3, row 4 is the S of both NOTES and ONES.
    const struct {
        const char* word;
        int col, row;
        bool across;
    } words[] = {
        {"STONE", 0, 0, true}, {"NOTES", 3, 0, false}, {"ONE", 2, 0, false}, {"ONES", 0, 4, true}};
    for (const auto& w : words) {
        for (int i = 0; w.word[i]; ++i) {
            const int c = w.col + (w.across ? i : 0), r = w.row + (w.across ? 0 : i);
            const float x = gx + c * size, y = gy + r * size;
            art.boxes.push_back({x + 2, y + 2, size - 4, size - 4, 8, rgb(243, 241, 234), 0, {}});
            art.labels.push_back(
                {std::string(1, w.word[i]), x + size / 2, y + size / 2, 26, rgb(20, 60, 92)});
        }
    }
    // The wheel of letters.
    const float cx = 655, cy = 260, r = 180;
    circle(art, cx, cy, r, rgb(243, 241, 234, 0.12f), 3, rgb(243, 241, 234, 0.5f));
    const char letters[] = "STONE";
    for (int i = 0; i < 5; ++i) {
        // Starts at the top, since y points down, and goes clockwise in steps of a fifth of a
        // turn; the first letter lands at (655, 140).
        const float a = -PI / 2 + i * 2 * PI / 5;
        const float lx = cx + std::cos(a) * 120, ly = cy + std::sin(a) * 120;
        circle(art, lx, ly, 38, i < 3 ? rgb(245, 197, 66) : rgb(243, 241, 234));
        art.labels.push_back({std::string(1, letters[i]), lx, ly, 36, rgb(12, 26, 48)});
    }
    // The word being spelled: a trail through the first three letters.
    for (int i = 0; i < 2; ++i) {
        // The trail is made of triangles, so it runs beneath the letter circles and shows through
        // the nearly clear wheel. These angles must match those of the letters above.
        const float a0 = -PI / 2 + i * 2 * PI / 5, a1 = -PI / 2 + (i + 1) * 2 * PI / 5;
        const float x0 = cx + std::cos(a0) * 120, y0 = cy + std::sin(a0) * 120;
        const float x1 = cx + std::cos(a1) * 120, y1 = cy + std::sin(a1) * 120;
        // (nx, ny) is the segment turned by a right angle. Scaled to length 5 and applied to both
        // sides, it makes a band 10 pixels wide.
        const float nx = -(y1 - y0), ny = x1 - x0, len = std::sqrt(nx * nx + ny * ny);
        const float ox = nx / len * 5, oy = ny / len * 5;
        const Colour c = rgb(245, 197, 66, 0.8f);
        art.triangles.push_back(
            {{x0 - ox, x1 - ox, x1 + ox}, {y0 - oy, y1 - oy, y1 + oy}, {c, c, c}});
        art.triangles.push_back(
            {{x0 - ox, x1 + ox, x0 + ox}, {y0 - oy, y1 + oy, y0 + oy}, {c, c, c}});
    }
    return art;
}

PosterArt marbleglide() {
    PosterArt art;
    gradient(art, rgb(64, 40, 110), rgb(244, 140, 84));
    // Pushed before the hills so that they cover its lower part.
    disc(art, 700, 300, 90, rgb(255, 214, 130), rgb(255, 190, 110));
    // The hills of one seed, scaled to the poster.
    auto terrain = vg_core::marbleglide::new_terrain(7);
    // The terrain is extended to 2400 because the samples below run from 0 to exactly that far.
    vg_core::marbleglide::extend_terrain(terrain, 2400);
    // 91 steps over 910 pixels make strips 10 pixels wide, bounded by 92 heights.
    const int steps = 91;
    const double span = 2400.0;
    std::vector<float> ys(steps + 1);
    double lo = 1e300, hi = -1e300;
    for (int i = 0; i <= steps; ++i) {
        const double h = vg_core::marbleglide::terrain_height_at(terrain, span * i / steps);
        lo = std::min(lo, h);
        hi = std::max(hi, h);
    }
    for (int i = 0; i <= steps; ++i) {
        const double h = vg_core::marbleglide::terrain_height_at(terrain, span * i / steps);
        // Stretches the sampled range to fit: the lowest point lands at y = 470 and the highest at
        // 280. Level ground would divide by zero, so it takes the middle, 375.
        const double t = hi > lo ? (h - lo) / (hi - lo) : 0.5;
        ys[i] = static_cast<float>(470 - t * 190);
    }
    const Colour grass = rgb(46, 120, 92), deep = rgb(22, 52, 50);
    for (int i = 0; i < steps; ++i) {
        const float x0 = POSTER_WIDTH * i / steps, x1 = POSTER_WIDTH * (i + 1) / steps;
        const float b = POSTER_HEIGHT;
        // Two triangles fill the strip from the surface to the poster's bottom edge, fading from
        // grass to the deep colour.
        art.triangles.push_back({{x0, x1, x1}, {ys[i], ys[i + 1], b}, {grass, grass, deep}});
        art.triangles.push_back({{x0, x1, x0}, {ys[i], b, b}, {grass, deep, deep}});
    }
    // The marble just above a hill, and coins ahead of it.
    const int at = 25;
    // Sample 25 is at x = 250. The centre is 60 above the surface and the radius 34, leaving 26
    // pixels of air straight below.
    const float mx = POSTER_WIDTH * at / steps;
    circle(art, mx, ys[at] - 60, 34, rgb(190, 230, 255, 0.85f), 3, rgb(243, 241, 234));
    circle(art, mx - 10, ys[at] - 72, 9, rgb(255, 255, 255, 0.9f));
    for (int k = 0; k < 5; ++k) {
        // Samples 38 to 54, that is x = 380 to 540; an index must not pass 91, the last height.
        const int i = 38 + k * 4;
        circle(art, POSTER_WIDTH * i / steps, ys[i] - 55, 13, rgb(245, 197, 66), 3,
               rgb(196, 140, 30));
    }
    return art;
}

}  // namespace

// The numbers are the ids in the game table. Any value above 4 gets the last poster, so a new game
// needs its own case.
PosterArt poster_art(uint8_t game) {
    switch (game) {
        case 0:
            return blockdrop();
        case 1:
            return puzzlestack();
        case 2:
            return zavevorid();
        case 3:
            return sudoku();
        case 4:
            return wordwheel();
        default:
            return marbleglide();
    }
}

}  // namespace posters
