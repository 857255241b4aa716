#include "rect_slices.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/tessellate.hpp"

namespace engine::render {

namespace {

void draw_prepared(SDL_Renderer* renderer, const Triangles& tri,
                   const std::vector<FillRect>& interior, Color fill, bool truncates) {
    if (!interior.empty()) {
        auto pixel = [&](float v) {
            return static_cast<int>(truncates ? std::floor(v) : std::lround(v));
        };
        std::vector<SDL_Rect> rects;
        for (const FillRect& f : interior) {
            const int x0 = pixel(f.x0), y0 = pixel(f.y0), x1 = pixel(f.x1), y1 = pixel(f.y1);
            if (x1 > x0 && y1 > y0) rects.push_back({x0, y0, x1 - x0, y1 - y0});
        }
        SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(std::lround(fill.r * 255)),
                               static_cast<Uint8>(std::lround(fill.g * 255)),
                               static_cast<Uint8>(std::lround(fill.b * 255)), 255);
        SDL_RenderFillRects(renderer, rects.data(), static_cast<int>(rects.size()));
    }
    if (!tri.indices.empty()) {
        SDL_RenderGeometry(renderer, nullptr,
                           reinterpret_cast<const SDL_Vertex*>(tri.vertices.data()),
                           static_cast<int>(tri.vertices.size()), tri.indices.data(),
                           static_cast<int>(tri.indices.size()));
    }
}

}  // namespace

void draw_rect_triangles(SDL_Renderer* renderer, const RectCmd& cmd, const Affine2& t,
                         bool truncates) {
    Triangles tri;
    std::vector<FillRect> interior;
    tessellate_rect(cmd, t, tri, &interior);
    draw_prepared(renderer, tri, interior, cmd.fill, truncates);
}

namespace {

constexpr int PAD = 2;  // pixels around the shape for its feathered edge
// Where a shortened shape is drawn on the canvas: SDL's software triangles come out
// differently right by the canvas's top and left edges.
constexpr int MARGIN = 8;
constexpr int TILE = 64;       // the longest stretch of a side kept in a texture
constexpr int MAX_SIDE = 512;  // bigger shortened shapes keep the triangle path
constexpr size_t MAX_ENTRIES = 512;
// A shape is measured over these, and SDL's blending of every colour and alpha too.
constexpr Uint8 BACKGROUNDS[2] = {0, 255};

enum class Kind : uint8_t { Empty, Solid, Mixed };

struct Line {
    Kind kind = Kind::Empty;
    uint32_t color = 0;  // ARGB
};

// One band of a shortened shape along an axis: `fixed` bands are copied as they are,
// a stretch band is the same line over and over and is repeated to the real length.
struct Band {
    int at = 0, size = 0;
    bool stretch = false;
};

struct Piece {
    Kind kind;
    uint32_t color;
    int x, y, w, h;             // in the shortened shape's pixels
    bool stretch_x, stretch_y;  // repeated to the real length along that axis
};

struct Entry {
    SDL_Texture* texture = nullptr;
    // The borders, kept apart from the fill: an edge pixel both cover blends twice,
    // as it did from the triangles.
    std::unique_ptr<Entry> over;
    std::vector<Piece> pieces;
    bool pieces_made = false;
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;  // ARGB, straight alpha
    bool usable = true;            // the stretch bands really repeat one line
    [[nodiscard]] uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }
};

Line classify(const Entry& e, int x0, int y0, int x1, int y1) {
    Line l;
    bool first = true;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = e.at(x, y);
            const uint32_t a = p >> 24;
            const Kind k = a == 0 ? Kind::Empty : (a == 255 ? Kind::Solid : Kind::Mixed);
            if (first) {
                l = {k, p};
                first = false;
            } else if (k != l.kind || (k == Kind::Solid && p != l.color)) {
                return {Kind::Mixed, 0};
            }
        }
    }
    return l;
}

}  // namespace

