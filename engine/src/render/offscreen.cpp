// Offscreen drawing on an RGBA surface with SDL's software renderer; PNG through
// SDL_image.
#include "engine/render/offscreen.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace engine::render {
namespace {

// Copies any surface into tightly packed bytes in R, G, B, A order, which SDL_PIXELFORMAT_RGBA32
// gives on either endianness. A failed conversion comes back as an image of width 0, the sign
// decode_image_file() tests for. The caller still owns `s`.
RgbaImage from_surface(SDL_Surface* s) {
    RgbaImage img;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (rgba == nullptr) return img;
    img.width = rgba->w;
    img.height = rgba->h;
    img.pixels.resize(static_cast<size_t>(img.width) * img.height * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < img.height; ++y) {
        // Row by row, because a surface's pitch may be wider than width * 4 while the image has no
        // padding.
        std::memcpy(
            img.pixels.data() + static_cast<size_t>(y) * img.width * 4,
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
            static_cast<size_t>(img.width) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return img;
}

}  // namespace

vg::Result<std::unique_ptr<Offscreen>> Offscreen::create(int width, int height) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        // Software drawing needs no video driver; SDL's core is enough.
        if (SDL_Init(0) != 0) return vg::error(std::string("SDL_Init: ") + SDL_GetError());
    }
    // Held by the unique_ptr from here on, so an early return below frees whatever was already
    // made through the destructor's null checks.
    std::unique_ptr<Offscreen> o(new Offscreen());
    o->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (o->surface_ == nullptr) return vg::error(std::string("surface: ") + SDL_GetError());
    o->renderer_ = SDL_CreateSoftwareRenderer(o->surface_);
    if (o->renderer_ == nullptr)
        return vg::error(std::string("software renderer: ") + SDL_GetError());
    SDL_SetRenderDrawBlendMode(o->renderer_, SDL_BLENDMODE_BLEND);
    return o;
}

Offscreen::~Offscreen() {
    // The renderer goes first: it draws into surface_ without owning it.
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
}

void Offscreen::clear(Color c) {
    // Adding 0.5 before the cut rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives
    // 255.5, cut to 255. Components are expected in 0..1, as nothing clamps them here.
    SDL_SetRenderDrawColor(
        renderer_, static_cast<Uint8>(c.r * 255 + 0.5f), static_cast<Uint8>(c.g * 255 + 0.5f),
        static_cast<Uint8>(c.b * 255 + 0.5f), static_cast<Uint8>(c.a * 255 + 0.5f));
    // A clear ignores the blend mode set in create(), so the colour's alpha replaces what was
    // there.
    SDL_RenderClear(renderer_);
}

RgbaImage Offscreen::read() const {
    // SDL queues draw calls; without the flush the surface could lack the latest ones, since its
    // pixels are read directly.
    SDL_RenderFlush(renderer_);
    return from_surface(surface_);
}

// Reads back what the renderer has drawn. For a window, call it before SDL_RenderPresent, after
// which the back buffer's contents are undefined.
vg::Result<RgbaImage> read_renderer(SDL_Renderer* renderer) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0) return vg::error(SDL_GetError());
    RgbaImage img;
    img.width = w;
    img.height = h;
    img.pixels.resize(static_cast<size_t>(w) * h * 4);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, img.pixels.data(), w * 4) !=
        0) {
        return vg::error(std::string("read pixels: ") + SDL_GetError());
    }
    return img;
}

vg::Status save_png(const RgbaImage& image, const std::string& path) {
    // The surface borrows the image's pixels without copying, so freeing it leaves them alone. The
    // const_cast is there because SDL takes a mutable pointer; saving only reads.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()),
                                                        image.width, image.height, 32,
                                                        image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (s == nullptr) return vg::error(SDL_GetError());
    const int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) return vg::error(std::string("save ") + path + ": " + IMG_GetError());
    return vg::success();
}

vg::Status save_jpeg(const RgbaImage& image, const std::string& path, int quality) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()),
                                                        image.width, image.height, 32,
                                                        image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (s == nullptr) return vg::error(SDL_GetError());
    // JPEG has no alpha channel, so transparency is lost. A quality of 130 is taken as 100.
    const int rc = IMG_SaveJPG(s, path.c_str(), std::clamp(quality, 0, 100));
    SDL_FreeSurface(s);
    if (rc != 0) return vg::error(std::string("save ") + path + ": " + IMG_GetError());
    return vg::success();
}

// SDL_image picks the decoder, so load_png(), which only forwards here, is not limited to PNG.
vg::Result<RgbaImage> decode_image_file(const std::string& path) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (s == nullptr) return vg::error(std::string("cannot read ") + path + ": " + IMG_GetError());
    RgbaImage img = from_surface(s);
    SDL_FreeSurface(s);
    if (img.width == 0) return vg::error("cannot convert " + path);
    return img;
}

vg::Result<RgbaImage> load_png(const std::string& path) {
    return decode_image_file(path);
}

// Images of different size give the largest size_t, which callers must tell apart from a real
// count. With tolerance 2, channel values 10 and 12 match while 10 and 13 differ.
size_t count_differing_pixels(const RgbaImage& a, const RgbaImage& b, int tolerance) {
    if (a.width != b.width || a.height != b.height) return static_cast<size_t>(-1);
    size_t n = 0;
    for (size_t i = 0; i + 3 < a.pixels.size(); i += 4) {
        for (int k = 0; k < 4; ++k) {
            if (std::abs(int(a.pixels[i + k]) - int(b.pixels[i + k])) > tolerance) {
                ++n;
                // One channel is enough, so a pixel counts once however many of its channels
                // differ.
                break;
            }
        }
    }
    return n;
}

}  // namespace engine::render
