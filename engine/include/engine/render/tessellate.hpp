// Turns draw commands into triangles with anti-aliased edges: rounded rectangles,
// per-side borders, outlines, blurred shadows, textured quads and meshes.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/draw_list.hpp"

namespace engine::render {

// Laid out like SDL_Vertex, so a backend can hand the buffer over as it is.
struct Vertex {
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
};

struct Triangles {
    std::vector<Vertex> vertices;
    std::vector<int> indices;
    void clear() {
        vertices.clear();
        indices.clear();
    }
};

// Clamps radii as CSS does: when two radii on a side add up to more than the side,
// all are scaled down by the same factor.
[[nodiscard]] CornerRadii clamp_radii(CornerRadii r, float w, float h);

// A rectangle in physical pixels.
struct FillRect {
    float x0, y0, x1, y1;
};

// With `interior` given, an opaque fill under an axis-aligned transform with equal corner
// radii leaves the inside of the shape to rectangles (which a software rasteriser fills
// far faster than triangles; the caller draws them first) and tessellates only the
// corners and the feathered edge.
void tessellate_rect(const RectCmd& cmd, const Affine2& t, Triangles& out,
                     std::vector<FillRect>* interior = nullptr);
void tessellate_outline(const OutlineCmd& cmd, const Affine2& t, Triangles& out);
void tessellate_shadow(const ShadowCmd& cmd, const Affine2& t, Triangles& out);
void tessellate_mesh(const MeshCmd& cmd, const Affine2& t, Triangles& out);
// A quad with texture coordinates (u0, v0)–(u1, v1).
void tessellate_quad(float x, float y, float w, float h, float u0, float v0, float u1, float v1,
                     Color color, const Affine2& t, Triangles& out);

}  // namespace engine::render
