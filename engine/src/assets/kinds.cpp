/*
 * Turns the bytes of a file into Font and Image assets. Fonts are recognised by their first four
 * bytes and kept whole, while images are decoded by the platform layer and keep their encoded
 * bytes as well.
 */
#include "engine/assets/kinds.hpp"

#include <fmt/format.h>

#include <cstring>

#include "platform/os_assets.hpp"

namespace engine {

vg::Result<Font> AssetLoader<Font>::load(std::vector<uint8_t> bytes, const std::string& path) {
    // TrueType, OpenType (CFF) and collections; anything else is not a font file.
    static constexpr const char* MAGICS[] = {"\x00\x01\x00\x00", "OTTO", "true", "ttcf", "typ1"};
    bool is_font = false;
    // The length check also keeps memcmp inside the buffer.
    if (bytes.size() >= 12)
        for (const char* m : MAGICS)
            if (std::memcmp(bytes.data(), m, 4) == 0) is_font = true;
    if (!is_font) return vg::error(fmt::format("{} is not a font file", path));
    return Font{std::make_shared<const std::vector<uint8_t>>(std::move(bytes))};
}

vg::Result<Image> decode_image(const std::vector<uint8_t>& bytes, const std::string& path) {
    return platform::decode_image_rgba(bytes, path);
}

vg::Result<Image> AssetLoader<Image>::load(std::vector<uint8_t> bytes, const std::string& path) {
    auto img = decode_image(bytes, path);
    if (!img) return img;
    // Moved only after decoding, which still reads the bytes.
    img->encoded = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    return img;
}

}  // namespace engine
