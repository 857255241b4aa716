// Whole frames through the headless harness: a small UI tree with rounded borders,
// outlines, a shadow, text and an image against a committed PNG, and the 2D scene
// drawn beneath the UI.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>

#include "engine/platform/render_target.hpp"
#include "engine/render/mesh2d.hpp"
#include "engine/render/offscreen.hpp"
#include "screenshot_util.hpp"
#include "ui_fixture.hpp"

namespace {

using namespace engine;
using ui_test::sized;
using ui_test::UiApp;

// Requests 240 by 160 pixels. The tests below index pixels by literal coordinates, such as (120,
// 100) in the scene test, so a change of size here means working those out again.
engine::testing::HeadlessOptions small_window() {
    engine::testing::HeadlessOptions o;
    o.window.requested_width = 240;
    o.window.requested_height = 160;
    return o;
}

// Copies the last rendered frame, so an h.step() has to come first. read_pixels fills w and h
// through its reference parameters. The pixels run row by row with four bytes each, which makes
// the offset of (x, y) equal to (y * width + x) * 4 throughout this file.
render::RgbaImage frame(UiApp& a) {
    render::RgbaImage img;
    uint32_t w = 0, h = 0;
    img.pixels = a.h.read_pixels(w, h);
    img.width = static_cast<int>(w);
    img.height = static_cast<int>(h);
    return img;
}

// Adds an opaque 24 by 24 image to the world's store. Red rises by 10 per column and green by 10
// per row, reaching 230 at index 23, which still fits a byte. No two pixels share a colour, so a
// shifted or flipped image fails a comparison.
Handle<Image> gradient(World& w) {
    Image img;
    img.width = 24;
    img.height = 24;
    img.rgba.resize(24 * 24 * 4);
    for (uint32_t y = 0; y < 24; ++y) {
        for (uint32_t x = 0; x < 24; ++x) {
            // For x = 3, y = 2 the offset is (2 * 24 + 3) * 4 = 204.
            uint8_t* p = &img.rgba[(y * 24 + x) * 4];
            p[0] = static_cast<uint8_t>(x * 10), p[1] = static_cast<uint8_t>(y * 10), p[2] = 160,
            p[3] = 255;
        }
    }
    return w.resource_mut<Assets<Image>>().add(std::move(img));
}

TEST(UiScreenshot, small_tree_matches_reference) {
    UiApp a(small_window());
    a.world().insert_resource(ClearColor{0.92f, 0.93f, 0.95f, 1});
    Node root;
    root.width = Val::percent(100);
    root.height = Val::percent(100);
    root.padding = UiRect::all(Val::px(16));
    root.column_gap = Val::px(16);
    root.align_items = AlignItems::FlexStart;
    const Entity r = a.root(root);
    Node card = sized(120, 80);
    card.border = UiRect::all(Val::px(3));
    card.padding = UiRect::all(Val::px(8));
    card.flex_direction = FlexDirection::Column;
    card.justify_content = JustifyContent::SpaceBetween;
    // Each border side has its own colour, so sides that are swapped or joined wrongly at the
    // rounded corners differ from the reference.
    const Entity c = a.spawn(r, card, BackgroundColor{Color::srgb_u8(255, 255, 250)},
                             BorderColor{Color::srgb_u8(220, 60, 60), Color::srgb_u8(60, 160, 60),
                                         Color::srgb_u8(60, 60, 220), Color::srgb_u8(220, 180, 0)},
                             BorderRadius::all(Val::px(14)),
                             BoxShadow::single({Color::srgba(0, 0, 0, 0.45f), Val::px(3),
                                                Val::px(5), Val::px(0), Val::px(8)}));
    const Entity title = a.text(c, "Vorrel", 22);
    a.world().insert(title, TextColor{Color::srgb_u8(30, 30, 40)},
                     TextShadow{{1, 1}, Color::srgba(0.9f, 0.5f, 0.1f, 0.6f)});
    const Entity sub = a.text(c, "Best 1200", 12);
    a.world().insert(sub, TextColor{Color::srgb_u8(90, 90, 110)});
    // The 24 by 24 gradient fills a 48 by 48 node, so the reference also covers an image drawn at
    // twice its size.
    Node pic = sized(48, 48);
    pic.margin.top = Val::px(10);
    a.spawn(r, pic, ImageNode{gradient(a.world()), Color::srgb_u8(255, 255, 255)},
            Outline{Val::px(2), Val::px(3), Color::srgb_u8(30, 120, 220)});
    a.h.step();
    a.h.step();
    ui_test::expect_matches_reference(frame(a), "ui_small_tree");
}

// Draws the gradient twice side by side, once from memory and once loaded from a PNG of the same
// pixels. PNG is lossless, so the two halves can be compared for exact equality, even after the
// loaded copy has dropped its decoded pixels.
TEST(UiScreenshot, a_file_image_gives_up_its_pixels_once_drawn_and_looks_the_same) {
    UiApp a(small_window());
    a.world().insert_resource(ClearColor{0, 0, 0, 1});
    const Handle<Image> made = gradient(a.world());
    // This reference points into the image store and is last used by save_png, before a second
    // image is added to that store.
    const Image& pixels = *a.world().resource<Assets<Image>>().get(made);
    const std::string path = (vg::testing::test_root() / "gradient.png").string();
    ASSERT_TRUE(
        render::save_png(
            {static_cast<int>(pixels.width), static_cast<int>(pixels.height), pixels.rgba}, path)
            .ok());
    std::ifstream in(path, std::ios::binary);
    auto file = AssetLoader<Image>::load(
        std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
        path);
    // ASSERT rather than EXPECT: the lines below dereference the result, which holds an image only
    // on success.
    ASSERT_TRUE(file.ok()) << file.error();
    ASSERT_TRUE(file->encoded);
    const Handle<Image> loaded = a.world().resource_mut<Assets<Image>>().add(std::move(*file));
    // The row places its children from the left: the image made in memory covers columns 0 to 23
    // and the loaded one columns 24 to 47.
    Node row = sized(240, 24);
    const Entity r = a.root(row);
    a.spawn(r, sized(24, 24), ImageNode{made, WHITE});
    a.spawn(r, sized(24, 24), ImageNode{loaded, WHITE});
    // The first frame draws both images. After it the loaded image has an empty rgba but keeps its
    // encoded bytes.
    a.h.step();
    const auto& images = a.world().resource<Assets<Image>>();
    EXPECT_TRUE(images.get(loaded)->rgba.empty());
    EXPECT_TRUE(images.get(loaded)->encoded);
    EXPECT_FALSE(images.get(made)->rgba.empty());  // made in memory: nothing to decode again
    // This frame is drawn after the decoded pixels are gone, so the comparison below shows that
    // drawing no longer needs them.
    a.h.step();
    const render::RgbaImage img = frame(a);
    // Column 36 is column 12 of the loaded image, where blue is 160 against a black background.
    // Without this check two missing images would compare as equal.
    EXPECT_GT(img.pixels[(static_cast<size_t>(12) * img.width + 36) * 4 + 2], 100);  // drawn
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(img.pixels[(static_cast<size_t>(y) * img.width + x) * 4 + c],
                          img.pixels[(static_cast<size_t>(y) * img.width + x + 24) * 4 + c])
                    << x << "," << y;
}

// Overwrites the pixels of an image that has already been drawn and expects the next frame to show
// them, with the handle and the node left alone.
TEST(UiScreenshot, an_image_changed_in_place_draws_its_new_pixels) {
    UiApp a(small_window());
    a.world().insert_resource(ClearColor{0, 0, 0, 1});
    const Handle<Image> made = gradient(a.world());
    a.spawn(a.root(sized(240, 24)), sized(24, 24), ImageNode{made, WHITE});
    a.h.step();
    // Reads a new frame on each call, so it can be used before and after the change. Pixel (12,
    // 12) lies well inside the image, away from its edges.
    const auto pixel = [&] {
        const render::RgbaImage img = frame(a);
        const uint8_t* p = &img.pixels[(static_cast<size_t>(12) * img.width + 12) * 4];
        return std::array<uint8_t, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(pixel()[2], 160);
    // Same buffer, same size: only the store knows it changed.
    Image* img = a.world().resource_mut<Assets<Image>>().get_mut(made);
    // Turns each pixel red and leaves its alpha at 255.
    for (size_t i = 0; i < img->rgba.size(); i += 4)
        img->rgba[i] = 255, img->rgba[i + 1] = img->rgba[i + 2] = 0;
    // frame() reads what was last drawn, so the new colour can appear only after another step.
    a.h.step();
    EXPECT_EQ(pixel(), (std::array<uint8_t, 3>{255, 0, 0}));
}

// An image drawn much smaller than its pixels is shown from a halved copy (the mean of
// each block), and drawn large again it shows every pixel.
TEST(UiScreenshot, an_image_drawn_small_then_large_shows_its_full_detail) {
    UiApp a(small_window());
    a.world().insert_resource(ClearColor{0, 0, 0, 1});
    Image stripes;  // one-pixel columns, white and black
    stripes.width = 96;
    stripes.height = 48;
    stripes.rgba.resize(96 * 48 * 4);
    for (uint32_t i = 0; i < 96 * 48; ++i) {
        // i % 96 is the column, so even columns are white and odd ones black in each row.
        const uint8_t v = (i % 96) % 2 == 0 ? 255 : 0;
        stripes.rgba[i * 4] = stripes.rgba[i * 4 + 1] = stripes.rgba[i * 4 + 2] = v;
        stripes.rgba[i * 4 + 3] = 255;
    }
    const Handle<Image> made = a.world().resource_mut<Assets<Image>>().add(std::move(stripes));
    // 96 by 48 pixels shown at 24 by 12 is a quarter of the size each way. One screen pixel stands
    // for a 4 by 4 block with two white and two black columns.
    const Entity shown = a.spawn(a.root(sized(240, 60)), sized(24, 12), ImageNode{made, WHITE});
    a.h.step();
    const auto red_at = [&](int x, int y) {
        const render::RgbaImage img = frame(a);
        return static_cast<int>(img.pixels[(static_cast<size_t>(y) * img.width + x) * 4]);
    };
    // The mean of white and black is 127.5. Picking single source pixels instead would give 0 or
    // 255, far outside the tolerance of 2.
    EXPECT_NEAR(red_at(10, 6), 128, 2);
    // The same node grows to the image's own size, one image pixel per screen pixel, so the
    // columns must come back as pure white and black.
    Node& node = *a.world().get_mut<Node>(shown);
    node.width = Val::px(96);
    node.height = Val::px(48);
    a.h.step();
    for (int x = 40; x < 44; ++x) EXPECT_EQ(red_at(x, 20), x % 2 == 0 ? 255 : 0) << x;
}

// Checks a mesh and a UI node in one frame, then swaps the mesh behind its handle and checks the
// frame again.
TEST(UiScreenshot, scene_meshes_draw_beneath_the_ui) {
    UiApp a(small_window());
    a.world().insert_resource(ClearColor{0, 0, 0, 1});
    Mesh tri;
    tri.positions = {{-100, -70, 0}, {100, -70, 0}, {0, 70, 0}};
    tri.colors = {{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}};
    tri.indices = {0, 1, 2};
    const Handle<Mesh> mesh = a.world().resource_mut<Assets<Mesh>>().add(std::move(tri));
    a.world().spawn(Camera2d{});
    a.world().spawn(Mesh2d{mesh}, Transform{});
    Node cover = sized(20, 20);
    a.root(cover, BackgroundColor{Color::srgb_u8(0, 0, 255)});
    a.h.step();
    const render::RgbaImage img = frame(a);
    auto at = [&](int x, int y) {
        return &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
    };
    EXPECT_EQ(at(120, 100)[0], 255);  // the triangle around the window centre
    EXPECT_EQ(at(120, 100)[2], 0);
    EXPECT_EQ(at(10, 10)[2], 255);  // the UI node over it
    EXPECT_EQ(at(10, 10)[0], 0);
    EXPECT_EQ(at(120, 5)[0], 0);  // y up: the apex is at the top, nothing above it

    // Replacing the mesh in place changes what every user of the handle draws.
    Mesh green;
    green.positions = {{-100, -70, 0}, {100, -70, 0}, {0, 70, 0}};
    green.colors = {{0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}};
    green.indices = {0, 1, 2};
    // Stores the green mesh under the existing handle. The entity with the Mesh2d is not touched,
    // so a colour change can come only from the store.
    a.world().resource_mut<Assets<Mesh>>().insert(mesh, std::move(green));
    a.h.step();
    const render::RgbaImage next = frame(a);
    // The same pixel (120, 100) that was red in the first frame.
    const uint8_t* p = &next.pixels[(100 * static_cast<size_t>(next.width) + 120) * 4];
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 255);
}

}  // namespace