struct RectSlices::Impl {
    SDL_Renderer* target;
    SDL_Surface* canvas = nullptr;  // where shortened shapes are drawn to be measured
    SDL_Renderer* painter = nullptr;
    std::unordered_map<std::string, Entry> cache;
    uint64_t calls = 0;
    uint64_t vertices = 0;
    // What SDL's blend of (colour, alpha) gives over each of BACKGROUNDS.
    std::vector<uint8_t> over[2];
    // Filled rectangles of one shape, grouped by colour.
    std::vector<std::pair<uint32_t, std::vector<SDL_Rect>>> solid;
    Triangles tri, bare;
    std::vector<FillRect> interior, bare_interior;
    std::string key;
    std::string input;
    // Commands (with their transforms) already seen, to their entries.
    std::unordered_map<std::string, Entry*> by_input;

    ~Impl() { release(); }

    static void destroy(Entry& e) {
        if (e.texture != nullptr) SDL_DestroyTexture(e.texture);
        e.texture = nullptr;
        if (e.over) destroy(*e.over);
    }

    void forget() {
        for (auto& [k, e] : cache) destroy(e);
        cache.clear();
        by_input.clear();
    }

    void release() {
        forget();
        if (painter != nullptr) SDL_DestroyRenderer(painter);
        if (canvas != nullptr) SDL_FreeSurface(canvas);
        painter = nullptr;
        canvas = nullptr;
    }

    bool ensure_canvas(int w, int h) {
        if (canvas != nullptr && canvas->w >= w && canvas->h >= h) return true;
        // The new canvas is at least as large as the old one in both directions.
        const int cw = std::max(w, canvas != nullptr ? canvas->w : 256);
        const int ch = std::max(h, canvas != nullptr ? canvas->h : 256);
        if (painter != nullptr) SDL_DestroyRenderer(painter);
        if (canvas != nullptr) SDL_FreeSurface(canvas);
        painter = nullptr;
        canvas = SDL_CreateRGBSurfaceWithFormat(0, std::max(cw, 256), std::max(ch, 256), 32,
                                                SDL_PIXELFORMAT_ARGB8888);
        if (canvas == nullptr) return false;
        painter = SDL_CreateSoftwareRenderer(canvas);
        if (painter == nullptr) return false;
        if (over[0].empty()) calibrate();
        return true;
    }

