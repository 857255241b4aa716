// Comparing a drawn frame with a committed PNG; VG_UPDATE_SCREENSHOTS=1 rewrites the
// reference instead.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/offscreen.hpp"
#include "test_env.hpp"

namespace ui_test {

inline void expect_matches_reference(const engine::render::RgbaImage& image,
                                     const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path ref = fs::path(VG_SOURCE_DIR) / "engine/tests/ui/screenshots" / (name + ".png");
    const char* update = std::getenv("VG_UPDATE_SCREENSHOTS");
    if (update != nullptr && std::string(update) == "1") {
        ASSERT_TRUE(engine::render::save_png(image, ref.string()).ok());
        return;
    }
    const fs::path actual = vg::testing::test_root() / (name + ".png");
    (void)engine::render::save_png(image, actual.string());
    auto expected = engine::render::load_png(ref.string());
    ASSERT_TRUE(expected.ok()) << expected.error();
    ASSERT_EQ(expected->width, image.width);
    ASSERT_EQ(expected->height, image.height);
    // Small differences in rasterisation are allowed; a misplaced shape is not.
    const size_t off = engine::render::count_differing_pixels(*expected, image, 24);
    EXPECT_LE(off, static_cast<size_t>(image.width * image.height / 500))
        << "frame differs from " << ref << " (drawn frame saved as " << actual << ")";
}

}  // namespace ui_test
