// Draw list to SDL_RenderGeometry. Untextured shapes share batches; a batch ends when
// the clip or the texture changes. Glyphs live in atlas pages rendered white, so text
// of any colour uses the same pixels.
#include "engine/render/sdl_backend.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "engine/assets/kinds.hpp"
#include "engine/render/font_face.hpp"
#include "engine/render/tessellate.hpp"
#include "mesh_raster.hpp"
#include "rect_slices.hpp"
#include "vg_base/utf8.hpp"

namespace engine::render {

static_assert(sizeof(Vertex) == sizeof(SDL_Vertex), "Vertex must match SDL_Vertex");
static_assert(offsetof(Vertex, r) == offsetof(SDL_Vertex, color), "Vertex colour offset");
static_assert(offsetof(Vertex, u) == offsetof(SDL_Vertex, tex_coord), "Vertex uv offset");

namespace {

// Glyph pages: the first small (the picker's texts fit in it), later ones larger.
constexpr int FIRST_ATLAS_SIZE = 512;
constexpr int ATLAS_SIZE = 1024;

std::atomic<bool>& triangles_only() {
    static std::atomic<bool> on{[] {
        const char* v = std::getenv("VG_DRAW_TRIANGLES");
        return v != nullptr && std::strcmp(v, "1") == 0;
    }()};
    return on;
}

std::atomic<bool>& meshes_through_sdl() {
    static std::atomic<bool> on{false};
    return on;
}

// The whole pixels a clip keeps, as the renderer's clip rectangle is set from it.
SDL_Rect clip_pixels(const ClipRect& clip) {
    const int x0 = static_cast<int>(std::floor(std::max(clip.x0, -1e6f)));
    const int y0 = static_cast<int>(std::floor(std::max(clip.y0, -1e6f)));
    const int x1 = static_cast<int>(std::ceil(std::min(clip.x1, 1e6f)));
    const int y1 = static_cast<int>(std::ceil(std::min(clip.y1, 1e6f)));
    return SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

struct GlyphKey {
    const FontFace* face;
    int px;
    char32_t cp;
    bool operator==(const GlyphKey&) const = default;
};
struct GlyphKeyHash {
    size_t operator()(const GlyphKey& k) const {
        return std::hash<const void*>()(k.face) ^ (static_cast<size_t>(k.px) << 40) ^
               (static_cast<size_t>(k.cp) * 0x9E3779B97F4A7C15ull);
    }
};
struct Glyph {
    int page = -1;  // -1: nothing to draw (space, missing glyph)
    int x = 0, y = 0, w = 0, h = 0;
    float left = 0;  // bitmap's left edge from the pen, physical px
    float top = 0;   // bitmap's top edge above the baseline, physical px
};
struct Page {
    SDL_Texture* texture = nullptr;
    int size = 0;
    int shelf_x = 0, shelf_y = 0, shelf_h = 0;
};
struct ImageTexture {
    uint64_t version = 0;
    SDL_Texture* texture = nullptr;
    int halvings = 0;  // the texture is the image halved this many times
};

// How many times an image can be halved and still cover `need_w` x `need_h` device
// pixels: a 910-pixel poster drawn 300 wide needs a texture of a quarter its pixels.
int halvings_for(int width, int height, float need_w, float need_h) {
    constexpr int MOST = 3;
    int k = 0;
    while (k < MOST && (width >> (k + 1)) > 0 && (height >> (k + 1)) > 0 &&
           static_cast<float>(width >> (k + 1)) >= need_w &&
           static_cast<float>(height >> (k + 1)) >= need_h)
        ++k;
    return k;
}

// Halves straight-alpha RGBA pixels `times` times, each output pixel the alpha-weighted
// mean of its 2 x 2 block (an odd last row or column is left out).
std::vector<uint8_t> halve_rgba(const std::vector<uint8_t>& src, int& width, int& height,
                                int times) {
    std::vector<uint8_t> cur;
    for (int step = 0; step < times; ++step) {
        const std::vector<uint8_t>& in = step == 0 ? src : cur;
        const int w = width / 2, h = height / 2;
        std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
        const auto at = [&](int x, int y) { return &in[(static_cast<size_t>(y) * width + x) * 4]; };
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint8_t* q[4] = {at(2 * x, 2 * y), at(2 * x + 1, 2 * y), at(2 * x, 2 * y + 1),
                                       at(2 * x + 1, 2 * y + 1)};
                unsigned a = 0, c[3] = {0, 0, 0};
                for (const uint8_t* px : q) {
                    a += px[3];
                    for (int i = 0; i < 3; ++i) c[i] += px[i] * px[3];
                }
                uint8_t* o = &out[(static_cast<size_t>(y) * w + x) * 4];
                for (int i = 0; i < 3; ++i)
                    o[i] = a == 0 ? 0 : static_cast<uint8_t>((c[i] + a / 2) / a);
                o[3] = static_cast<uint8_t>((a + 2) / 4);
            }
        }
        cur = std::move(out);
        width = w;
        height = h;
    }
    return cur;
}

}  // namespace

