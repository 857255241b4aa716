/*
 * Builds the coloured triangles of the scene's layers, the coin and the marble's parts. Layers are
 * laid out around the view's centre with y upwards, world points being moved by the camera and
 * scaled by the zoom, while the coin and marble parts are centred on their own origin. The three
 * build entry points clear the mesh and then append shapes, whose order sets what covers what.
 * Dusk, taken from the marble's lead over the night, tints the sky, hills and ground and lowers
 * the sun.
 */
#include "games/marbleglide/meshes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "vg_core/marbleglide/shop.hpp"
#include "vg_core/marbleglide/terrain.hpp"
#include "games/marbleglide/camera.hpp"

namespace vorrel_games::games::marbleglide::draw {

namespace mgr = vg_core::marbleglide;

namespace {

LinearColour u8(uint8_t r, uint8_t g, uint8_t b, float a = 1.0f) {
    return linear(engine::Color::srgb_u8(r, g, b).with_alpha(a));
}

LinearColour with_alpha(LinearColour c, float a) {
    c[3] = a;
    return c;
}

// The scene's fixed colours, converted to linear once.
struct Palette {
    LinearColour gold = u8(245, 197, 66);
    LinearColour night_tint = u8(11, 13, 26);
    std::array<LinearColour, 5> sky = {u8(18, 21, 39), u8(38, 43, 85), u8(106, 74, 110),
                                       u8(217, 138, 82), u8(245, 197, 66)};
    LinearColour sun = u8(255, 231, 168);
    LinearColour far_top = u8(44, 47, 94), far_bottom = u8(31, 34, 70);
    LinearColour near_top = u8(36, 41, 78), near_bottom = u8(24, 28, 54);
    LinearColour ground_top = u8(59, 68, 121), ground_bottom = u8(20, 24, 48);
    LinearColour night = u8(7, 8, 20);
    LinearColour star = u8(243, 241, 234);
    LinearColour white = u8(255, 255, 255);
    LinearColour coin_light = u8(255, 224, 122), coin_dark = u8(201, 147, 34);
};

const Palette& palette() {
    // Built on first use and then shared, so the sRGB conversion is not repeated for each mesh.
    static const Palette p;
    return p;
}

// Heights as fractions of the view from its bottom, listed from the top down; they pair by index
// with the palette's five sky colours, so both must change together.
constexpr std::array<float, 5> SKY_STOPS = {1.0f, 0.55f, 0.30f, 0.12f, 0.0f};
constexpr int SAMPLES = 96;  // 97 samples across the view

void push_vertex(MeshBuilder& m, float x, float y, const LinearColour& c) {
    m.positions.push_back({x, y, 0.0f});
    m.colors.push_back(c);
}

// Joins the two newest vertices to the two before them.
void join_strip(MeshBuilder& m) {
    // Needs at least four vertices, pushed in the same order within each pair, which is why
    // callers skip the first pair. With six vertices it adds the triangles 2, 3, 4 and 3, 5, 4.
    const auto n = static_cast<uint32_t>(m.positions.size());
    const uint32_t p1 = n - 4, p2 = n - 3, n1 = n - 2, n2 = n - 1;
    m.indices.insert(m.indices.end(), {p1, p2, n1, p2, n2, n1});
}

void build_sky(MeshBuilder& m, const View& v) {
    const Palette& p = palette();
    for (size_t i = 0; i < SKY_STOPS.size(); ++i) {
        // In a view 800 high the stop 0.55 lies at -400 + 440 = 40, just above the centre.
        const float y = -v.height / 2 + SKY_STOPS[i] * v.height;
        const LinearColour c = mix(p.sky[i], p.night_tint, 0.8f * v.dusk);
        push_vertex(m, -v.width / 2, y, c);
        push_vertex(m, v.width / 2, y, c);
        if (i > 0) join_strip(m);
    }
}

void build_sun(MeshBuilder& m, const Mg& mg, const View& v) {
    const Palette& p = palette();
    // The lowest ground within 300 world units of the camera on either side is the level the sun
    // sinks towards.
    const double low = lowest_ground(mg.run.terrain, v.camera_x - 300.0, v.camera_x + 300.0);
    const float x = 0.2f * v.width;
    // In a view 800 high the sun stands 316 above that level at dusk 0 (336 - 20) and 20 below it
    // at dusk 1.
    const float y = static_cast<float>((low - v.camera_y) * v.zoom +
                                       (1.0 - v.dusk) * v.height * 0.42 - 20.0);
    // The glow goes in first so that the solid disc is drawn over it.
    push_disc(m, x, y, 120.0f, with_alpha(p.gold, 0.3f), with_alpha(p.gold, 0.0f));
    push_disc(m, x, y, 42.0f, p.sun, p.gold);
}

// One hill range: parallax is the share of the camera's sideways movement it follows, base its
// middle height in world units, and the phases shift its two waves.
struct HillLine {
    double parallax, base, phase1, phase2;
};

void build_hills(MeshBuilder& m, const View& v, const HillLine& hill, LinearColour top,
                 LinearColour bottom) {
    top = mix(top, palette().night_tint, 0.6f * v.dusk);
    bottom = mix(bottom, palette().night_tint, 0.6f * v.dusk);
    // The strip reaches 8 past each side and 4 below the view, so its edges stay out of sight. At
    // width 1280 the samples run from -648 to 648 in steps of 13.5.
    const float left = -v.width / 2 - 8.0f;
    const float cut = -v.height / 2 - 4.0f;
    for (int i = 0; i <= SAMPLES; ++i) {
        const float x = left + static_cast<float>(i) * (v.width + 16.0f) / SAMPLES;
        // The screen x is turned into world units before the camera's share is added: at parallax
        // 0.3 a camera move of 100 slides the hills by 30.
        const double u = x / v.zoom + hill.parallax * v.camera_x;
        // The two waves add at most 145 either way, so the far hills with base 230 stay between 85
        // and 375.
        const double h = std::sin(u * 0.0021 + hill.phase1) * 90.0 +
                         std::sin(u * 0.0047 + hill.phase2) * 55.0 + hill.base;
        const float y = static_cast<float>((h - v.camera_y) * v.zoom);
        push_vertex(m, x, y, top);
        push_vertex(m, x, cut, bottom);
        if (i > 0) join_strip(m);
    }
}

void build_sky_line(MeshBuilder& m, const View& v) {
    const float sky_y = static_cast<float>((950.0 - v.camera_y) * v.zoom);
    // Written as a negation so that a height that is not a number also draws nothing.
    if (!(sky_y > -v.height / 2 && sky_y < v.height / 2)) return;
    const LinearColour c = with_alpha(palette().gold, 0.55f);
    float shift = std::fmod(static_cast<float>(v.camera_x * v.zoom), 24.0f);
    // fmod keeps the sign of its input, so a camera left of zero needs the extra period. An offset
    // of 50 gives a shift of 2, and -50 gives -2, then 22; the dashes thus move with the world on
    // both sides of zero.
    if (shift < 0) shift += 24.0f;
    for (float x = -v.width / 2 - shift; x < v.width / 2; x += 24.0f) {
        // Each dash has four vertices of its own, 13 wide in a period of 24, so the gaps need no
        // geometry.
        const auto b = static_cast<uint32_t>(m.positions.size());
        push_vertex(m, x, sky_y - 1, c);
        push_vertex(m, x, sky_y + 1, c);
        push_vertex(m, x + 13, sky_y - 1, c);
        push_vertex(m, x + 13, sky_y + 1, c);
        m.indices.insert(m.indices.end(), {b, b + 1, b + 2, b + 1, b + 3, b + 2});
    }
}

void build_ground(MeshBuilder& m, const Mg& mg, const View& v) {
    const Palette& p = palette();
    const LinearColour top = mix(p.ground_top, p.night_tint, 0.5f * v.dusk);
    const LinearColour bottom = mix(p.ground_bottom, p.night_tint, 0.5f * v.dusk);
    const LinearColour rim = with_alpha(mix(p.gold, p.night_tint, 0.7f * v.dusk), 0.9f);
    const LinearColour fade = with_alpha(p.gold, 0.0f);
    const float left = -v.width / 2 - 8.0f;
    const float cut = -v.height / 2 - 4.0f;
    for (int i = 0; i <= SAMPLES; ++i) {
        const float x = left + static_cast<float>(i) * (v.width + 16.0f) / SAMPLES;
        const double h = mgr::terrain_height_at(mg.run.terrain, x / v.zoom + v.camera_x);
        const float y = static_cast<float>((h - v.camera_y) * v.zoom);
        // Each column pushes four vertices in a fixed order: surface, bottom, rim and fade. The
        // index arithmetic below counts back eight from the end and relies on that order.
        push_vertex(m, x, y, top);
        push_vertex(m, x, cut, bottom);
        push_vertex(m, x, y + 1, rim);
        push_vertex(m, x, y - 5, fade);
        if (i > 0) {
            const auto n = static_cast<uint32_t>(m.positions.size());
            const uint32_t pt = n - 8, pb = n - 7, pu = n - 6, pl = n - 5;
            const uint32_t t = n - 4, b = n - 3, u = n - 2, l = n - 1;
            // The body's two triangles come before the rim's, so the gold edge, from 1 above the
            // surface to 5 below it, is drawn over the ground.
            m.indices.insert(m.indices.end(), {pt, pb, t, pb, b, t, pu, pl, u, pl, l, u});
        }
    }
}

void build_trail(MeshBuilder& m, const Mg& mg, const View& v) {
    const LinearColour glow =
        marble_style_colours(mgr::marble_style(mg.progress).key).glow;
    const size_t n = mg.trail.size();
    // Room for 32 screen points; both loops stop there, so a longer trail cannot write past the
    // array.
    std::array<std::array<float, 2>, 32> pts{};
    for (size_t k = 0; k < n && k < pts.size(); ++k) {
        pts[k] = to_screen(v, mg.trail[k].x, mg.trail[k].y);
    }
    for (size_t k = 0; k < n && k < pts.size(); ++k) {
        float dx = 1.0f, dy = 0.0f;
        // The direction runs to the next point, or from the previous one at the end of the trail.
        // A single point keeps the direction (1, 0).
        if (k + 1 < n) {
            dx = pts[k + 1][0] - pts[k][0];
            dy = pts[k + 1][1] - pts[k][1];
        } else if (k > 0) {
            dx = pts[k][0] - pts[k - 1][0];
            dy = pts[k][1] - pts[k - 1][1];
        }
        const float len = std::sqrt(dx * dx + dy * dy);
        float nx = 0.0f, ny = 1.0f;
        // Two equal points have length 0 and an infinite inverse; the normal then stays (0, 1)
        // instead of putting invalid numbers into the mesh.
        const float inv = 1.0f / len;
        if (std::isfinite(inv) && inv != 0.0f) {
            nx = -dy * inv;
            ny = dx * inv;
        }
        // Grows from 1/n at the first point to 1 at the last. The width follows it directly and
        // the opacity by its square, so halfway along the band has half its width but an alpha of
        // 0.1 out of 0.4.
        const float t = static_cast<float>(k + 1) / static_cast<float>(n);
        const float half = static_cast<float>(mgr::MARBLE_RADIUS * v.zoom) * 0.8f * t;
        const LinearColour c = with_alpha(glow, 0.4f * t * t);
        push_vertex(m, pts[k][0] + nx * half, pts[k][1] + ny * half, c);
        push_vertex(m, pts[k][0] - nx * half, pts[k][1] - ny * half, c);
        if (k > 0) join_strip(m);
    }
}

void build_night(MeshBuilder& m, const Mg& mg, const View& v) {
    const float nx = static_cast<float>((mg.run.run.night_x - v.camera_x) * v.zoom);
    // The fade ends 180 beyond the night's edge, so from 200 left of the view nothing of it can
    // show.
    if (nx <= -v.width / 2 - 200.0f) return;
    const Palette& p = palette();
    // Once the night passes the right side the dark area stops at the view's edge, and the fade
    // falls outside.
    const float e = std::min(nx, v.width / 2);
    const LinearColour dark = with_alpha(p.night, 0.94f);
    const LinearColour clear = with_alpha(p.night, 0.0f);
    const float bottom = -v.height / 2, top = v.height / 2;
    push_vertex(m, -v.width / 2, bottom, dark);
    push_vertex(m, -v.width / 2, top, dark);
    push_vertex(m, e, bottom, dark);
    push_vertex(m, e, top, dark);
    push_vertex(m, e + 180.0f, bottom, clear);
    push_vertex(m, e + 180.0f, top, clear);
    // These indices count from 0, so the mesh must be empty on entry, which build_layer sees to; a
    // shape added before this one would break them.
    m.indices.insert(m.indices.end(), {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4});
    for (int s = 0; s < 14; ++s) {
        // The star places come from the index alone, so they stand still from frame to frame. For
        // s = 0 fx is 31/400 = 0.0775, which is x = -540.8 at width 1280.
        const float fx = static_cast<float>((97 * s + 31) % 400) / 400.0f;
        const float fy = static_cast<float>((53 * s + 17) % 100) / 190.0f;
        const float x = -v.width / 2 + fx * v.width;
        const float y = -v.height / 2 + (fy + 0.45f) * v.height;
        // A star appears once the edge is more than 6 past its centre, so its disc of radius 1.6
        // lies wholly in the dark.
        if (x < e - 6.0f) {
            push_disc(m, x, y, 1.6f, with_alpha(p.star, 0.9f), with_alpha(p.star, 0.0f));
        }
    }
}

}  // namespace

LinearColour linear(engine::Color c) {
    return {engine::Color::srgb_to_linear(c.r), engine::Color::srgb_to_linear(c.g),
            engine::Color::srgb_to_linear(c.b), c.a};
}

LinearColour mix(LinearColour c, LinearColour other, float f) {
    // Blends the three colour channels only; the alpha of c is kept, so callers set transparency
    // separately.
    for (int i = 0; i < 3; ++i) c[i] += (other[i] - c[i]) * f;
    return c;
}

void clear_mesh(MeshBuilder& mesh) {
    mesh.positions.clear();
    mesh.colors.clear();
    mesh.indices.clear();
}

void push_disc(MeshBuilder& m, float cx, float cy, float r, LinearColour centre,
               LinearColour rim) {
    // The index of the centre in the whole mesh, taken before pushing, lets discs be added after
    // other shapes.
    const auto c = static_cast<uint32_t>(m.positions.size());
    push_vertex(m, cx, cy, centre);
    for (int i = 0; i < 40; ++i) {
        const float a = static_cast<float>(i) / 40.0f * 2.0f * std::numbers::pi_v<float>;
        push_vertex(m, cx + std::cos(a) * r, cy + std::sin(a) * r, rim);
    }
    for (uint32_t i = 0; i < 39; ++i) m.indices.insert(m.indices.end(), {c, c + 1 + i, c + 2 + i});
    // Closes the circle from the fortieth rim vertex back to the first, which the loop of 39
    // triangles leaves open.
    m.indices.insert(m.indices.end(), {c, c + 40, c + 1});
}

void push_arc_band(MeshBuilder& m, float r1, float r2, float a0, float a1, LinearColour colour) {
    const float mid = (r1 + r2) * 0.5f;
    const float half = (r2 - r1) * 0.5f;
    const float span = a1 - a0;
    for (int i = 0; i <= 14; ++i) {
        const float a = a0 + span * static_cast<float>(i) / 14.0f;
        // The width tapers from full in the middle to 0.3 at both ends. For radii 6.3 and 13.5 the
        // middle line is 9.9 and the half width 3.6, so the ends run from 8.82 to 10.98.
        const float w =
            0.3f + 0.7f * std::sin(std::numbers::pi_v<float> * static_cast<float>(i) / 14.0f);
        const float inner = mid - w * half;
        const float outer = mid + w * half;
        push_vertex(m, std::cos(a) * inner, std::sin(a) * inner, colour);
        push_vertex(m, std::cos(a) * outer, std::sin(a) * outer, colour);
        if (i > 0) {
            const auto n = static_cast<uint32_t>(m.positions.size());
            const uint32_t pi = n - 4, po = n - 3, ni = n - 2, no = n - 1;
            m.indices.insert(m.indices.end(), {pi, po, ni, po, no, ni});
        }
    }
}

MarbleColours marble_style_colours(std::string_view key) {
    static const MarbleColours ember{u8(255, 214, 140, 0.95f), u8(226, 85, 45, 1.0f),
                                     u8(255, 241, 194, 0.9f), u8(255, 140, 80, 1.0f), false};
    static const MarbleColours lagoon{u8(185, 255, 241, 0.9f), u8(31, 154, 154, 1.0f),
                                      u8(255, 255, 255, 0.85f), u8(90, 230, 210, 1.0f), false};
    static const MarbleColours starry{u8(58, 63, 122, 1.0f), u8(18, 21, 39, 1.0f),
                                      u8(245, 197, 66, 1.0f), u8(245, 197, 66, 0.8f), true};
    static const MarbleColours glass{u8(230, 242, 255, 0.55f), u8(140, 180, 255, 0.95f),
                                     u8(245, 197, 66, 0.95f), u8(160, 200, 255, 1.0f), false};
    if (key == "ember") return ember;
    if (key == "lagoon") return lagoon;
    if (key == "starry") return starry;
    // An unknown key gets the glass colours, so a marble can be drawn for whatever key the record
    // gives.
    return glass;
}

float dusk_of(const mgr::Run& run) {
    // A lead of 2500 or more over the night gives 0, 1250 gives 0.5, and a marble level with the
    // night or behind it gives 1.
    return static_cast<float>(1.0 - std::clamp((run.pos.x - run.night_x) / 2500.0, 0.0, 1.0));
}

View view_of(const Mg& mg, float width, float height) {
    return View{width, height, mg.camera_x, mg.camera_y, mg.zoom, dusk_of(mg.run.run)};
}

std::array<float, 2> to_screen(const View& v, double x, double y) {
    // With the camera at x = 1000 and zoom 0.5, a point at x = 1200 lands 100 right of the centre.
    return {static_cast<float>((x - v.camera_x) * v.zoom),
            static_cast<float>((y - v.camera_y) * v.zoom)};
}

void build_layer(MeshBuilder& m, Layer layer, const Mg& mg, const View& v) {
    clear_mesh(m);
    const Palette& p = palette();
    switch (layer) {
        case Layer::Sky:
            build_sky(m, v);
            break;
        case Layer::Sun:
            build_sun(m, mg, v);
            break;
        case Layer::FarHills:
            build_hills(m, v, {0.3, 230.0, 0.4, 1.9}, p.far_top, p.far_bottom);
            break;
        case Layer::NearHills:
            // The near range follows twice the camera share of the far one, 0.6 against 0.3, so it
            // slides past faster and gives depth.
            build_hills(m, v, {0.6, 120.0, 2.2, 0.7}, p.near_top, p.near_bottom);
            break;
        case Layer::SkyLine:
            build_sky_line(m, v);
            break;
        case Layer::Ground:
            build_ground(m, mg, v);
            break;
        case Layer::Trail:
            build_trail(m, mg, v);
            break;
        case Layer::Night:
            build_night(m, mg, v);
            break;
    }
}

void build_coin(MeshBuilder& m) {
    const Palette& p = palette();
    clear_mesh(m);
    // Drawn from back to front: glow, coin, inner disc and a highlight at the upper left. The
    // sizes are fixed shares of the radius 11 (20.9 is 1.9 times, 6.05 is 0.55 times), so a new
    // radius means changing them together.
    push_disc(m, 0, 0, 20.9f, with_alpha(p.gold, 0.25f), with_alpha(p.gold, 0.0f));
    push_disc(m, 0, 0, 11.0f, p.coin_light, p.coin_dark);
    push_disc(m, 0, 0, 6.05f, p.gold, p.gold);
    push_disc(m, -3.85f, 3.85f, 2.42f, with_alpha(p.white, 0.9f), with_alpha(p.white, 0.0f));
}

void build_part(MeshBuilder& m, MarblePart part, const MarbleColours& c) {
    const Palette& p = palette();
    // Only the sizes written with R follow the marble's radius; the plain numbers below would have
    // to be adjusted by hand if it changed.
    constexpr float R = static_cast<float>(mgr::MARBLE_RADIUS);
    clear_mesh(m);
    switch (part) {
        case MarblePart::Halo:
            push_disc(m, 0, 0, 2.4f * R, with_alpha(c.glow, 0.4f), with_alpha(c.glow, 0.0f));
            break;
        case MarblePart::Ball:
            // The slightly larger plain disc stays visible as an edge around the lit one, which is
            // moved to the upper left.
            push_disc(m, 0, 0, 1.06f * R, c.body, c.body);
            push_disc(m, -2.7f, 2.7f, R, c.light, c.body);
            break;
        case MarblePart::Shine:
            if (c.starry) {
                constexpr std::array<float, 5> angles = {0.0f, 1.3f, 2.4f, 3.7f, 5.0f};
                for (int j = 0; j < 5; ++j) {
                    // The five stars lie at 0.35, 0.45, 0.55, 0.35 and 0.45 of the radius, so they
                    // do not form a ring.
                    const float d = (static_cast<float>(j % 3) * 0.1f + 0.35f) * R;
                    push_disc(m, std::cos(angles[j]) * d, std::sin(angles[j]) * d, 1.98f, c.shine,
                              c.shine);
                }
            } else {
                push_arc_band(m, 6.3f, 13.5f, 0.2f, 2.2f, c.shine);
                push_arc_band(m, 5.4f, 9.9f, 3.4f, 4.6f, with_alpha(c.shine, c.shine[3] * 0.6f));
            }
            break;
        case MarblePart::Glints:
            push_disc(m, -6.84f, 7.2f, 5.4f, with_alpha(p.white, 0.85f), with_alpha(p.white, 0.0f));
            push_disc(m, 7.56f, -6.84f, 2.16f, with_alpha(p.white, 0.4f),
                      with_alpha(p.white, 0.0f));
            break;
    }
}

void coins_in_view(const Mg& mg, const View& v, std::vector<std::array<float, 2>>& out) {
    out.clear();
    // Half the view in world units plus 40, so a coin whose centre is just outside still shows its
    // edge. Width 1280 at zoom 0.5 gives 1280 + 40 = 1320 to each side.
    const double half = (v.width * 0.5) / v.zoom + 40.0;
    for (const mgr::TerrainCoin& coin :
         mgr::terrain_points_between(mg.run.terrain, v.camera_x - half, v.camera_x + half)) {
        // Collected coins are skipped before the limit is tested, so they do not use up any of the
        // COIN_PICTURES places.
        if (mg.run.run.collected.contains(coin.id)) continue;
        out.push_back(to_screen(v, coin.x, coin.y));
        if (out.size() == COIN_PICTURES) break;
    }
}

}  // namespace vorrel_games::games::marbleglide::draw
