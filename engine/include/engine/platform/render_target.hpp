// The frame the platform hands to drawing code: the SDL renderer of the primary
// window (or of an offscreen surface in the headless harness).
//
// Each frame: PreRender clears to ClearColor, systems in Render draw through
// `renderer`, PostRender presents (but see `keeps_frame`). Only render/ and platform/ code touches SDL.
#pragma once

#include <cstdint>

struct SDL_Renderer;
struct SDL_Window;

namespace engine {

// The colour behind everything, sRGB components in [0, 1].
struct ClearColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
    friend bool operator==(const ClearColor&, const ClearColor&) = default;
};

// A resource while a window (or offscreen frame) exists.
struct RenderTarget {
    SDL_Renderer* renderer = nullptr;
    SDL_Window* window = nullptr;  // null for an offscreen target
    int32_t physical_width = 0;    // the drawable size in physical pixels
    int32_t physical_height = 0;
    double scale_factor = 1.0;  // physical pixels per logical pixel
    bool is_software = false;   // SDL's software renderer (no GPU)
    // Counted up by the platform whenever the window's pixels may have been lost
    // (exposed, render targets reset): a kept frame must then be drawn afresh.
    uint64_t exposures = 0;
    // Set by a drawer that keeps the whole frame in a texture of its own and copies it
    // to the window: the platform then leaves the clearing to it, and presents only
    // the frames it marks with `present_requested` (cleared after each present).
    bool keeps_frame = false;
    bool present_requested = false;
};

}  // namespace engine