struct SdlBackend::Impl {
    SDL_Renderer* renderer;
    Triangles batch;
    SDL_Texture* batch_texture = nullptr;
    ClipRect batch_clip;
    bool clip_set = false;
    ClipRect current_clip;
    std::unordered_map<GlyphKey, Glyph, GlyphKeyHash> glyphs;
    std::vector<Page> pages;
    std::unordered_map<uint64_t, ImageTexture> images;
    size_t glyphs_rendered = 0;
    uint64_t vertices_drawn = 0;
    Triangles scratch;
    SDL_Texture* kept = nullptr;  // the whole frame, kept between frames
    int kept_w = 0, kept_h = 0;
    bool kept_failed = false;
    std::vector<FillRect> interior;
    std::vector<SDL_Rect> rects;
    uint64_t commands_drawn = 0;
    DrawList part;           // the commands reaching into one damaged rectangle
    bool truncates = false;  // the renderer cuts vertex coordinates down to whole pixels
    std::unique_ptr<RectSlices> slices;
    // Where each command waiting in the batch draws, so that a rectangle clear of all
    // of them can be drawn at once without cutting the batch (glyphs of many texts
    // then go out in one call though boxes lie between them).
    std::vector<ClipRect> batch_boxes;
    uint64_t flushes = 0;
    // Meshes in a row with one clip, waiting to be filled on the CPU together (software
    // renderer only), and the streaming texture they are filled in.
    Triangles mesh_run;
    ClipRect mesh_clip;
    bool mesh_pending = false;
    SDL_Texture* canvas = nullptr;
    int canvas_w = 0, canvas_h = 0;

    void target_size(int& w, int& h) const {
        w = h = 0;
        if (SDL_Texture* t = SDL_GetRenderTarget(renderer))
            SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
        else
            SDL_GetRendererOutputSize(renderer, &w, &h);
    }

