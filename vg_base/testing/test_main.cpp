// Test entry point: each test process gets a fresh private HOME, APPDATA, LOCALAPPDATA
// and TMPDIR, so tests run in parallel and never touch the real data folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "vg_base/panic.hpp"
#include "vg_base/thread_name.hpp"
#include "test_env.hpp"

namespace fs = std::filesystem;

namespace vg::testing {

const fs::path& test_root() {
    static fs::path root;
    return root;
}

}  // namespace vg::testing

int main(int argc, char** argv) {
    vg::mark_main_thread();
    vg::install_terminate_handler();
    const char* tmp = std::getenv("TMPDIR");
    std::string base = (tmp && *tmp) ? tmp : "/tmp";
    std::string pattern = base + "/vg-test-XXXXXX";
    char* made = mkdtemp(pattern.data());
    if (!made) {
        std::perror("mkdtemp");
        return 2;
    }
    const fs::path root = made;
    const_cast<fs::path&>(vg::testing::test_root()) = root;
    for (const char* sub : {"home", "appdata", "localappdata", "tmp", "runtime"}) {
        fs::create_directories(root / sub);
    }
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("APPDATA", (root / "appdata").c_str(), 1);
    setenv("LOCALAPPDATA", (root / "localappdata").c_str(), 1);
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    if (!std::getenv("VG_KEEP_TEST_DIR")) fs::remove_all(root, ec);
    return rc;
}