    // Blends every colour value at every alpha over each background once, so a
    // pixel measured over both can be turned back into the colour and alpha that give
    // it under the same arithmetic.
    void calibrate() {
        SDL_Surface* ramp =
            SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ARGB8888);
        if (ramp == nullptr) return;
        auto* px = static_cast<uint32_t*>(ramp->pixels);
        const int pitch = ramp->pitch / 4;
        for (int a = 0; a < 256; ++a)
            for (int v = 0; v < 256; ++v)
                px[a * pitch + v] =
                    (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(v) << 16);
        SDL_Texture* tex = SDL_CreateTextureFromSurface(painter, ramp);
        SDL_FreeSurface(ramp);
        if (tex == nullptr) return;
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        for (int pass = 0; pass < 2; ++pass) {
            const Uint8 bg = BACKGROUNDS[pass];
            SDL_SetRenderDrawColor(painter, bg, bg, bg, 255);
            SDL_RenderClear(painter);
            const SDL_Rect r{0, 0, 256, 256};
            SDL_RenderCopy(painter, tex, &r, &r);
            SDL_RenderFlush(painter);
            auto& out = over[pass];
            out.resize(256 * 256);
            const auto* c = static_cast<const uint32_t*>(canvas->pixels);
            const int cp = canvas->pitch / 4;
            for (int a = 0; a < 256; ++a)
                for (int v = 0; v < 256; ++v)
                    out[a * 256 + v] = static_cast<uint8_t>(c[a * cp + v] >> 16);
        }
        SDL_DestroyTexture(tex);
    }

    // The colour and alpha that blend to `b` over black and `w` over white.
    uint32_t unblend(uint32_t b, uint32_t w) const {
        if (b == w) return 0xff000000u | (b & 0xffffff);
        auto ch = [](uint32_t p, int s) { return static_cast<int>((p >> s) & 0xff); };
        const int shifts[3] = {16, 8, 0};
        int spread = 0;
        for (int s : shifts) spread = std::max(spread, ch(w, s) - ch(b, s));
        const int guess = std::clamp(255 - spread, 0, 255);
        int best_err = 1 << 30;
        uint32_t best = 0;
        for (int a = std::max(0, guess - 3); a <= std::min(255, guess + 3); ++a) {
            int err = 0;
            uint32_t out = static_cast<uint32_t>(a) << 24;
            for (int s : shifts) {
                const int bv = ch(b, s), wv = ch(w, s);
                const int est = a > 0 ? std::clamp(bv * 255 / std::max(1, a), 0, 255) : 0;
                int e_best = 1 << 30, v_best = 0;
                for (int v = std::max(0, est - 4); v <= std::min(255, est + 4); ++v) {
                    const int i = a * 256 + v;
                    const int e = std::abs(over[0][i] - bv) + std::abs(over[1][i] - wv);
                    if (e < e_best) e_best = e, v_best = v;
                }
                err += e_best;
                out |= static_cast<uint32_t>(v_best) << s;
            }
            if (err < best_err) best_err = err, best = out;
        }
        return best;
    }

    // The fill (the inside and the first `fill_indices` of the triangles) and the
    // borders (the rest) each become a layer.
    Entry make(const Triangles& tri, size_t fill_indices, const std::vector<FillRect>& interior,
               Color fill, int w, int h, int ox, int oy) {
        Triangles part;
        part.vertices = tri.vertices;
        part.indices.assign(tri.indices.begin(),
                            tri.indices.begin() + static_cast<std::ptrdiff_t>(fill_indices));
        Entry e = make_layer(part, interior, fill, w, h, ox, oy);
        if (fill_indices < tri.indices.size() && e.usable) {
            part.indices.assign(tri.indices.begin() + static_cast<std::ptrdiff_t>(fill_indices),
                                tri.indices.end());
            e.over = std::make_unique<Entry>(make_layer(part, {}, fill, w, h, ox, oy));
            e.usable = e.over->usable;
        }
        return e;
    }

    Entry make_layer(const Triangles& tri, const std::vector<FillRect>& interior, Color fill, int w,
                     int h, int ox, int oy) {
        Entry e;
        e.w = w;
        e.h = h;
        if (!ensure_canvas(std::max(1, ox + w), std::max(1, oy + h)) || over[0].empty()) {
            e.usable = false;
            return e;
        }
        std::vector<uint32_t> images[2];
        const SDL_Rect area{std::max(0, ox), std::max(0, oy), w, h};
        for (int pass = 0; pass < 2; ++pass) {
            const Uint8 bg = BACKGROUNDS[pass];
            SDL_RenderSetClipRect(painter, &area);
            SDL_SetRenderDrawBlendMode(painter, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(painter, bg, bg, bg, 255);
            SDL_RenderFillRect(painter, &area);
            draw_prepared(painter, tri, interior, fill, true);
            SDL_RenderFlush(painter);
            auto& out = images[pass];
            out.resize(static_cast<size_t>(w) * h);
            const auto* c = static_cast<const uint32_t*>(canvas->pixels);
            const int cp = canvas->pitch / 4;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const int cx = x + ox, cy = y + oy;
                    // Off the canvas: as off the window, never shown.
                    out[static_cast<size_t>(y) * w + x] =
                        cx < 0 || cy < 0 ? bg * 0x010101u : c[cy * cp + cx] & 0xffffff;
                }
            }
        }
        const auto& black = images[0];
        const auto& white = images[1];
        e.pixels.resize(black.size());
        for (size_t i = 0; i < black.size(); ++i) {
            e.pixels[i] =
                (black[i] == 0 && white[i] == 0xffffff) ? 0u : unblend(black[i], white[i]);
        }
        e.texture =
            SDL_CreateTexture(target, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        if (e.texture == nullptr) {
            e.usable = false;
            return e;
        }
        SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        SDL_UpdateTexture(e.texture, nullptr, e.pixels.data(), w * 4);
        return e;
    }

    void fill(uint32_t color, SDL_Rect r) {
        if (r.w <= 0 || r.h <= 0) return;
        for (auto& [c, rects] : solid) {
            if (c == color) {
                rects.push_back(r);
                return;
            }
        }
        solid.push_back({color, {r}});
    }

    void draw_layer(Entry& e, int c0, int r0, int left, int top, int keep_x, int keep_y, int cut_x,
                    int cut_y);

    void copy(const Entry& e, SDL_Rect src, SDL_Rect dst) {
        if (dst.w <= 0 || dst.h <= 0) return;
        SDL_RenderCopy(target, e.texture, &src, &dst);
        ++calls;
        vertices += 4;
    }

    // What the shortened shape is made of, in its own pixels: bands along each axis
    // (corners and sides copied as they are, a stretch band repeated to the real
    // length), each band cut into solid, empty and mixed pieces.
    void make_pieces(Entry& e, int left, int keep_x, int top, int keep_y) {
        e.pieces_made = true;
        std::vector<Band> bx, by;
        if (keep_x > 0) {
            bx = {{0, left, false},
                  {left, keep_x, true},
                  {left + keep_x, e.w - left - keep_x, false}};
        } else {
            bx = {{0, e.w, false}};
        }
        if (keep_y > 0) {
            by = {{0, top, false}, {top, keep_y, true}, {top + keep_y, e.h - top - keep_y, false}};
        } else {
            by = {{0, e.h, false}};
        }
        auto add = [&](const Line& l, int x, int y, int w, int h, bool sx, bool sy) {
            if (l.kind != Kind::Empty && w > 0 && h > 0)
                e.pieces.push_back({l.kind, l.color, x, y, w, h, sx, sy});
        };
        for (const Band& yb : by) {
            for (const Band& xb : bx) {
                if (xb.size <= 0 || yb.size <= 0) continue;
                if (xb.stretch == yb.stretch) {
                    // A corner, or the middle.
                    add(classify(e, xb.at, yb.at, xb.at + xb.size, yb.at + yb.size), xb.at, yb.at,
                        xb.size, yb.size, xb.stretch, yb.stretch);
                    continue;
                }
                // A side: line by line across it, runs of equal lines together.
                const bool along_x = xb.stretch;
                const int lines = along_x ? yb.size : xb.size;
                const int first = along_x ? yb.at : xb.at;
                auto line = [&](int j) {
                    const int p = first + j;
                    return along_x ? classify(e, xb.at, p, xb.at + xb.size, p + 1)
                                   : classify(e, p, yb.at, p + 1, yb.at + yb.size);
                };
                int i = 0;
                while (i < lines) {
                    const Line l = line(i);
                    int j = i + 1;
                    while (j < lines) {
                        const Line n = line(j);
                        if (n.kind != l.kind || (l.kind == Kind::Solid && n.color != l.color))
                            break;
                        ++j;
                    }
                    if (along_x)
                        add(l, xb.at, first + i, xb.size, j - i, true, false);
                    else
                        add(l, first + i, yb.at, j - i, yb.size, false, true);
                    i = j;
                }
            }
        }
    }
};