    // The waiting meshes: the pixels under them are read back, the triangles blended
    // over them here and the block copied back unblended.
    void end_mesh_run() {
        mesh_pending = false;
        if (mesh_run.indices.empty()) {
            mesh_run.clear();
            return;
        }
        int tw = 0, th = 0;
        target_size(tw, th);
        int x0 = tw, y0 = th, x1 = 0, y1 = 0;
        for (const Vertex& v : mesh_run.vertices) {
            const int x = static_cast<int>(std::clamp(v.x, -1e8f, 1e8f));
            const int y = static_cast<int>(std::clamp(v.y, -1e8f, 1e8f));
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
        // A pixel more each way: a pair of triangles SDL fills as a rectangle can reach
        // one past the vertices (its corner and its size are cut to whole pixels apart).
        x0 -= 1, y0 -= 1, x1 += 1, y1 += 1;
        const SDL_Rect c = clip_pixels(mesh_clip);
        x0 = std::max({x0, 0, c.x}), y0 = std::max({y0, 0, c.y});
        x1 = std::min({x1, tw, c.x + c.w}), y1 = std::min({y1, th, c.y + c.h});
        if (x1 <= x0 || y1 <= y0) {
            mesh_run.clear();
            return;
        }
        const SDL_Rect area{x0, y0, x1 - x0, y1 - y0};
        if (canvas != nullptr && (canvas_w != tw || canvas_h != th)) {
            SDL_DestroyTexture(canvas);
            canvas = nullptr;
        }
        if (canvas == nullptr) {
            canvas = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, tw, th);
            canvas_w = tw, canvas_h = th;
            if (canvas != nullptr) SDL_SetTextureBlendMode(canvas, SDL_BLENDMODE_NONE);
        }
        void* pixels = nullptr;
        int pitch = 0;
        bool filled = false;
        if (canvas != nullptr && SDL_LockTexture(canvas, &area, &pixels, &pitch) == 0) {
            if (SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) ==
                0) {
                PixelBlock block{static_cast<uint32_t*>(pixels), pitch, x0, y0, x1, y1};
                raster_triangles(mesh_run.vertices.data(), mesh_run.indices.data(),
                                 mesh_run.indices.size(), block);
                filled = true;
            }
            SDL_UnlockTexture(canvas);
        }
        vertices_drawn += mesh_run.vertices.size();
        if (filled) {
            apply_clip(mesh_clip);
            SDL_RenderCopy(renderer, canvas, &area, &area);
        } else {
            // No texture to fill: the renderer draws the triangles itself.
            apply_clip(mesh_clip);
            SDL_RenderGeometry(renderer, nullptr,
                               reinterpret_cast<const SDL_Vertex*>(mesh_run.vertices.data()),
                               static_cast<int>(mesh_run.vertices.size()), mesh_run.indices.data(),
                               static_cast<int>(mesh_run.indices.size()));
        }
        mesh_run.clear();
    }

    [[nodiscard]] bool batch_overlaps(const ClipRect& box) const {
        for (const ClipRect& b : batch_boxes)
            if (b.x0 < box.x1 && box.x0 < b.x1 && b.y0 < box.y1 && box.y0 < b.y1) return true;
        return false;
    }
    // Notes where the vertices a command added from `from` on lie.
    void note_batch_box(size_t from, const ClipRect& clip) {
        if (batch.vertices.size() <= from) return;
        ClipRect box{1e30f, 1e30f, -1e30f, -1e30f};
        for (size_t i = from; i < batch.vertices.size(); ++i) {
            const Vertex& v = batch.vertices[i];
            box = {std::min(box.x0, v.x), std::min(box.y0, v.y), std::max(box.x1, v.x),
                   std::max(box.y1, v.y)};
        }
        // A pixel either side: SDL truncates positions and covers whole pixels.
        box = ClipRect{box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1}.intersect(clip);
        if (!box.is_empty()) batch_boxes.push_back(box);
    }

    // A rectangle's edge on the pixel grid, rounded as the triangles it meets are, so the
    // two overlap as planned instead of leaving a pixel-wide hole between them.
    [[nodiscard]] int pixel(float v) const {
        return static_cast<int>(truncates ? std::floor(v) : std::lround(v));
    }

    void apply_clip(const ClipRect& clip) {
        if (!clip_set || !(current_clip == clip)) {
            if (clip.is_unbounded()) {
                SDL_RenderSetClipRect(renderer, nullptr);
            } else {
                const SDL_Rect r = clip_pixels(clip);
                SDL_RenderSetClipRect(renderer, &r);
            }
            current_clip = clip;
            clip_set = true;
        }
    }

    void flush() {
        if (batch.indices.empty()) {
            batch.clear();
            return;
        }
        apply_clip(batch_clip);
        ++flushes;
        batch_boxes.clear();
        vertices_drawn += batch.vertices.size();
        SDL_RenderGeometry(renderer, batch_texture,
                           reinterpret_cast<const SDL_Vertex*>(batch.vertices.data()),
                           static_cast<int>(batch.vertices.size()), batch.indices.data(),
                           static_cast<int>(batch.indices.size()));
        batch.clear();
    }

    // Makes the batch accept shapes with this texture and clip.
    Triangles& target(SDL_Texture* texture, const ClipRect& clip) {
        if (texture != batch_texture || !(clip == batch_clip)) {
            flush();
            batch_texture = texture;
            batch_clip = clip;
        }
        return batch;
    }

    const Glyph& glyph(FontFace& face, int px, char32_t cp) {
        const GlyphKey key{&face, px, cp};
        if (auto it = glyphs.find(key); it != glyphs.end()) return it->second;
        Glyph g;
        TTF_Font* font = face.sized(px);
        if (font != nullptr && cp != U' ' && cp != U'\u00a0' && TTF_GlyphIsProvided32(font, cp)) {
            int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
            TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &adv);
            SDL_Surface* s = TTF_RenderGlyph32_Blended(font, cp, SDL_Color{255, 255, 255, 255});
            if (s != nullptr) {
                SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
                SDL_FreeSurface(s);
                if (argb != nullptr && place(argb->w, argb->h, g)) {
                    const SDL_Rect r{g.x, g.y, argb->w, argb->h};
                    SDL_UpdateTexture(pages[g.page].texture, &r, argb->pixels, argb->pitch);
                    g.w = argb->w;
                    g.h = argb->h;
                    g.left = static_cast<float>(std::min(0, minx));
                    g.top = static_cast<float>(TTF_FontAscent(font));
                    ++glyphs_rendered;
                }
                if (argb != nullptr) SDL_FreeSurface(argb);
            }
        }
        return glyphs.emplace(key, g).first->second;
    }

    bool place(int w, int h, Glyph& g) {
        if (w > ATLAS_SIZE || h > ATLAS_SIZE) return false;
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!pages.empty()) {
                Page& p = pages.back();
                if (p.shelf_x + w > p.size) {
                    p.shelf_x = 0;
                    p.shelf_y += p.shelf_h + 1;
                    p.shelf_h = 0;
                }
                if (p.shelf_x + w <= p.size && p.shelf_y + h <= p.size) {
                    g.page = static_cast<int>(pages.size() - 1);
                    g.x = p.shelf_x;
                    g.y = p.shelf_y;
                    p.shelf_x += w + 1;
                    p.shelf_h = std::max(p.shelf_h, h);
                    return true;
                }
            }
            Page np;
            np.size = pages.empty() && w <= FIRST_ATLAS_SIZE && h <= FIRST_ATLAS_SIZE
                          ? FIRST_ATLAS_SIZE
                          : ATLAS_SIZE;
            np.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STATIC, np.size, np.size);
            if (np.texture == nullptr) return false;
            SDL_SetTextureBlendMode(np.texture, SDL_BLENDMODE_BLEND);
            std::vector<uint32_t> zero(static_cast<size_t>(np.size) * np.size, 0);
            SDL_UpdateTexture(np.texture, nullptr, zero.data(), np.size * 4);
            pages.push_back(np);
        }
        return false;
    }

    // The image's texture, at the smallest halving that still covers `need_w` x `need_h`
    // device pixels; a texture made for a smaller drawing is made again, larger.
    SDL_Texture* image_texture(const ImagePixels& img, float need_w, float need_h) {
        if (img.width <= 0 || img.height <= 0) return nullptr;
        const int halvings = halvings_for(img.width, img.height, need_w, need_h);
        if (auto it = images.find(img.id); it != images.end() && it->second.texture != nullptr &&
                                           it->second.version == img.version &&
                                           it->second.halvings <= halvings)
            return it->second.texture;
        const size_t size = static_cast<size_t>(img.width) * img.height * 4;
        const std::vector<uint8_t>* pixels =
            img.rgba && !img.rgba->empty() ? img.rgba.get() : nullptr;
        // The asset gave its pixels up after an earlier upload: decode them again.
        std::vector<uint8_t> decoded;
        if (pixels == nullptr && img.encoded) {
            auto again = decode_image(*img.encoded, "image");
            if (again && static_cast<int>(again->width) == img.width &&
                static_cast<int>(again->height) == img.height) {
                decoded = std::move(again->rgba);
                pixels = &decoded;
            }
        }
        if (pixels == nullptr || pixels->size() < size) return nullptr;
        int w = img.width, h = img.height;
        std::vector<uint8_t> halved;
        if (halvings > 0) {
            halved = halve_rgba(*pixels, w, h, halvings);
            pixels = &halved;
        }
        ImageTexture& t = images[img.id];
        if (t.texture != nullptr) SDL_DestroyTexture(t.texture);
        t.texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
        t.version = img.version;
        t.halvings = halvings;
        if (t.texture != nullptr) {
            SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
            SDL_UpdateTexture(t.texture, nullptr, pixels->data(), w * 4);
        }
        return t.texture;
    }

    void draw_text(const TextCmd& cmd, const Affine2& t, const ClipRect& clip) {
        if (!cmd.face || !cmd.color.is_visible()) return;
        const float scale = std::max(t.scale(), 1e-6f);
        const int px = std::max(1, static_cast<int>(std::lround(cmd.size * scale)));
        const float inv = 1.0f / scale;
        // Upright glyphs go on whole pixels, at their bitmaps' own size. SDL's software
        // renderer copies an upright quad as a rectangle, cutting its position and size to
        // whole pixels: a quad a hair narrower than its bitmap (float corners at fractional
        // positions) loses a column, and a thin letter can lose its stem.
        const bool upright = t.b == 0 && t.c == 0 && t.a > 0 && t.d > 0;
        const auto whole = [](float v) { return std::floor(v + 1.0f / 64); };
        for (const TextCmd::Line& line : cmd.lines) {
            const auto cps = vg::decode_utf8(line.text);
            if (!cps) continue;
            // Where the line was measured for layout, so it stays inside its box.
            const std::vector<float> pens = cmd.face->pen_positions(line.text, cmd.size);
            if (pens.size() != cps->size() + 1) continue;
            const float baseline = whole(t.d * line.baseline + t.ty);
            for (size_t i = 0; i < cps->size(); ++i) {
                const Glyph& g = glyph(*cmd.face, px, (*cps)[i]);
                if (g.page < 0) continue;
                Triangles& out = target(pages[g.page].texture, clip);
                const float k = 1.0f / static_cast<float>(pages[g.page].size);
                const float u0 = g.x * k, v0 = g.y * k, u1 = (g.x + g.w) * k, v1 = (g.y + g.h) * k;
                const float pen = line.x + pens[i];
                if (upright) {
                    const float w = static_cast<float>(std::lround(g.w * inv * t.a));
                    const float h = static_cast<float>(std::lround(g.h * inv * t.d));
                    tessellate_quad(whole(t.a * pen + t.tx) + std::round(g.left * inv * t.a),
                                    baseline - std::round(g.top * inv * t.d), w, h, u0, v0, u1, v1,
                                    cmd.color, Affine2{}, out);
                } else {
                    tessellate_quad(pen + g.left * inv, line.baseline - g.top * inv, g.w * inv,
                                    g.h * inv, u0, v0, u1, v1, cmd.color, t, out);
                }
            }
        }
    }

    void release() {
        if (kept != nullptr) SDL_DestroyTexture(kept);
        kept = nullptr;
        if (canvas != nullptr) SDL_DestroyTexture(canvas);
        canvas = nullptr;
        kept_failed = false;
        for (Page& p : pages) SDL_DestroyTexture(p.texture);
        pages.clear();
        glyphs.clear();
        for (auto& [id, t] : images) {
            if (t.texture != nullptr) SDL_DestroyTexture(t.texture);
        }
        images.clear();
        if (slices) slices->reset();
    }
};

