// Fonts through SDL_ttf. Widths are measured once at a large size and scaled: with
// hinting off, advances scale linearly, so this gives fractional widths that agree
// with browsers to well under a pixel.
#include "engine/render/font_face.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "vg_base/utf8.hpp"

namespace engine::render {
namespace {

// SDL_ttf gives widths in whole pixels of the size it measures at: at this size that is
// a 4096th of an em, far below what a browser's 1/64 px layout unit can tell apart.
constexpr int MEASURE_PX = 4096;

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

// Where a word's glyphs go, from the same shaping that measured it (kerning, joined
// letters and all). SDL_ttf gives widths only, so each glyph's pen comes from the width
// of the prefix that ends with it: that width reaches the glyph's right edge (its advance,
// or its ink where that overhangs) and holds the kerning with the glyph before it, not
// with the one after. Widths start at the leftmost ink when it lies left of the first
// pen, so the positions are from the word box's left edge, as the width is.
const std::vector<float>* FontFace::word_pens(std::string_view word) const {
    scratch_.assign(word);
    if (auto it = pens_.find(scratch_); it != pens_.end()) return &it->second;
    std::string key = scratch_;
    const auto cps = vg::decode_utf8(word);
    if (!cps) return nullptr;
    const float width = word_width(word);
    std::vector<float> pens;
    pens.reserve(cps->size() + 1);
    std::string prefix;
    size_t end = 0;
    for (char32_t cp : *cps) {
        do {
            ++end;
        } while (end < word.size() && (static_cast<unsigned char>(word[end]) & 0xC0) == 0x80);
        int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
        if (TTF_GlyphMetrics32(measuring_, static_cast<Uint32>(cp), &minx, &maxx, &miny, &maxy,
                               &adv) != 0) {
            minx = maxx = adv = 0;
        }
        float reach = width;
        if (end < word.size()) {
            prefix.assign(word.substr(0, end));
            int w = 0, h = 0;
            if (TTF_SizeUTF8(measuring_, prefix.c_str(), &w, &h) != 0) w = 0;
            reach = static_cast<float>(w);
        }
        // In order and inside the word's box, whatever the font does.
        float pen = std::min(reach - static_cast<float>(std::max(adv, maxx)),
                             width - static_cast<float>(maxx));
        pen = std::max(
            {pen, pens.empty() ? 0.0f : pens.back(), static_cast<float>(-std::min(0, minx))});
        pens.push_back(pen);
    }
    pens.push_back(width);
    if (pens_.size() > 100000) pens_.clear();
    return &pens_.emplace(key, std::move(pens)).first->second;
}

// Words and spaces follow one another as measure() adds them up.
std::vector<float> FontFace::pen_positions(std::string_view text, float px) const {
    std::vector<float> out;
    const auto at = [px](float pen) { return pen * px / static_cast<float>(MEASURE_PX); };
    float pen = 0.0f;  // at the measuring size
    size_t start = 0;
    while (start <= text.size()) {
        const size_t space = text.find(' ', start);
        const size_t end = space == std::string_view::npos ? text.size() : space;
        if (end > start) {
            const std::vector<float>* word = word_pens(text.substr(start, end - start));
            if (word == nullptr) return {};
            for (size_t i = 0; i + 1 < word->size(); ++i) out.push_back(at(pen + (*word)[i]));
            pen += word->back();
        }
        if (space == std::string_view::npos) break;
        out.push_back(at(pen));
        pen += word_width(" ");
        start = space + 1;
    }
    out.push_back(at(pen));
    return out;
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

_TTF_Font* FontFace::sized(int px) {
    px = std::max(px, 1);
    auto it = sizes_.find(px);
    if (it != sizes_.end()) return it->second;
    TTF_Font* f = open_at(bytes_, px);
    sizes_.emplace(px, f);
    return f;
}

}  // namespace engine::render
