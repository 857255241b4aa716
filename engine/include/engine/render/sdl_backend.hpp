// The SDL_Renderer backend: draws a draw list with SDL_RenderGeometry, keeping a glyph
// atlas (glyphs rendered white once, tinted per vertex) and image textures.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/damage.hpp"
#include "engine/render/draw_list.hpp"

struct SDL_Renderer;

namespace engine::render {

class SdlBackend {
public:
    explicit SdlBackend(SDL_Renderer* renderer);
    ~SdlBackend();
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    void draw(const DrawList& list);
    // Draws the list afresh into a texture kept from frame to frame, on `clear`, and
    // copies that over the whole window; the window can then be shown again later
    // without drawing anything. False when the renderer cannot draw into a texture:
    // the list then went straight to the window (cleared here too), so every frame
    // must be drawn.
    // With `only` (rectangles of the kept frame) and `bounds` (command_bounds of each
    // command), only those rectangles are cleared and drawn again, each with the
    // commands that reach into it, clipped to it; the whole frame is drawn anyway when
    // the kept texture is new.
    bool draw_kept(const DrawList& list, int width, int height, Color clear,
                   const std::vector<PixelRect>* only = nullptr,
                   const std::vector<ClipRect>* bounds = nullptr);
    // Commands handed to the rasteriser so far (one drawn into two rectangles counts
    // twice).
    [[nodiscard]] uint64_t commands_drawn() const;
    // Glyphs rendered into the atlas so far (a colour change adds none).
    [[nodiscard]] size_t glyphs_rendered() const;
    // Vertices handed to the renderer so far (a filled rectangle counts four).
    [[nodiscard]] uint64_t vertices_drawn() const;
    // Whether the image with this id and version is in a texture.
    [[nodiscard]] bool has_image(uint64_t id, uint64_t version) const;
    // Forget textures (the renderer is about to be replaced).
    void reset();
    // Process-wide: draw rectangles as triangles again, as the backend once did, to
    // compare pictures and timings with (also set by VG_DRAW_TRIANGLES=1 at start).
    static void draw_rectangles_as_triangles(bool on);
    // Process-wide: let the software renderer fill meshes itself instead of filling them
    // here, to compare pictures and timings with.
    static void draw_meshes_through_sdl(bool on);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::render
