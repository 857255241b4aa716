// Fonts through SDL_ttf. Widths are measured once at a large size and scaled: with
// hinting off, advances scale linearly, so this gives fractional widths that agree
// with browsers to well under a pixel.
#include "engine/render/font_face.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <fstream>
#include <iterator>

namespace engine::render {
namespace {

constexpr int MEASURE_PX = 256;

_TTF_Font* open_at(const std::vector<uint8_t>& bytes, int px) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) return nullptr;
    TTF_Font* f = TTF_OpenFontRW(rw, 1, px);
    if (f != nullptr) {
        TTF_SetFontHinting(f, TTF_HINTING_NONE);
        TTF_SetFontKerning(f, 1);
    }
    return f;
}

}  // namespace

vg::Result<std::shared_ptr<FontFace>> FontFace::from_bytes(std::vector<uint8_t> bytes) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0)
        return vg::error(std::string("TTF_Init: ") + TTF_GetError());
    std::shared_ptr<FontFace> face(new FontFace());
    face->bytes_ = std::move(bytes);
    face->measuring_ = open_at(face->bytes_, MEASURE_PX);
    if (face->measuring_ == nullptr) return vg::error(std::string("font: ") + TTF_GetError());
    return face;
}

vg::Result<std::shared_ptr<FontFace>> FontFace::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return vg::error("cannot open " + path);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    return from_bytes(std::move(bytes));
}

FontFace::~FontFace() {
    if (TTF_WasInit() == 0) return;
    for (auto& [px, f] : sizes_) TTF_CloseFont(f);
    if (measuring_ != nullptr) TTF_CloseFont(measuring_);
}

float FontFace::word_width(std::string_view word) const {
    scratch_.assign(word);
    auto it = widths_.find(scratch_);
    if (it == widths_.end()) {
        int w = 0, h = 0;
        if (TTF_SizeUTF8(measuring_, scratch_.c_str(), &w, &h) != 0) w = 0;
        if (widths_.size() > 100000) widths_.clear();
        it = widths_.emplace(scratch_, static_cast<float>(w)).first;
    }
    return it->second;
}

// Words are shaped one by one and spaces add their advance, as browsers do: nothing
// kerns across a space, and the same words recur in many strings.
float FontFace::measure(std::string_view text, float px) const {
    if (text.empty()) return 0.0f;
    float total = 0.0f;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t space = text.find(' ', start);
        const size_t end = space == std::string_view::npos ? text.size() : space;
        if (end > start) total += word_width(text.substr(start, end - start));
        if (space == std::string_view::npos) break;
        total += word_width(" ");
        start = space + 1;
    }
    return total * px / static_cast<float>(MEASURE_PX);
}

FontMetrics FontFace::metrics(float px) const {
    const float k = px / static_cast<float>(MEASURE_PX);
    return {static_cast<float>(TTF_FontAscent(measuring_)) * k,
            static_cast<float>(-TTF_FontDescent(measuring_)) * k};
}

float FontFace::advance(char32_t cp, float px) const {
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    if (TTF_GlyphMetrics32(measuring_, static_cast<Uint32>(cp), &minx, &maxx, &miny, &maxy, &adv) !=
        0) {
        return 0.0f;
    }
    return static_cast<float>(adv) * px / static_cast<float>(MEASURE_PX);
}

GlyphExtent FontFace::extent(char32_t cp, float px) const {
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    if (TTF_GlyphMetrics32(measuring_, static_cast<Uint32>(cp), &minx, &maxx, &miny, &maxy, &adv) !=
        0) {
        return {};
    }
    const float k = px / static_cast<float>(MEASURE_PX);
    return {static_cast<float>(minx) * k, static_cast<float>(maxx) * k,
            static_cast<float>(miny) * k, static_cast<float>(maxy) * k,
            static_cast<float>(adv) * k};
}

float FontFace::kerning(char32_t left, char32_t right, float px) const {
    const int k = TTF_GetFontKerningSizeGlyphs32(measuring_, static_cast<Uint32>(left),
                                                 static_cast<Uint32>(right));
    return static_cast<float>(k) * px / static_cast<float>(MEASURE_PX);
}

_TTF_Font* FontFace::sized(int px) {
    px = std::max(px, 1);
    auto it = sizes_.find(px);
    if (it != sizes_.end()) return it->second;
    TTF_Font* f = open_at(bytes_, px);
    sizes_.emplace(px, f);
    return f;
}

}  // namespace engine::render
