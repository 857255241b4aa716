// A TrueType/OpenType font file, measured and drawn without hinting at any pixel size
// (SDL_ttf underneath; sizes are opened on demand).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vg_base/result.hpp"

struct _TTF_Font;

namespace engine::render {

struct FontMetrics {
    float ascent = 0.0f;   // above the baseline, px
    float descent = 0.0f;  // below the baseline, px (positive)
};

// One glyph's ink from its pen position (x right, y up from the baseline), and its
// advance, px.
struct GlyphExtent {
    float min_x = 0, max_x = 0, min_y = 0, max_y = 0, advance = 0;
};

class FontFace {
public:
    [[nodiscard]] static vg::Result<std::shared_ptr<FontFace>> from_bytes(
        std::vector<uint8_t> bytes);
    [[nodiscard]] static vg::Result<std::shared_ptr<FontFace>> load(const std::string& path);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Width of one line of UTF-8 text at a pixel size, with sub-pixel precision.
    [[nodiscard]] float measure(std::string_view text, float px) const;
    [[nodiscard]] FontMetrics metrics(float px) const;
    // Where each code point of one line of UTF-8 starts, from the line's start, in px,
    // with measure()'s width last; empty for invalid UTF-8. Drawing puts glyphs here, so
    // a drawn line is as wide as the line that was laid out.
    [[nodiscard]] std::vector<float> pen_positions(std::string_view text, float px) const;
    // Pen advance of one code point at a pixel size, unkerned.
    [[nodiscard]] float advance(char32_t cp, float px) const;
    // One glyph's ink and advance at a pixel size.
    [[nodiscard]] GlyphExtent extent(char32_t cp, float px) const;
    // The font opened at a whole pixel size, for drawing.
    [[nodiscard]] _TTF_Font* sized(int px);

private:
    FontFace() = default;
    [[nodiscard]] float word_width(std::string_view word) const;
    [[nodiscard]] const std::vector<float>* word_pens(std::string_view word) const;
    std::vector<uint8_t> bytes_;
    _TTF_Font* measuring_ = nullptr;
    std::map<int, _TTF_Font*> sizes_;
    mutable std::string scratch_;
    // Widths at the measuring size by text: layout asks for the same strings again and
    // again, and shaping is the expensive part.
    mutable std::unordered_map<std::string, float> widths_;
    // Pen positions at the measuring size by word, for drawing.
    mutable std::unordered_map<std::string, std::vector<float>> pens_;
};

}  // namespace engine::render
