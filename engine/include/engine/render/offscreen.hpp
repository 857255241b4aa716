// An offscreen canvas on SDL's software renderer, for screenshots and tests, and PNG
// reading and writing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/color.hpp"
#include "vg_base/result.hpp"

struct SDL_Renderer;
struct SDL_Surface;

namespace engine::render {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // RGBA, row-major
};

class Offscreen {
public:
    [[nodiscard]] static vg::Result<std::unique_ptr<Offscreen>> create(int width, int height);
    ~Offscreen();
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    [[nodiscard]] SDL_Renderer* renderer() const { return renderer_; }
    void clear(Color color);
    [[nodiscard]] RgbaImage read() const;

private:
    Offscreen() = default;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

// Reads what a renderer has drawn (any renderer, window or offscreen).
[[nodiscard]] vg::Result<RgbaImage> read_renderer(SDL_Renderer* renderer);
[[nodiscard]] vg::Status save_png(const RgbaImage& image, const std::string& path);
// quality 0–100; alpha is dropped.
[[nodiscard]] vg::Status save_jpeg(const RgbaImage& image, const std::string& path, int quality);
[[nodiscard]] vg::Result<RgbaImage> load_png(const std::string& path);
// Decodes a PNG or JPEG file into straight-alpha RGBA.
[[nodiscard]] vg::Result<RgbaImage> decode_image_file(const std::string& path);

// How many pixels differ by more than `tolerance` in any channel.
[[nodiscard]] size_t count_differing_pixels(const RgbaImage& a, const RgbaImage& b, int tolerance);

}  // namespace engine::render
