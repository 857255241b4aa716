// The SDL backend drawing a draw list offscreen: shapes, borders, outlines, shadows,
// text, images, transforms and clips.
#include "engine/render/draw_list.hpp"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

#include "engine/render/font_face.hpp"
#include "engine/render/offscreen.hpp"
#include "engine/render/sdl_backend.hpp"
#include "engine/render/tessellate.hpp"
#include "screenshot_util.hpp"

namespace {

using namespace engine;
using namespace engine::render;

// Each pair is one corner's horizontal and vertical radius, so equal values give circular corners;
// the random rectangle test sets them apart for one corner to get an ellipse.
CornerRadii all(float r) {
    return {{r, r}, {r, r}, {r, r}, {r, r}};
}

// `list` drawn `passes` times by a fresh backend on a new w x h canvas cleared to `clear`.
RgbaImage draw_fresh(const DrawList& list, int w, int h, Color clear, int passes = 1) {
    auto canvas = Offscreen::create(w, h);
    EXPECT_TRUE(canvas.ok());
    // The EXPECT above records a failure but does not stop the function, so without this return a
    // failed canvas would be dereferenced below.
    if (!canvas.ok()) return {};
    SdlBackend backend((*canvas)->renderer());
    (*canvas)->clear(clear);
    // The canvas is not cleared between passes, so translucent shapes build up: alpha 0.5 drawn
    // twice covers 0.75. Pictures can be compared only when drawn with the same number of passes.
    for (int i = 0; i < passes; ++i) backend.draw(list);
    return (*canvas)->read();
}

std::shared_ptr<FontFace> outfit() {
    auto f = FontFace::load(std::string(VG_SOURCE_DIR) + "/assets/fonts/Outfit-Regular.ttf");
    // The failure is recorded here and null is returned, so a test that goes on without its font
    // is already marked as failed.
    EXPECT_TRUE(f.ok()) << (f.ok() ? "" : f.error());
    return f.ok() ? *f : nullptr;
}

// Opaque squares of 4 x 4 pixels, white and dark by turns. Pixel (5, 2) gives 1 + 0 = 1, which is
// odd and so dark (30); pixel (5, 6) gives 1 + 1 = 2 and is white (255).
ImagePixels checker(int n) {
    auto px = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(n) * n * 4);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const bool on = ((x / 4) + (y / 4)) % 2 == 0;
            uint8_t* p = px->data() + (static_cast<size_t>(y) * n + x) * 4;
            p[0] = on ? 255 : 30, p[1] = on ? 255 : 30, p[2] = on ? 255 : 30, p[3] = 255;
        }
    }
    // The last member is the encoded file bytes, left null here because the pixels are given; the
    // decoding test swaps which of the two is set.
    return {7, 1, n, n, px, nullptr};
}

