/*
 * Checks loading of assets from disk through the whole engine: a test writes files under a
 * temporary game folder, builds a headless app, asks the asset server for paths and gets handles
 * back at once. A worker reads and decodes in the background, and its results enter the typed
 * stores and become events at the start of a later frame, so a test has to run a frame before it
 * looks at them. An environment variable that the fixture sets points the server at the test
 * folder, so the app must be built after that setup.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/assets/asset_server.hpp"
#include "engine/testing/headless.hpp"
#include "test_env.hpp"

namespace engine {

// An asset type whose loader panics on whatever bytes it gets, which lets a test break the worker
// on purpose. The panic text carries the path as it was passed to load, relative to the asset
// folder.
struct Boom {};
template <>
struct AssetLoader<Boom> {
    static vg::Result<Boom> load(std::vector<uint8_t>, const std::string& path) {
        VG_PANIC("cannot make sense of {}", path);
    }
};

namespace {

namespace fs = std::filesystem;

// SetUp runs before each test and overwrites the variable, so a test that unsets it leaves the
// next one unaffected. Only the fonts subfolder is made here, and a file in another subfolder
// would need its folder created first.
struct AssetsTest : ::testing::Test {
    fs::path root = vg::testing::test_root() / "game";
    void SetUp() override {
        fs::create_directories(root / "assets" / "fonts");
        setenv("ENGINE_ASSET_ROOT", root.c_str(), 1);
    }
    void write(const std::string& rel, const std::string& bytes) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a load can read it.
        std::ofstream(root / "assets" / rel, std::ios::binary) << bytes;
    }
    void write_png(const std::string& rel, int w, int h) {
        // RGBA32 puts the bytes in memory as red, green, blue, alpha on either endianness, so the
        // fill below reads back as rgba[0] == 10 and rgba[2] == 30.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 20, 30, 255));
        ASSERT_EQ(IMG_SavePNG(s, (root / "assets" / rel).c_str()), 0);
        SDL_FreeSurface(s);
    }
    // Runs frames until the worker is done and its results are in.
    static void settle(testing::HeadlessApp& h) {
        // The wait has to come first: the step takes in what the worker has finished, so stepping
        // earlier could leave a load pending.
        h.world().resource<AssetServer>().wait_idle();
        h.step();
    }
};

TEST_F(AssetsTest, same_path_same_handle_and_states_through_loading) {
    // Four tag bytes plus 60 zeros make the 64 bytes expected of the stored font. The tag is
    // enough for the loader to accept it as a font, with no real glyph data.
    write("fonts/Face.ttf", std::string("true") + std::string(60, '\0'));
    write_png("pic.png", 3, 2);
    testing::HeadlessApp h;
    auto& server = h.world().resource<AssetServer>();
    const Handle<Font> font = server.load<Font>("fonts/Face.ttf");
    EXPECT_EQ(server.load<Font>("fonts/Face.ttf"), font);
    const Handle<Image> img = server.load<Image>("pic.png");
    // Holds even if the worker is already done, because no frame has run since the request.
    EXPECT_NE(server.load_state(font), LoadState::Loaded);  // finished only at frame start
    settle(h);
    EXPECT_EQ(server.load_state(font), LoadState::Loaded);
    EXPECT_TRUE(server.is_loaded_with_dependencies(font));
    EXPECT_EQ(server.load_status(img).dependencies, LoadState::Loaded);
    ASSERT_NE(h.world().resource<Assets<Font>>().get(font), nullptr);
    EXPECT_EQ(h.world().resource<Assets<Font>>().get(font)->bytes->size(), 64u);
    const Image* image = h.world().resource<Assets<Image>>().get(img);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 3u);
    EXPECT_EQ(image->height, 2u);
    EXPECT_EQ(image->rgba[0], 10);
    EXPECT_EQ(image->rgba[2], 30);
    EXPECT_FALSE(server.any_loading());
    auto events = h.world().resource<Messages<AssetEvent<Image>>>().current();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].handle, img);
}

TEST_F(AssetsTest, a_missing_file_fails_is_logged_once_and_never_retried) {
    LogCapture log;
    testing::HeadlessApp h;
    auto& server = h.world().resource<AssetServer>();
    const Handle<Image> missing = server.load<Image>("nope.png");
    // The file is written before its load is asked for, as the worker may open it straight away.
    write("bad.png", "not an image");
    const Handle<Image> bad = server.load<Image>("bad.png");
    write("fonts/notafont.ttf", "hello, this is text and not a font");
    const Handle<Font> notfont = server.load<Font>("fonts/notafont.ttf");
    settle(h);
    EXPECT_EQ(server.load_state(missing), LoadState::Failed);
    EXPECT_EQ(server.load_state(bad), LoadState::Failed);
    EXPECT_EQ(server.load_state(notfont), LoadState::Failed);
    EXPECT_FALSE(server.is_loaded_with_dependencies(missing));
    write_png("nope.png", 1, 1);  // appears later: still failed, no second try
    EXPECT_EQ(server.load<Image>("nope.png"), missing);
    settle(h);
    h.step();
    EXPECT_EQ(server.load_state(missing), LoadState::Failed);
    // The second request and the extra frames must not add another line to the log.
    EXPECT_EQ(log.count_containing("nope.png"), 1u);
    EXPECT_EQ(h.world().resource<Assets<Image>>().get(missing), nullptr);
}

TEST_F(AssetsTest, handles_not_from_this_server_are_unknown_and_code_made_assets_are_stored) {
    testing::HeadlessApp h;
    auto& server = h.world().resource<AssetServer>();
    auto& images = h.world().resource_mut<Assets<Image>>();
    const Handle<Image> made = images.add(Image{1, 1, {1, 2, 3, 4}, nullptr});
    // The store made this handle, not the server, so the server has no load state for it even
    // though the image exists.
    EXPECT_EQ(server.load_state(made), LoadState::Unknown);
    EXPECT_EQ(server.load_state(Handle<Font>{}), LoadState::Unknown);
    // A 2 by 1 image needs 2 * 1 * 4 = 8 bytes. Inserting under a live handle replaces the value
    // and keeps the handle.
    images.insert(made, Image{2, 1, std::vector<uint8_t>(8, 0), nullptr});
    EXPECT_EQ(images.get(made)->width, 2u);
    h.step();
    auto events = h.world().resource<Messages<AssetEvent<Image>>>().current();
    // Both changes fell in the same frame and are reported separately and in order, not merged
    // into one.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, AssetEvent<Image>::Kind::Added);
    EXPECT_EQ(events[1].kind, AssetEvent<Image>::Kind::Modified);
}

TEST_F(AssetsTest, the_root_is_the_environment_override_then_the_folder) {
    EXPECT_EQ(AssetServer::default_root(), root);
    AssetServer server(root, "media");
    EXPECT_EQ(server.resolve("fonts/a.ttf"), root / "media" / "fonts/a.ttf");
    unsetenv("ENGINE_ASSET_ROOT");
    // With the variable gone a fallback root is still found.
    EXPECT_FALSE(AssetServer::default_root().empty());
}

TEST_F(AssetsTest, the_harness_has_a_load_asked_for_in_a_frame_in_by_the_next) {
    write_png("pic.png", 2, 2);
    testing::HeadlessApp h;
    struct Asked {
        Handle<Image> image;
    };
    h.world().insert_resource(Asked{});
    h.app().add_systems(
        Update, system("ask", [](Res<AssetServer> server, ResMut<Asked> asked, Local<bool> done) {
            // The system runs every frame, and the local flag limits it to one request, made in
            // the first step.
            if (*done) return;
            *done = true;
            asked->image = server->load<Image>("pic.png");
        }));
    h.step();
    const Handle<Image> img = h.world().resource<Asked>().image;
    // Nothing here calls wait_idle, so the harness's own step has to wait for the worker before
    // the frame begins.
    h.step();
    EXPECT_EQ(h.world().resource<AssetServer>().load_state(img), LoadState::Loaded);
    EXPECT_NE(h.world().resource<Assets<Image>>().get(img), nullptr);
}

TEST_F(AssetsTest, a_panic_while_decoding_fails_that_asset_and_the_worker_goes_on) {
    write("boom.bin", "x");
    write("fonts/Face.ttf", std::string("true") + std::string(60, '\0'));
    std::vector<std::string> reported;
    auto previous =
        vg::set_fatal_hook([&](const vg::PanicInfo& info) { reported.push_back(info.message); });
    // The hook is in place before the app exists, so a panic during decoding is recorded in the
    // list instead of going to the previous hook.
    testing::HeadlessApp h;
    register_asset<Boom>(h.app());
    auto& server = h.world().resource<AssetServer>();
    const Handle<Boom> boom = server.load<Boom>("boom.bin");
    // Asked for after the panicking asset, so its success shows that the worker survived.
    const Handle<Font> font = server.load<Font>("fonts/Face.ttf");
    settle(h);
    // The hook refers to a local vector and must be taken out before that vector goes away. The
    // settle above ensures that the worker has finished using it.
    vg::set_fatal_hook(previous);
    EXPECT_EQ(server.load_state(boom), LoadState::Failed);
    EXPECT_EQ(server.load_state(font), LoadState::Loaded);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "cannot make sense of boom.bin");
}

}  // namespace
}  // namespace engine