SdlBackend::SdlBackend(SDL_Renderer* renderer) : impl_(std::make_unique<Impl>()) {
    impl_->renderer = renderer;
    // SDL's software renderer truncates SDL_RenderGeometry's vertex positions to whole
    // pixels; the others rasterise them as given.
    SDL_RendererInfo info;
    impl_->truncates =
        SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    impl_->slices = std::make_unique<RectSlices>(renderer);
}

void SdlBackend::draw_rectangles_as_triangles(bool on) {
    triangles_only() = on;
}

void SdlBackend::draw_meshes_through_sdl(bool on) {
    meshes_through_sdl() = on;
}

SdlBackend::~SdlBackend() {
    impl_->release();
}

void SdlBackend::reset() {
    impl_->release();
}

bool SdlBackend::has_image(uint64_t id, uint64_t version) const {
    const auto it = impl_->images.find(id);
    return it != impl_->images.end() && it->second.texture != nullptr &&
           it->second.version == version;
}

uint64_t SdlBackend::vertices_drawn() const {
    return impl_->vertices_drawn;
}

size_t SdlBackend::glyphs_rendered() const {
    return impl_->glyphs_rendered;
}

void SdlBackend::draw(const DrawList& list) {
    Impl& m = *impl_;
    SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_BLEND);
    m.clip_set = false;
    for (const DrawCommand& c : list.commands) {
        if (c.clip.is_empty()) continue;
        const auto* me = std::get_if<MeshCmd>(&c.shape);
        if (m.mesh_pending && (me == nullptr || !(c.clip == m.mesh_clip))) m.end_mesh_run();
        const size_t batch_from = m.batch.vertices.size();
        const uint64_t flushes = m.flushes;
        if (const auto* r = std::get_if<RectCmd>(&c.shape)) {
            if (!triangles_only()) {
                const Vec2 p0 = c.transform.apply({r->x, r->y});
                const Vec2 p1 = c.transform.apply({r->x + r->w, r->y + r->h});
                const ClipRect box = ClipRect{std::min(p0.x, p1.x) - 3, std::min(p0.y, p1.y) - 3,
                                              std::max(p0.x, p1.x) + 3, std::max(p0.y, p1.y) + 3}
                                         .intersect(c.clip);
                if (c.transform.b != 0 || c.transform.c != 0 || m.batch_overlaps(box)) m.flush();
                m.apply_clip(c.clip);
                const uint64_t before = m.slices->vertices();
                const bool drawn = m.slices->draw(*r, c.transform);
                m.vertices_drawn += m.slices->vertices() - before;
                if (drawn) continue;
            }
            m.scratch.clear();
            m.interior.clear();
            tessellate_rect(*r, c.transform, m.scratch, &m.interior);
            if (!m.interior.empty()) {
                // The inside first, as rectangles, then the edges and corners on top.
                m.flush();
                m.apply_clip(c.clip);
                m.rects.clear();
                for (const FillRect& f : m.interior) {
                    const int x0 = m.pixel(f.x0), y0 = m.pixel(f.y0);
                    const int x1 = m.pixel(f.x1), y1 = m.pixel(f.y1);
                    if (x1 > x0 && y1 > y0) m.rects.push_back({x0, y0, x1 - x0, y1 - y0});
                }
                const Color fc = r->fill;
                SDL_SetRenderDrawColor(m.renderer, static_cast<Uint8>(std::lround(fc.r * 255)),
                                       static_cast<Uint8>(std::lround(fc.g * 255)),
                                       static_cast<Uint8>(std::lround(fc.b * 255)), 255);
                SDL_RenderFillRects(m.renderer, m.rects.data(), static_cast<int>(m.rects.size()));
                m.vertices_drawn += 4 * m.rects.size();
            }
            Triangles& out = m.target(nullptr, c.clip);
            const int base = static_cast<int>(out.vertices.size());
            out.vertices.insert(out.vertices.end(), m.scratch.vertices.begin(),
                                m.scratch.vertices.end());
            for (int i : m.scratch.indices) out.indices.push_back(base + i);
        } else if (const auto* o = std::get_if<OutlineCmd>(&c.shape)) {
            tessellate_outline(*o, c.transform, m.target(nullptr, c.clip));
        } else if (const auto* s = std::get_if<ShadowCmd>(&c.shape)) {
            tessellate_shadow(*s, c.transform, m.target(nullptr, c.clip));
        } else if (me != nullptr) {
            if (m.truncates && !meshes_through_sdl()) {
                if (!m.mesh_pending) {
                    m.flush();  // what came before lies under the meshes
                    m.mesh_pending = true;
                    m.mesh_clip = c.clip;
                }
                tessellate_mesh(*me, c.transform, m.mesh_run);
                continue;
            }
            tessellate_mesh(*me, c.transform, m.target(nullptr, c.clip));
        } else if (const auto* im = std::get_if<ImageCmd>(&c.shape)) {
            const float scale = c.transform.scale();
            if (SDL_Texture* tex =
                    m.image_texture(im->image, std::abs(im->w) * scale, std::abs(im->h) * scale)) {
                tessellate_quad(im->x, im->y, im->w, im->h, 0, 0, 1, 1, im->tint, c.transform,
                                m.target(tex, c.clip));
            }
        } else if (const auto* t = std::get_if<TextCmd>(&c.shape)) {
            m.draw_text(*t, c.transform, c.clip);
        }
        m.note_batch_box(flushes == m.flushes ? batch_from : 0, c.clip);
    }
    if (m.mesh_pending) m.end_mesh_run();
    m.flush();
    SDL_RenderSetClipRect(m.renderer, nullptr);
}