DrawList scene(const std::shared_ptr<FontFace>& font) {
    DrawList list;
    // The shape is a generic parameter so that one helper takes every command type. Commands are
    // painted in the order they are added, which the overlapping shapes below depend on.
    auto add = [&](auto shape, Affine2 t = {}, ClipRect clip = {}) {
        list.commands.push_back({shape, t, clip});
    };
    // Added before the card and set 6 px right and 10 px down from it, so the card hides most of
    // the shadow and the rest shows at its lower right.
    add(ShadowCmd{16, 20, 100, 60, all(12), 10, Color::srgba(0, 0, 0, 0.5f)});
    RectCmd card{10, 10, 100, 60, all(12), Color::srgb_u8(250, 250, 245), {}, {}};
    // Equal widths with four different colours make the joins between neighbouring sides visible
    // at the rounded corners.
    card.border[0] = card.border[1] = card.border[2] = card.border[3] = 4;
    card.border_color[0] = Color::srgb_u8(200, 40, 40);
    card.border_color[1] = Color::srgb_u8(40, 160, 40);
    card.border_color[2] = Color::srgb_u8(40, 40, 200);
    card.border_color[3] = Color::srgb_u8(200, 160, 0);
    add(card);
    add(OutlineCmd{130, 10, 80, 40, all(8), 3, 4, Color::srgb_u8(30, 120, 220)});
    // The negative offset puts this ring inside the box at 130, 60. The grey rectangle added next
    // covers it, while the yellow ring added after that rectangle stays visible, so the picture
    // also records paint order.
    add(OutlineCmd{130, 60, 80, 40, all(8), 2, -6, Color::srgb_u8(220, 60, 120)});
    add(RectCmd{130, 60, 80, 40, all(8), Color::srgb_u8(90, 90, 90), {}, {}});
    list.commands.push_back(
        {OutlineCmd{130, 60, 80, 40, all(8), 2, -6, Color::srgb_u8(255, 220, 60)}, {}, {}});
    TextCmd text;
    text.face = font;
    text.size = 20;
    text.lines = {{"Hello, tiles!", 14, 100}, {"\u00e9t\u00e9 99", 14, 124}};
    text.color = Color::srgb_u8(20, 20, 20);
    // Copied once the face, size and lines are set, so the shadow has the same glyphs and differs
    // in colour and in its 2 px shift. It is added first so that the text lies over it.
    TextCmd shadow = text;
    shadow.color = Color::srgba(0.9f, 0.3f, 0.1f, 0.8f);
    add(shadow, Affine2::translation(2, 2));
    add(text);
    add(ImageCmd{150, 110, 32, 32, checker(32), Color::srgb_u8(255, 200, 200)});
    // A rotated square, and a rectangle half cut away by a clip.
    const float c = 0.8660254f, s = 0.5f;
    // The square is centred on its own origin, so the 30 degree turn (cosine 0.866, sine 0.5)
    // spins it in place, and the last two numbers then put its centre at 60, 150.
    add(RectCmd{-15, -15, 30, 30, all(4), Color::srgb_u8(60, 180, 120), {}, {}},
        Affine2{c, s, -s, c, 60, 150});
    // The rectangle spans x from 100 to 200 and the clip ends at 150, which leaves the left half.
    // The huge values leave the other three sides of the clip unbounded in practice.
    add(RectCmd{100, 150, 100, 20, all(0), Color::srgb_u8(120, 60, 200), {}, {}}, {},
        ClipRect{-1e30f, -1e30f, 150, 1e30f});
    return list;
}

TEST(DrawList, scene_matches_reference_screenshot) {
    auto canvas = Offscreen::create(220, 180);
    ASSERT_TRUE(canvas.ok()) << canvas.error();
    // A new backend has nothing cached, so the reference picture shows what a first draw gives.
    SdlBackend backend((*canvas)->renderer());
    (*canvas)->clear(Color::srgb_u8(230, 235, 240));
    backend.draw(scene(outfit()));
    ui_test::expect_matches_reference((*canvas)->read(), "draw_list_scene");
}

TEST(DrawList, colour_change_renders_no_new_glyphs) {
    auto canvas = Offscreen::create(100, 40);
    ASSERT_TRUE(canvas.ok());
    SdlBackend backend((*canvas)->renderer());
    TextCmd t;
    t.face = outfit();
    t.size = 16;
    t.lines = {{"abcabc", 2, 20}};
    DrawList list;
    list.commands.push_back({t, {}, {}});
    backend.draw(list);
    const size_t first = backend.glyphs_rendered();
    // Six letters but three different ones: the repeated a, b and c must reuse the glyphs already
    // rendered.
    EXPECT_EQ(first, 3u);
    // The colour is edited inside the same list, so face, size and letters stay equal and colour
    // is the one thing that could cause a new glyph.
    std::get<TextCmd>(list.commands[0].shape).color = Color::srgb_u8(200, 0, 0);
    backend.draw(list);
    // The counter is a running total over the backend's life, so an equal value means the second
    // draw rendered none.
    EXPECT_EQ(backend.glyphs_rendered(), first);
}

