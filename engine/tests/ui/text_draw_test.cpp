// Text drawn by the SDL backend against the width measured for layout: the ink of a line
// stays inside the box measure() gives it, and no glyph goes missing on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/platform/render_target.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/font_face.hpp"
#include "engine/render/offscreen.hpp"
#include "engine/render/sdl_backend.hpp"
#include "ui_fixture.hpp"

namespace {

using namespace engine;
using namespace engine::render;

// Draws text into an offscreen canvas or a headless window, then scans the pixels for ink and
// compares the inked columns with the positions that the font or the layout predicted. The direct
// tests go from face() to draw_line() to at(), while the wrapped one builds a UiApp and reads back
// its window. Text is white on black throughout, so one colour channel is enough to tell ink from
// background, faint edges included. A helper that fails records it and returns null or an empty
// image, and the calling test then stops at its own ASSERT.
const char* const KEYS_LINE =
    "Keys: arrows move \u00b7 1-9 fill in \u00b7 N notes \u00b7 Backspace erase \u00b7 Z undo "
    "\u00b7 H hint \u00b7 Esc back \u00b7 Tab for buttons";

// EXPECT rather than ASSERT, since a googletest ASSERT can't be used in a function that returns a
// value. Callers must check the result for null.
std::shared_ptr<FontFace> face(const std::string& file) {
    auto f = FontFace::load(std::string(VG_SOURCE_DIR) + "/assets/fonts/" + file);
    EXPECT_TRUE(f.ok()) << (f.ok() ? "" : f.error());
    return f.ok() ? *f : nullptr;
}

// One white line on black, placed at (x, baseline) in units that `scale` maps to pixels.
RgbaImage draw_line(const std::shared_ptr<FontFace>& font, float size, const std::string& text,
                    float x, float baseline, float scale, int width, int height) {
    auto canvas = Offscreen::create(width, height);
    EXPECT_TRUE(canvas.ok());
    // The empty image is caught by the callers' check that its width is above zero.
    if (!canvas.ok()) return {};
    SdlBackend backend((*canvas)->renderer());
    (*canvas)->clear(BLACK);
    TextCmd t;
    t.face = font;
    t.size = size;
    // Position and size are both in unscaled units; the transform of the command scales them
    // together.
    t.lines = {{text, x, baseline}};
    t.color = WHITE;
    DrawList list;
    // A uniform scale without translation: x = 40.6 at scale 2 lands at pixel 81.2.
    list.commands.push_back({t, Affine2{scale, 0, 0, scale, 0, 0}, {}});
    backend.draw(list);
    return (*canvas)->read();
}

// Reads the first of the four bytes of a pixel. There is no bounds check, so x and y must lie
// inside the image.
uint8_t at(const RgbaImage& img, int x, int y) {
    return img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
}

TEST(TextDraw, ink_stays_inside_the_measured_box) {
    struct Case {
        const char* font;
        float size;
        const char* text;
        float x;
        float scale;
    };
    const Case cases[] = {
        {"Outfit-Regular.ttf", 12, KEYS_LINE, 16.0f, 1},
        {"Outfit-Regular.ttf", 12, KEYS_LINE, 31.37f, 1},
        {"Outfit-Bold.ttf", 12, KEYS_LINE, 7.5f, 1},
        {"Outfit-Regular.ttf", 13, "Fit the blocks, clear the lines", 62.71f, 1},
        {"Outfit-Regular.ttf", 13, "Roll the hills, fly past sunset", 221.4f, 1},
        {"Outfit-Regular.ttf", 22, "AVATAR Tow Yoga WAVE", 3.25f, 1},
        {"Outfit-Bold.ttf", 17, "jiffy little offset outfitted", 100.9f, 1},
        {"Outfit-Regular.ttf", 14, "T\u00e9l\u00e9 j\u00a0fjord \u00c0VA", 40.6f, 2},
        {"Outfit-Bold.ttf", 36, "Vorrel Games", 0.45f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.font << " " << c.size << " \"" << c.text << "\" at "
                                          << c.x << " x" << c.scale);
        const auto font = face(c.font);
        ASSERT_TRUE(font);
        const float width = font->measure(c.text, c.size);
        // The baseline at twice the font size leaves room for ascenders above and one more size
        // below for descenders. The 24 extra columns let ink that overruns the box show up instead
        // of being cut off by the image edge.
        const RgbaImage img = draw_line(font, c.size, c.text, c.x, 2 * c.size, c.scale,
                                        static_cast<int>(std::ceil((c.x + width) * c.scale)) + 24,
                                        static_cast<int>(3 * c.size * c.scale));
        ASSERT_GT(img.width, 0);
        // Pixels the box touches, even in part.
        const int first = static_cast<int>(std::floor(c.x * c.scale));
        // The last column is inclusive: a box ending at 100.2 touches column 100, one ending at
        // exactly 100 touches 99.
        const int last = static_cast<int>(std::ceil((c.x + width) * c.scale)) - 1;
        // With no ink at all these start values survive, and the two fill checks at the end fail
        // on them.
        int left = img.width, right = -1;
        for (int y = 0; y < img.height; ++y) {
            for (int x = 0; x < img.width; ++x) {
                if (at(img, x, y) > 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        EXPECT_GE(left, first);
        EXPECT_LE(right, last);
        // And the line fills its box: nothing is drawn narrower than laid out either.
        EXPECT_LE(left, first + static_cast<int>(std::ceil(0.2f * c.size * c.scale)));
        // The slack is a fifth of the font size, rounded up, for the blank margin glyphs have at
        // their sides: 3 px at size 12, 6 px at size 14 and scale 2.
        EXPECT_GE(right, last - static_cast<int>(std::ceil(0.2f * c.size * c.scale)));
    }
}

// The same through layout: a long line broken to fit a 398 px box, in each justification.
TEST(TextDraw, wrapped_lines_are_drawn_inside_their_laid_out_box) {
    for (const JustifyText justify : {JustifyText::Left, JustifyText::Center, JustifyText::Right}) {
        SCOPED_TRACE(static_cast<int>(justify));
        // A 430 px window less 16 px of padding on both sides leaves the 398 px of the box.
        engine::testing::HeadlessOptions o;
        o.window.requested_width = 430;
        o.window.requested_height = 80;
        ui_test::UiApp a(o);
        // The clear colour has to be black, as the scan below takes a nonzero channel for ink.
        a.world().insert_resource(ClearColor{0, 0, 0, 1});
        Node root = ui_test::full();
        root.padding = UiRect::all(Val::px(16));
        // Keeps the box from stretching to the height of the root, so that its height is that of
        // its lines.
        root.align_items = AlignItems::FlexStart;
        Node box;
        box.width = Val::px(398);
        const Entity text = a.spawn(a.root(root), box, Text{KEYS_LINE}, TextFont{a.font, 12},
                                    TextColor{WHITE}, TextLayout{justify, LineBreak::WordBoundary});
        a.h.step();
        // The line height is 14.4 px for the 12 px font, which is 921.6 sixty-fourths and is held
        // to 921; two lines make 28.78125 px.
        ASSERT_NEAR(a.computed(text).size.x, 398, 0.01);
        // Two lines, each held to a sixty-fourth of a pixel.
        ASSERT_NEAR(a.computed(text).size.y, 2 * std::floor(14.4f * 64) / 64, 0.001);
        uint32_t w = 0, h = 0;
        const std::vector<uint8_t> px = a.h.read_pixels(w, h);
        int left = static_cast<int>(w), right = -1;
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                if (px[(static_cast<size_t>(y) * w + x) * 4] > 0) {
                    left = std::min(left, static_cast<int>(x));
                    right = std::max(right, static_cast<int>(x));
                }
            }
        }
        EXPECT_GE(left, 16);
        // The right edge, 414, is exclusive: column 413 is the last that may hold ink.
        EXPECT_LT(right, 16 + 398);
    }
}

// Thin letters at many fractional positions: each one inks its own cell (from its pen to
// the next glyph's pen) at full strength, where a glyph squeezed by a pixel would not.
TEST(TextDraw, every_glyph_of_a_line_inks_its_cell) {
    const auto font = face("Outfit-Regular.ttf");
    ASSERT_TRUE(font);
    for (const std::string text : {"Fit the blocks", "Roll the hills", "illicit fillip"}) {
        for (const float size : {12.0f, 13.0f, 17.0f}) {
            const std::vector<float> pens = font->pen_positions(text, size);
            // One pen per byte plus the end of the line. The texts are plain ASCII, so byte i is
            // also glyph i, and pens[i + 1] exists for the last glyph too.
            ASSERT_EQ(pens.size(), text.size() + 1);
            EXPECT_FLOAT_EQ(pens.back(), font->measure(text, size));
            // The step is not a whole number, so the twelve starts fall at different fractions of
            // a pixel: 0.3, 23.67, 47.04, 70.41 and so on.
            for (float x = 0.3f; x < 260.0f; x += 23.37f) {
                SCOPED_TRACE(::testing::Message()
                             << "\"" << text << "\" " << size << " px at " << x);
                const RgbaImage img =
                    draw_line(font, size, text, x, 2 * size, 1,
                              static_cast<int>(x + pens.back()) + 8, static_cast<int>(3 * size));
                ASSERT_GT(img.width, 0);
                for (size_t i = 0; i < text.size(); ++i) {
                    if (text[i] == ' ') continue;
                    // The cell is widened to whole pixels: pens at 12.4 and 15.2 give columns 12
                    // to 15, x1 being exclusive.
                    const int x0 = static_cast<int>(std::floor(x + pens[i]));
                    const int x1 = static_cast<int>(std::ceil(x + pens[i + 1]));
                    uint8_t best = 0;
                    for (int y = 0; y < img.height; ++y) {
                        for (int px = x0; px < x1 && px < img.width; ++px)
                            best = std::max(best, at(img, px, y));
                    }
                    // The brightest pixel decides, so soft edges next to a stem don't count
                    // against the glyph.
                    EXPECT_GE(best, 200) << "glyph " << i << " '" << text[i] << "'";
                }
            }
        }
    }
}

}  // namespace