RectSlices::RectSlices(SDL_Renderer* renderer) : impl_(std::make_unique<Impl>()) {
    impl_->target = renderer;
}

RectSlices::~RectSlices() = default;

uint64_t RectSlices::calls() const {
    return impl_->calls;
}

uint64_t RectSlices::vertices() const {
    return impl_->vertices;
}

void RectSlices::reset() {
    impl_->release();
}

bool RectSlices::draw(const RectCmd& cmd, const Affine2& t) {
    Impl& m = *impl_;
    if (t.b != 0 || t.c != 0 || !(t.a > 0) || !(t.d > 0)) return false;
    if (cmd.w <= 0 || cmd.h <= 0) return true;
    const CornerRadii r = clamp_radii(cmd.radii, cmd.w, cmd.h);
    const float x0 = t.a * cmd.x + t.tx, x1 = t.a * (cmd.x + cmd.w) + t.tx;
    const float y0 = t.d * cmd.y + t.ty, y1 = t.d * (cmd.y + cmd.h) + t.ty;
    if (!(std::abs(x0) < 1e6f && std::abs(x1) < 1e6f && std::abs(y0) < 1e6f && std::abs(y1) < 1e6f))
        return false;
    const float ext_l = std::max({r.top_left.x, r.bottom_left.x, cmd.border[0]}) * t.a;
    const float ext_r = std::max({r.top_right.x, r.bottom_right.x, cmd.border[1]}) * t.a;
    const float ext_t = std::max({r.top_left.y, r.top_right.y, cmd.border[2]}) * t.d;
    const float ext_b = std::max({r.bottom_left.y, r.bottom_right.y, cmd.border[3]}) * t.d;
    // Pixel columns [c0, c1) and rows [r0, r1) the shape may touch.
    const int c0 = static_cast<int>(std::floor(x0)) - PAD,
              c1 = static_cast<int>(std::ceil(x1)) + PAD;
    const int r0 = static_cast<int>(std::floor(y0)) - PAD,
              r1 = static_cast<int>(std::ceil(y1)) + PAD;
    // Where each side's straight, unchanging stretch starts and ends.
    const int sx0 = static_cast<int>(std::ceil(x0 + ext_l)) + PAD;
    const int sx1 = static_cast<int>(std::floor(x1 - ext_r)) - PAD;
    const int sy0 = static_cast<int>(std::ceil(y0 + ext_t)) + PAD;
    const int sy1 = static_cast<int>(std::floor(y1 - ext_b)) - PAD;
    const int mid_x = sx1 - sx0, mid_y = sy1 - sy0;
    const int keep_x = mid_x > TILE ? TILE : std::max(mid_x, 0);
    const int keep_y = mid_y > TILE ? TILE : std::max(mid_y, 0);
    const int cut_x = std::max(mid_x, 0) - keep_x, cut_y = std::max(mid_y, 0) - keep_y;
    const int w = c1 - c0 - cut_x, h = r1 - r0 - cut_y;
    if (w > MAX_SIDE || h > MAX_SIDE) return false;

    // The shape's own triangles, its middle stretches cut out (what lies past the
    // middle moves back by the cut) and moved to the canvas by whole pixels: positions
    // on a 1/256 px grid make both exact, so the canvas gets the very same triangles.
    // Drawn on the canvas at MARGIN, or where it is when it is that close to the
    // target's top or left edge (SDL's triangles come out differently by those).
    const int shift_x = c0 < 2 * MARGIN ? 0 : c0 - MARGIN;
    const int shift_y = r0 < 2 * MARGIN ? 0 : r0 - MARGIN;
    // The same command under the same transform gives the same triangles: skip them.
    m.input.assign(reinterpret_cast<const char*>(&cmd), sizeof cmd);
    m.input.append(reinterpret_cast<const char*>(&t), sizeof t);
    Entry* found = nullptr;
    if (auto seen = m.by_input.find(m.input); seen != m.by_input.end()) found = seen->second;
    if (found == nullptr) {
        m.tri.clear();
        m.interior.clear();
        tessellate_rect(cmd, t, m.tri, &m.interior);
        // The fill's triangles come first; the borders' follow.
        RectCmd bare = cmd;
        for (float& b : bare.border) b = 0;
        m.bare.clear();
        m.bare_interior.clear();
        tessellate_rect(bare, t, m.bare, &m.bare_interior);
        const size_t fill_indices = std::min(m.bare.indices.size(), m.tri.indices.size());
        const float mid_px = 0.5f * (x0 + x1), mid_py = 0.5f * (y0 + y1);
        // A fan's hub in the middle moves by half the cut, so it stays inside.
        auto moved = [](float v, float mid, int shift, int cut) {
            const float by = std::abs(v - mid) < 1.0f ? 0.5f * static_cast<float>(cut)
                                                      : (v > mid ? static_cast<float>(cut) : 0.0f);
            return v - static_cast<float>(shift) - by;
        };
        auto move_x = [&](float v) { return moved(v, mid_px, shift_x, cut_x); };
        auto move_y = [&](float v) { return moved(v, mid_py, shift_y, cut_y); };
        for (Vertex& v : m.tri.vertices) v.x = move_x(v.x), v.y = move_y(v.y);
        for (FillRect& f : m.interior) f = {move_x(f.x0), move_y(f.y0), move_x(f.x1), move_y(f.y1)};
        std::string& bytes = m.key;
        bytes.clear();
        auto put = [&](const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); };
        const int dims[4] = {w, h, c0 - shift_x, r0 - shift_y};
        put(dims, sizeof dims);
        put(&cmd.fill, sizeof cmd.fill);
        put(m.tri.vertices.data(), m.tri.vertices.size() * sizeof(Vertex));
        put(m.tri.indices.data(), m.tri.indices.size() * sizeof(int));
        put(m.interior.data(), m.interior.size() * sizeof(FillRect));
        auto it = m.cache.find(bytes);
        if (it == m.cache.end()) {
            if (m.cache.size() >= MAX_ENTRIES) m.forget();
            it = m.cache
                     .emplace(bytes, m.make(m.tri, fill_indices, m.interior, cmd.fill, w, h,
                                            c0 - shift_x, r0 - shift_y))
                     .first;
        }
        found = &it->second;
        if (m.by_input.size() >= 4 * MAX_ENTRIES) m.by_input.clear();
        m.by_input.emplace(m.input, found);
    }
    Entry& e = *found;
    if (!e.usable) return false;

    for (Entry* layer = &e; layer != nullptr; layer = layer->over.get())
        m.draw_layer(*layer, c0, r0, sx0 - c0, sy0 - r0, keep_x, keep_y, cut_x, cut_y);
    return true;
}