TEST(DrawList, icon_font_private_use_glyphs_measure_and_draw) {
    auto icons = FontFace::load(std::string(VG_SOURCE_DIR) + "/assets/blockdrop/Phosphor-Bold.ttf");
    ASSERT_TRUE(icons.ok()) << icons.error();
    // A private use code point has no meaning outside its font. A width above 10 at size 24 shows
    // that the text path gives it real room instead of dropping it.
    EXPECT_GT((*icons)->measure("\ue000", 24), 10.0f);
    auto canvas = Offscreen::create(40, 40);
    ASSERT_TRUE(canvas.ok());
    SdlBackend backend((*canvas)->renderer());
    (*canvas)->clear(BLACK);
    TextCmd t;
    t.face = *icons;
    t.size = 24;
    t.lines = {{"\ue000", 4, 30}};
    DrawList list;
    list.commands.push_back({t, {}, {}});
    backend.draw(list);
    EXPECT_EQ(backend.glyphs_rendered(), 1u);
    const RgbaImage img = (*canvas)->read();
    size_t lit = 0;
    // Steps over four bytes per pixel and tests red alone. The canvas is black and the text keeps
    // its default colour, which has to be light for this count to work.
    for (size_t i = 0; i < img.pixels.size(); i += 4) lit += img.pixels[i] > 128;
    EXPECT_GT(lit, 20u);
}

TEST(DrawList, clip_keeps_drawing_inside) {
    auto canvas = Offscreen::create(40, 20);
    ASSERT_TRUE(canvas.ok());
    SdlBackend backend((*canvas)->renderer());
    (*canvas)->clear(BLACK);
    DrawList list;
    list.commands.push_back(
        {RectCmd{0, 0, 40, 20, all(0), WHITE, {}, {}}, {}, ClipRect{0, 0, 20, 20}});
    backend.draw(list);
    const RgbaImage img = (*canvas)->read();
    // The index is (y * width + x) * 4, the red byte of a pixel. Pixel (5, 10) lies inside the 20
    // px clip and is white; pixel (30, 10) is inside the rectangle but beyond the clip, so it
    // stays black.
    EXPECT_EQ(img.pixels[(10 * 40 + 5) * 4], 255);
    EXPECT_EQ(img.pixels[(10 * 40 + 30) * 4], 0);
}

TEST(DrawList, png_and_jpeg_round_trip) {
    RgbaImage img{4, 2, std::vector<uint8_t>(4 * 2 * 4, 200)};
    const std::string png = (vg::testing::test_root() / "a.png").string();
    const std::string jpg = (vg::testing::test_root() / "a.jpg").string();
    ASSERT_TRUE(save_png(img, png).ok());
    ASSERT_TRUE(save_jpeg(img, jpg, 90).ok());
    auto back = load_png(png);
    ASSERT_TRUE(back.ok());
    // PNG is lossless, so a tolerance of 0 holds, alpha of 200 included.
    EXPECT_EQ(count_differing_pixels(*back, img, 0), 0u);
    auto j = decode_image_file(jpg);
    ASSERT_TRUE(j.ok());
    // JPEG is lossy and keeps no alpha, so the size is compared and the pixel values are not.
    EXPECT_EQ(j->width, 4);
}

// The bytes of a PNG of `image`, as an image asset would hold them.
std::shared_ptr<const std::vector<uint8_t>> png_bytes(const RgbaImage& image) {
    // Every call writes the same path, so a later call replaces the file; the bytes returned live
    // in memory and do not depend on it.
    const std::string path = (vg::testing::test_root() / "file.png").string();
    EXPECT_TRUE(save_png(image, path).ok());
    // Binary mode keeps a platform that translates line endings from altering the bytes, and the
    // stream buffer iterators below keep whitespace bytes that formatted reading would skip.
    std::ifstream in(path, std::ios::binary);
    return std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                        std::istreambuf_iterator<char>());
}