uint64_t SdlBackend::commands_drawn() const {
    return impl_->commands_drawn;
}

bool SdlBackend::draw_kept(const DrawList& list, int width, int height, Color clear,
                           const std::vector<PixelRect>* only,
                           const std::vector<ClipRect>* bounds) {
    Impl& m = *impl_;
    if (m.kept != nullptr && (m.kept_w != width || m.kept_h != height)) {
        SDL_DestroyTexture(m.kept);
        m.kept = nullptr;
        m.kept_failed = false;
    }
    bool fresh = false;
    if (m.kept == nullptr && !m.kept_failed && width > 0 && height > 0) {
        m.kept = SDL_CreateTexture(m.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   width, height);
        m.kept_failed = m.kept == nullptr;
        m.kept_w = width;
        m.kept_h = height;
        fresh = true;
    }
    const bool kept = m.kept != nullptr && SDL_SetRenderTarget(m.renderer, m.kept) == 0;
    auto byte = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    SDL_SetRenderDrawColor(m.renderer, byte(clear.r), byte(clear.g), byte(clear.b), byte(clear.a));
    const bool partial = kept && !fresh && only != nullptr && bounds != nullptr &&
                         bounds->size() == list.commands.size();
    if (partial) {
        for (const PixelRect& r : *only) {
            if (r.is_empty()) continue;
            const SDL_Rect area{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
            SDL_RenderSetClipRect(m.renderer, nullptr);
            SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_NONE);
            SDL_RenderFillRect(m.renderer, &area);
            const ClipRect cut{static_cast<float>(r.x0), static_cast<float>(r.y0),
                               static_cast<float>(r.x1), static_cast<float>(r.y1)};
            size_t n = 0;
            for (size_t i = 0; i < list.commands.size(); ++i) {
                if (!r.overlaps((*bounds)[i])) continue;
                if (n < m.part.commands.size())
                    m.part.commands[n] = list.commands[i];
                else
                    m.part.commands.push_back(list.commands[i]);
                m.part.commands[n].clip = list.commands[i].clip.intersect(cut);
                ++n;
            }
            m.part.commands.resize(n);
            m.commands_drawn += n;
            draw(m.part);
            SDL_SetRenderDrawColor(m.renderer, byte(clear.r), byte(clear.g), byte(clear.b),
                                   byte(clear.a));
        }
        // Nothing of this frame's assets may linger until the next.
        m.part.commands.clear();
    } else {
        SDL_RenderClear(m.renderer);
        m.commands_drawn += list.commands.size();
        draw(list);
    }
    if (!kept) return false;
    SDL_SetRenderTarget(m.renderer, nullptr);
    SDL_SetTextureBlendMode(m.kept, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(m.renderer, m.kept, nullptr, nullptr);
    SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_BLEND);
    return true;
}

}  // namespace engine::render
