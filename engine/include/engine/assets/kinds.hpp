// The file-backed asset kinds: fonts (the file's bytes, opened at any size by the text
// code) and images (decoded to RGBA).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vg_base/result.hpp"

namespace engine {

struct Font {
    // Shared so that a font opened from this memory can outlive a copy of the asset.
    std::shared_ptr<const std::vector<uint8_t>> bytes;
};

// 8-bit RGBA, not premultiplied, rows top to bottom, stride width × 4.
struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
    // The file's bytes for an image loaded from a file. With them the UI drops `rgba`
    // once the pixels are in a texture, and decodes again should it need them.
    std::shared_ptr<const std::vector<uint8_t>> encoded;
};

// Decodes an image file's bytes to RGBA (no `encoded` kept); `path` names it in errors.
[[nodiscard]] vg::Result<Image> decode_image(const std::vector<uint8_t>& bytes,
                                             const std::string& path);

// How a kind is made from a file's bytes (runs on the asset worker thread).
template <typename T>
struct AssetLoader;

template <>
struct AssetLoader<Font> {
    static vg::Result<Font> load(std::vector<uint8_t> bytes, const std::string& path);
};

template <>
struct AssetLoader<Image> {
    static vg::Result<Image> load(std::vector<uint8_t> bytes, const std::string& path);
};

}  // namespace engine