TEST(DrawList, an_image_without_pixels_is_decoded_from_its_file_bytes) {
    const ImagePixels pixels = checker(32);
    const RgbaImage source{32, 32, *pixels.rgba};
    // The copy shares the pixel buffer through its pointer. Setting that pointer to null below
    // affects the copy alone, so the first case still has its pixels.
    ImagePixels file_only = pixels;
    file_only.rgba = nullptr;
    file_only.encoded = png_bytes(source);
    RgbaImage drawn[2];
    int k = 0;
    for (const ImagePixels& p : {pixels, file_only}) {
        // A fresh backend each time, as after a change of renderer.
        auto canvas = Offscreen::create(32, 32);
        ASSERT_TRUE(canvas.ok());
        // Both images carry the same id and version, so with one shared backend the second could
        // be served from what the first left behind, and the decoding would go untested.
        SdlBackend backend((*canvas)->renderer());
        (*canvas)->clear(BLACK);
        DrawList list;
        list.commands.push_back({ImageCmd{0, 0, 32, 32, p, WHITE}, {}, {}});
        backend.draw(list);
        EXPECT_TRUE(backend.has_image(p.id, p.version));
        drawn[k++] = (*canvas)->read();
    }
    // Drawn at its own size, at whole pixels and with a white tint, the image needs no resampling
    // or blending, so both routes must give the source exactly.
    EXPECT_EQ(count_differing_pixels(drawn[0], source, 0), 0u);
    EXPECT_EQ(count_differing_pixels(drawn[1], source, 0), 0u);
}

TEST(DrawList, an_image_with_neither_pixels_nor_bytes_draws_nothing) {
    auto canvas = Offscreen::create(8, 8);
    ASSERT_TRUE(canvas.ok());
    SdlBackend backend((*canvas)->renderer());
    ImagePixels none = checker(8);
    none.rgba = nullptr;
    DrawList list;
    list.commands.push_back({ImageCmd{0, 0, 8, 8, none, WHITE}, {}, {}});
    backend.draw(list);
    // The draw has to get through without a source for the image, and must not record the id and
    // version as present.
    EXPECT_FALSE(backend.has_image(none.id, none.version));
}

// Inside a bordered rounded rectangle every pixel is the fill, the border or a blend of
// the two: none lets the black canvas show through where the corner's pieces meet the
// straight sides (at any radius, border width, scale and sub-pixel position).
TEST(DrawList, bordered_rounded_rect_leaves_no_gap_inside) {
    // The smallest channel of both colours is 100, so no blend of the two can go below it. Black
    // showing through by a tenth would bring that channel to about 90, while the limit of 99 below
    // leaves one step for rounding.
    const Color fill = Color::srgb_u8(200, 200, 100), border = Color::srgb_u8(100, 100, 200);
    // The largest radius needs 2 * 14 = 28 of the 30 px height, so no radius is clamped and the
    // distance formula below can use it unchanged.
    for (float radius : {3.0f, 8.0f, 10.0f, 12.0f, 14.0f}) {
        for (float width : {1.0f, 2.0f, 3.0f}) {
            for (float scale : {1.0f, 1.5f, 2.0f}) {
                for (float at : {2.0f, 2.25f, 2.5f}) {
                    auto canvas = Offscreen::create(100, 100);
                    ASSERT_TRUE(canvas.ok());
                    SdlBackend backend((*canvas)->renderer());
                    (*canvas)->clear(BLACK);
                    RectCmd rect{at, at, 40, 30, all(radius), fill, {}, {}};
                    for (int k = 0; k < 4; ++k)
                        rect.border[k] = width, rect.border_color[k] = border;
                    DrawList list;
                    // The farthest edge is (2.5 + 40) * 2 = 85, so the whole shape stays on the
                    // 100 px canvas at every scale.
                    list.commands.push_back({rect, Affine2{scale, 0, 0, scale, 0, 0}, {}});
                    backend.draw(list);
                    const RgbaImage img = (*canvas)->read();
                    // Pixels whose centre lies 1.5 px or more inside the outer edge.
                    const float x0 = at * scale, y0 = at * scale, x1 = (at + 40) * scale,
                                y1 = (at + 30) * scale, r = radius * scale;
                    for (int y = 0; y < img.height; ++y) {
                        for (int x = 0; x < img.width; ++x) {
                            const float px = x + 0.5f, py = y + 0.5f;
                            // How far the pixel centre lies beyond the corner circle's centre, or
                            // 0 along the straight part. With at 2, scale 1 and radius 8, that
                            // centre is at 10; pixel (5, 5) gives 4.5 both ways, a distance of
                            // 6.36, and so 1.64 px inside.
                            const float qx = std::max({x0 + r - px, px - (x1 - r), 0.0f});
                            const float qy = std::max({y0 + r - py, py - (y1 - r), 0.0f});
                            const float inside = std::min({px - x0, x1 - px, py - y0, y1 - py,
                                                           r - std::sqrt(qx * qx + qy * qy)});
                            // Pixels nearer the edge may be blended with the black canvas by
                            // anti-aliasing, so they are left out.
                            if (inside < 1.5f) continue;
                            const uint8_t* p =
                                &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
                            ASSERT_GE(std::min({p[0], p[1], p[2]}), 99)
                                << "pixel " << x << "," << y << " radius " << radius << " border "
                                << width << " scale " << scale << " at " << at;
                        }
                    }
                }
            }
        }
    }
}

