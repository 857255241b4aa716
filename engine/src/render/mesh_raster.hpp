// Untextured triangles with per-vertex colours filled on the CPU, pixel for pixel as
// SDL's software renderer fills them (vertices cut to whole pixels, pixel centres,
// the top-left rule, colours interpolated and rounded down, each triangle blended
// over the pixels before it), only row by row over each triangle's spans with the
// colours stepped instead of divided at every pixel.
#pragma once

#include <cstdint>

#include "engine/render/tessellate.hpp"

namespace engine::render {

// A block of ARGB8888 pixels standing for the target's pixels x0 <= x < x1,
// y0 <= y < y1; `pixels` is the block's first pixel, `pitch` bytes apart row to row.
struct PixelBlock {
    uint32_t* pixels = nullptr;
    int pitch = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Blends the triangles (`indices` in threes) over the block, in order; nothing falls
// outside it.
void raster_triangles(const Vertex* vertices, const int* indices, size_t index_count,
                      PixelBlock& out);

}  // namespace engine::render
