// The draw list: what a frame shows, as backend-neutral commands in physical pixels,
// built from the laid-out UI tree and the 2D scene and handed to one backend.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/math.hpp"
#include "engine/render/color.hpp"

namespace engine::render {

class FontFace;

using Vec2 = engine::Vec2;

// x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    [[nodiscard]] Vec2 apply(Vec2 p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
    }
    [[nodiscard]] static Affine2 translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    // this ∘ other: other first.
    [[nodiscard]] Affine2 then(const Affine2& other) const;
    [[nodiscard]] Affine2 inverse() const;
    [[nodiscard]] bool is_identity() const {
        return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0;
    }
    // Length scale (for stroke widths and blur under a uniform scale).
    [[nodiscard]] float scale() const;
    friend constexpr bool operator==(const Affine2&, const Affine2&) = default;
};

// An axis-aligned clip in physical pixels; infinite sides are allowed.
struct ClipRect {
    float x0 = -1e30f, y0 = -1e30f, x1 = 1e30f, y1 = 1e30f;
    [[nodiscard]] bool is_unbounded() const {
        return x0 <= -1e29f && y0 <= -1e29f && x1 >= 1e29f && y1 >= 1e29f;
    }
    [[nodiscard]] ClipRect intersect(const ClipRect& o) const;
    [[nodiscard]] bool is_empty() const { return x1 <= x0 || y1 <= y0; }
    [[nodiscard]] bool contains(Vec2 p) const {
        return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1;
    }
    friend constexpr bool operator==(const ClipRect&, const ClipRect&) = default;
};

// Corner radii, clockwise from the top left; each corner may be elliptical.
struct CornerRadii {
    Vec2 top_left, top_right, bottom_right, bottom_left;
    friend constexpr bool operator==(const CornerRadii&, const CornerRadii&) = default;
};

// A rounded rectangle in local coordinates with a fill and per-side borders (left,
// right, top, bottom) whose colours meet on the corners' diagonals.
struct RectCmd {
    float x = 0, y = 0, w = 0, h = 0;
    CornerRadii radii;
    Color fill = TRANSPARENT;
    float border[4] = {0, 0, 0, 0};
    Color border_color[4] = {TRANSPARENT, TRANSPARENT, TRANSPARENT, TRANSPARENT};
    friend bool operator==(const RectCmd&, const RectCmd&) = default;
};

// A ring around (or, with a negative offset, inside) a rounded rectangle.
struct OutlineCmd {
    float x = 0, y = 0, w = 0, h = 0;
    CornerRadii radii;
    float width = 0;
    float offset = 0;
    Color color;
    friend bool operator==(const OutlineCmd&, const OutlineCmd&) = default;
};

// A blurred shadow of a rounded rectangle (already moved by its offset and grown by
// its spread).
struct ShadowCmd {
    float x = 0, y = 0, w = 0, h = 0;
    CornerRadii radii;
    float blur = 0;
    Color color;
    friend bool operator==(const ShadowCmd&, const ShadowCmd&) = default;
};

// Pixels of an image, identified for the backend's texture cache.
struct ImagePixels {
    uint64_t id = 0;
    uint64_t version = 0;
    int width = 0;
    int height = 0;
    std::shared_ptr<const std::vector<uint8_t>> rgba;  // straight alpha, row-major
    // The image file's bytes, decoded when there is no texture yet and `rgba` has
    // been dropped (null for images made in memory).
    std::shared_ptr<const std::vector<uint8_t>> encoded;
    // The same picture: the pixels themselves may have been dropped once uploaded.
    friend bool operator==(const ImagePixels& a, const ImagePixels& b) {
        return a.id == b.id && a.version == b.version && a.width == b.width &&
               a.height == b.height;
    }
};

struct ImageCmd {
    float x = 0, y = 0, w = 0, h = 0;
    ImagePixels image;
    Color tint = WHITE;
    friend bool operator==(const ImageCmd&, const ImageCmd&) = default;
};

// Lines of text with their pen origins (left end of the baseline), local coordinates.
struct TextCmd {
    std::shared_ptr<FontFace> face;
    float size = 16;  // px in local units
    struct Line {
        std::string text;
        float x = 0;
        float baseline = 0;
        friend bool operator==(const Line&, const Line&) = default;
    };
    std::vector<Line> lines;
    Color color = WHITE;
    friend bool operator==(const TextCmd&, const TextCmd&) = default;
};

// Triangles with per-vertex colours (sRGB), local coordinates.
struct MeshCmd {
    std::vector<Vec2> positions;
    std::vector<Color> colors;
    std::vector<uint32_t> indices;
    friend bool operator==(const MeshCmd&, const MeshCmd&) = default;
};

struct DrawCommand {
    std::variant<RectCmd, OutlineCmd, ShadowCmd, ImageCmd, TextCmd, MeshCmd> shape;
    Affine2 transform;  // local to physical pixels
    ClipRect clip;
    friend bool operator==(const DrawCommand&, const DrawCommand&) = default;
};

struct DrawList {
    std::vector<DrawCommand> commands;
    void clear() { commands.clear(); }
    friend bool operator==(const DrawList&, const DrawList&) = default;
};

}  // namespace engine::render