// Rectangles drawn as filled rectangles and cached corner textures give the pixels the
// triangles gave, up to the rounding of blending once an edge pixel that two or three
// translucent layers (fill and border edges) share: random shapes of every kind,
// scales, sub-pixel places, clips and the canvas's own edges.
TEST(DrawList, rectangles_as_rectangles_look_as_triangles_did) {
    // The fixed seed makes a failure repeat on the same build. The standard leaves the
    // distributions' algorithms open, so another library may draw other shapes.
    std::mt19937 rng(7);
    auto real = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto whole = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    auto draw = [](const DrawList& list, bool triangles) {
        // The switch is static and so affects every backend in the process; it is put back after
        // drawing so that later tests use the normal path.
        SdlBackend::draw_rectangles_as_triangles(triangles);
        // The second pass draws from the cache.
        RgbaImage img = draw_fresh(list, 300, 200, Color::srgb_u8(20, 30, 40), 2);
        SdlBackend::draw_rectangles_as_triangles(false);
        return img;
    };
    int worst = 0;
    for (int i = 0; i < 150; ++i) {
        const float scale = std::array{1.0f, 1.25f, 1.5f, 2.0f}[whole(0, 3)];
        const bool sub = whole(0, 1) == 1;
        // Whole or fractional numbers for the entire rectangle, so edges that sit on whole units
        // get as much testing as those that do not.
        auto at = [&](float a, float b) { return sub ? real(a, b) : static_cast<float>(whole(a, b)); };
        // A radius of 100 is more than half the longest possible side (120), so it has to be
        // clamped; 0 gives square corners.
        const float r = std::array{0.0f, 3.0f, 8.0f, 12.0f, 20.0f, 100.0f}[whole(0, 5)];
        RectCmd rect{at(0, 20), at(0, 20), at(4, 120), at(4, 80), all(r),
                     Color::srgba(real(0, 1), real(0, 1), real(0, 1), whole(0, 2) ? 1 : real(0.2f, 1)),
                     {}, {}};
        if (whole(0, 4) == 0) rect.radii.top_left = {r / 2, r};
        const float width = static_cast<float>(whole(0, 3));
        for (int k = 0; k < 4; ++k) {
            rect.border[k] = width;
            rect.border_color[k] = whole(0, 3) ? Color::srgb_u8(230, 180, 50)
                                               : Color::srgba(0.2f, 0.5f, 0.9f, real(0.3f, 1));
        }
        const ClipRect clip = whole(0, 3) ? ClipRect{} : ClipRect{real(0, 60), real(0, 40), 250, 150};
        DrawList list;
        list.commands.push_back({rect, Affine2{scale, 0, 0, scale, real(0, 3), real(0, 3)}, clip});
        const RgbaImage before = draw(list, true), after = draw(list, false);
        // Bytes are promoted to int before subtracting, so a negative difference does not wrap.
        for (size_t p = 0; p < before.pixels.size(); ++p)
            if (p % 4 != 3)  // the canvas's alpha is never shown
                worst = std::max(worst, std::abs(before.pixels[p] - after.pixels[p]));
    }
    EXPECT_LE(worst, 1);
}

