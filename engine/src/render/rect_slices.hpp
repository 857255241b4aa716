// Axis-aligned rounded rectangles drawn as rectangles and small cached textures: the
// shape is drawn once, shortened to its corners and a short stretch of each side, on a
// private software canvas by the triangle path; its corners then come back as texture
// copies, its opaque sides and inside as filled rectangles with blending off, and its
// anti-aliased side lines as copies of that stretch. The pixels are the triangle
// path's, give or take the rounding of re-blending an edge pixel.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/draw_list.hpp"

struct SDL_Renderer;

namespace engine::render {

// The triangle path for one rectangle: its opaque inside as filled rectangles (edges
// rounded as `truncates` says the renderer rounds vertices), then its triangles.
void draw_rect_triangles(SDL_Renderer* renderer, const RectCmd& cmd, const Affine2& t,
                         bool truncates);

class RectSlices {
public:
    explicit RectSlices(SDL_Renderer* renderer);
    ~RectSlices();
    RectSlices(const RectSlices&) = delete;
    RectSlices& operator=(const RectSlices&) = delete;

    // Draws the rectangle with the renderer's clip as it is set; false (nothing drawn)
    // when it has no fast form: a rotated or mirrored transform, or corners too big
    // for a cached texture.
    bool draw(const RectCmd& cmd, const Affine2& t);
    // SDL calls made so far, and the corners of what they drew (four a rectangle).
    [[nodiscard]] uint64_t calls() const;
    [[nodiscard]] uint64_t vertices() const;
    // Forget textures (the renderer is about to be replaced).
    void reset();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::render
