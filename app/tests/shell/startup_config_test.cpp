/*
 * Checks the start-up choices made before a window exists: its size, read from an optional text
 * setting and then limited, and the folder the assets come from. Parsing and limiting are separate
 * steps, so a huge but valid number passes the first and is cut by the second. The folder choice
 * looks at the disk, so its test builds real directories first.
 */
#include "vorrel_games/shell/startup_config.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_env.hpp"

using namespace vorrel_games::shell;
namespace fs = std::filesystem;

TEST(WindowSize, parses_the_setting_or_falls_back_for_both_sides) {
    struct Case {
        std::optional<std::string> value;
        WindowSize expected;
    };
    // A bad half rejects the whole setting, so "500x" gives the default for both sides and does
    // not keep 500. The largest 32-bit value, 4294967295, parses; one more overflows and falls
    // back.
    const WindowSize d = DEFAULT_WINDOW_SIZE;
    const Case cases[] = {
        {std::nullopt, d},
        {"", d},
        {"\xff\xfe", d},
        {"1280x800", {1280, 800}},
        {" 500 x 900 ", {500, 900}},
        {"\xC2\xA0"
         "500\tx\xE2\x80\x83"
         "900",
         {500, 900}},  // Unicode spaces trim too
        {"+500x+900", {500, 900}},
        {"500X900", d},
        {"500x", d},
        {"x900", d},
        {"500x900x2", d},
        {"-500x900", d},
        {"5 00x900", d},
        {"1e3x900", d},
        {"500x4294967296", d},
        {"+x900", d},
        {"4294967295x1", {4294967295u, 1}},
        {"0x0", {0, 0}},
    };
    for (const auto& c : cases) {
        const auto got =
            parse_window_size(c.value ? std::optional<std::string_view>(*c.value) : std::nullopt);
        EXPECT_EQ(got, c.expected) << (c.value ? *c.value : "<unset>");
    }
}

TEST(WindowSize, oversized_sides_are_clamped_before_the_window_is_made) {
    EXPECT_EQ(clamp_window_size({4294967295u, 900}), (WindowSize{16384, 900}));
    EXPECT_EQ(clamp_window_size({16384, 16385}), (WindowSize{16384, 16384}));
    EXPECT_EQ(clamp_window_size({0, 0}), (WindowSize{0, 0}));
}

TEST(AssetFolder, follows_the_asset_root_and_the_bundle_layout) {
    const fs::path root = vg::testing::test_root();
    fs::create_directories(root / "App/Contents/MacOS");
    fs::create_directories(root / "App/Contents/Resources/assets");
    fs::create_directories(root / "Other/MyContents/MacOS");
    // Has the bundle layout but no Resources/assets, so it falls back to plain "assets".
    fs::create_directories(root / "Bare/Contents/MacOS");

    EXPECT_EQ(asset_folder_for(true, root / "App/Contents/MacOS/vorrel-games"), "assets");
    EXPECT_EQ(asset_folder_for(false, root / "App/Contents/MacOS/vorrel-games"),
              "../Resources/assets");
    EXPECT_EQ(asset_folder_for(false, root / "Other/MyContents/MacOS/vorrel-games"), "assets");
    EXPECT_EQ(asset_folder_for(false, root / "Bare/Contents/MacOS/vorrel-games"), "assets");
    EXPECT_EQ(asset_folder_for(false, fs::path("vorrel-games")), "assets");
    EXPECT_EQ(asset_folder_for(false, std::nullopt), "assets");
}