// Meshes are filled on the CPU for the software renderer: the picture must be the one
// SDL draws from the same triangles, opaque or translucent, overlapping, clipped, cut
// by the canvas's edges, between boxes drawn before and after them.
TEST(DrawList, meshes_filled_here_look_as_sdl_fills_them) {
    std::mt19937 rng(1234);
    auto real = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto whole = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    auto colour = [&] {
        // Two draws in five are opaque. The 0.5 is a marker that the next line replaces with a
        // random alpha, while 0 and 0.9 are used as they are.
        const float a = std::array{1.0f, 1.0f, 0.0f, 0.5f, 0.9f}[whole(0, 4)];
        return Color::srgba(real(0, 1), real(0, 1), real(0, 1), a == 0.5f ? real(0, 1) : a);
    };
    auto draw = [](const DrawList& list, bool through_sdl) {
        SdlBackend::draw_meshes_through_sdl(through_sdl);
        RgbaImage img = draw_fresh(list, 160, 120, Color::srgb_u8(20, 30, 40));
        SdlBackend::draw_meshes_through_sdl(false);
        return img;
    };
    int worst = 0;
    size_t differing = 0, covered = 0;
    for (int i = 0; i < 120; ++i) {
        DrawList list;
        list.commands.push_back(
            {RectCmd{real(0, 40), real(0, 40), 80, 60, all(6), colour(), {}, {}}, {}, {}});
        const ClipRect clip =
            whole(0, 3) ? ClipRect{} : ClipRect{real(0, 50), real(0, 40), real(80, 150), 110};
        for (int k = whole(1, 4); k > 0; --k) {
            MeshCmd mesh;
            const int kind = whole(0, 2);
            if (kind == 0) {  // a strip down to the bottom, like hills
                const Color top = colour().with_alpha(1), bottom = colour().with_alpha(1);
                // Thirteen columns run from x = -8 to 168.4 and down to 124, past three edges of
                // the 160 x 120 canvas.
                for (int s = 0; s <= 12; ++s) {
                    const auto n = static_cast<uint32_t>(mesh.positions.size());
                    mesh.positions.push_back({-8 + s * 14.7f, real(10, 100)});
                    mesh.positions.push_back({-8 + s * 14.7f, 124});
                    mesh.colors.insert(mesh.colors.end(), {top, bottom});
                    // Here n is this column's top vertex and n + 1 its bottom; n - 2 and n - 1
                    // belong to the column before. The first column has none before it, so it adds
                    // no triangles.
                    if (s > 0) mesh.indices.insert(mesh.indices.end(), {n - 2, n - 1, n, n - 1, n + 1, n});
                }
            } else if (kind == 1) {  // upright quads, of one colour or not, corners in any order
                const float x = real(-20, 150), y = real(-20, 110), w = real(1, 90), h = real(1, 60);
                mesh.positions = {{x, y}, {x, y + h}, {x + w, y}, {x + w, y + h}};
                std::shuffle(mesh.positions.begin(), mesh.positions.end(), rng);
                const Color c = colour();
                mesh.colors = {c, c, c, whole(0, 3) ? c : colour()};
                // Both lists name the same two triangles, the second one starting from another
                // vertex. After the shuffle their shared edge may be a side of the quad instead of
                // a diagonal, and then they overlap.
                mesh.indices = whole(0, 1) ? std::vector<uint32_t>{0, 1, 2, 1, 3, 2}
                                           : std::vector<uint32_t>{0, 1, 2, 2, 1, 3};
            } else {  // loose triangles of any winding, over each other
                for (int t = whole(1, 6); t > 0; --t) {
                    for (int v = 0; v < 3; ++v) {
                        // The index is taken before the position is added, so it is that of the
                        // vertex about to be pushed.
                        mesh.indices.push_back(static_cast<uint32_t>(mesh.positions.size()));
                        mesh.positions.push_back({real(-30, 190), real(-30, 150)});
                        mesh.colors.push_back(colour());
                    }
                }
            }
            const float scale = whole(0, 2) ? 1.0f : 1.5f;
            list.commands.push_back({mesh, Affine2{scale, 0, 0, scale, real(0, 3), real(0, 3)}, clip});
        }
        list.commands.push_back(
            {RectCmd{real(60, 100), real(40, 80), 40, 30, all(0), colour(), {}, {}}, {}, {}});
        const RgbaImage sdl = draw(list, true), here = draw(list, false);
        for (size_t p = 0; p < sdl.pixels.size(); p += 4) {
            int d = 0;
            for (size_t c = 0; c < 3; ++c)  // the canvas's alpha is never shown
                d = std::max(d, std::abs(sdl.pixels[p + c] - here.pixels[p + c]));
            worst = std::max(worst, d);
            differing += d > 0;
            covered += sdl.pixels[p] != 20 || sdl.pixels[p + 1] != 30;
        }
    }
    // Over 120 pictures this asks for more than 768,000 changed pixels, a third of the total, so
    // two equally empty pictures cannot pass.
    EXPECT_GT(covered, 120u * 160 * 120 / 3);  // the cases drew something
    EXPECT_EQ(worst, 0) << differing << " pixels differ";
}