void RectSlices::Impl::draw_layer(Entry& e, int c0, int r0, int left, int top, int keep_x,
                                  int keep_y, int cut_x, int cut_y) {
    Impl& m = *this;
    const int sx0 = left + c0, sy0 = top + r0;
    if (!e.pieces_made) m.make_pieces(e, sx0 - c0, keep_x, sy0 - r0, keep_y);
    m.solid.clear();
    for (const Piece& p : e.pieces) {
        const int dx = c0 + p.x + (keep_x > 0 && p.x > sx0 - c0 ? cut_x : 0);
        const int dy = r0 + p.y + (keep_y > 0 && p.y > sy0 - r0 ? cut_y : 0);
        const int lw = p.w + (p.stretch_x ? cut_x : 0), lh = p.h + (p.stretch_y ? cut_y : 0);
        if (p.kind == Kind::Solid) {
            m.fill(p.color, {dx, dy, lw, lh});
        } else if (!p.stretch_x && !p.stretch_y) {
            m.copy(e, {p.x, p.y, p.w, p.h}, {dx, dy, lw, lh});
        } else {
            for (int done_y = 0; done_y < lh; done_y += p.h) {
                const int th = std::min(p.h, lh - done_y);
                for (int done_x = 0; done_x < lw; done_x += p.w) {
                    const int tw = std::min(p.w, lw - done_x);
                    m.copy(e, {p.x, p.y, tw, th}, {dx + done_x, dy + done_y, tw, th});
                }
            }
        }
    }
    if (!m.solid.empty()) {
        SDL_SetRenderDrawBlendMode(m.target, SDL_BLENDMODE_NONE);
        for (const auto& [c, rects] : m.solid) {
            SDL_SetRenderDrawColor(m.target, static_cast<Uint8>(c >> 16),
                                   static_cast<Uint8>(c >> 8), static_cast<Uint8>(c), 255);
            SDL_RenderFillRects(m.target, rects.data(), static_cast<int>(rects.size()));
            ++m.calls;
            m.vertices += 4 * rects.size();
        }
        SDL_SetRenderDrawBlendMode(m.target, SDL_BLENDMODE_BLEND);
    }
}

}  // namespace engine::render