// Glyphs wait in one batch while boxes clear of them are drawn, but a box over a text
// drawn before it still covers it, and a text drawn after a box still shows on it.
TEST(DrawList, a_box_over_a_waiting_text_covers_it) {
    auto canvas = Offscreen::create(120, 40);
    ASSERT_TRUE(canvas.ok());
    SdlBackend backend((*canvas)->renderer());
    (*canvas)->clear(BLACK);
    TextCmd text;
    text.face = outfit();
    text.size = 20;
    text.color = WHITE;
    text.lines = {{"MM", 4, 28}};
    TextCmd later = text;
    later.lines = {{"MM", 64, 28}};
    const Color box = Color::srgb_u8(40, 90, 200);
    DrawList list;
    list.commands.push_back({text, {}, {}});
    list.commands.push_back({RectCmd{100, 0, 20, 40, all(0), box, {}, {}}, {}, {}});  // clear of it
    list.commands.push_back({RectCmd{0, 0, 40, 40, all(0), box, {}, {}}, {}, {}});    // over it
    list.commands.push_back({RectCmd{60, 0, 40, 40, all(0), box, {}, {}}, {}, {}});
    list.commands.push_back({later, {}, {}});
    backend.draw(list);
    const RgbaImage img = (*canvas)->read();
    size_t covered = 0, shown = 0;
    for (int y = 2; y < 38; ++y) {  // inside the boxes' anti-aliased edges
        for (int x = 2; x < 98; ++x) {
            const uint8_t* p = &img.pixels[(static_cast<size_t>(y) * 120 + x) * 4];
            // The range is 2 to 37 both ways, 36 x 36 pixels, and each must be exactly the box
            // colour: one trace of the white text would lower the count.
            if (x < 38) covered += p[0] == 40 && p[1] == 90 && p[2] == 200;
            // The box has a red of 40, so red above 200 here can come only from the white text
            // drawn after it.
            if (x >= 62) shown += p[0] > 200;
        }
    }
    EXPECT_EQ(covered, 36u * 36u);
    EXPECT_GT(shown, 20u);
}

TEST(Tessellate, radii_are_clamped_like_css) {
    // Two radii of 50 need 100 px of a 60 px width, so all are scaled by 0.6 to 30. The height of
    // 200 has room to spare, yet the vertical radii shrink too, because one factor serves all
    // corners.
    const CornerRadii r = clamp_radii(all(50), 60, 200);
    EXPECT_FLOAT_EQ(r.top_left.x, 30);
    EXPECT_FLOAT_EQ(r.bottom_right.y, 30);
}

TEST(Tessellate, linear_colours_convert_to_srgb) {
    // A linear value of 0.2140 is about 0.5 in sRGB; 0 and 1 are the same in both.
    EXPECT_NEAR(Color::linear_rgba(0.2140f, 0, 1).r, 0.5f, 0.001f);
    EXPECT_FLOAT_EQ(Color::linear_rgba(0, 0, 1).b, 1.0f);
}

}  // namespace
