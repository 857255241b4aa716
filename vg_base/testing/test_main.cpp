// Test entry point: each test process gets a fresh private HOME, APPDATA, LOCALAPPDATA
// and TMPDIR, so tests run in parallel and never touch the real data folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "child_process.hpp"
#include "test_env.hpp"
#include "vg_base/panic.hpp"
#include "vg_base/thread_name.hpp"

namespace fs = std::filesystem;

namespace vg::testing {

const fs::path& test_root() {
    static fs::path root;
    return root;
}

#if defined(_WIN32)
namespace {
std::wstring wide(const std::string& utf8) {
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) {
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    }
    return out;
}
void put_wide(const std::string& name, const std::string& value) {
    // "NAME=" removes the variable from the C runtime's environment; the Win32 copy is
    // kept in step for the system calls that read it.
    _wputenv((wide(name) + L"=" + wide(value)).c_str());
    SetEnvironmentVariableW(wide(name).c_str(), value.empty() ? nullptr : wide(value).c_str());
}
}  // namespace

void set_env(const std::string& name, const std::string& value) {
    if (value.empty()) {
        // The C runtime cannot hold an empty value; the Win32 environment can.
        _wputenv((wide(name) + L"=").c_str());
        SetEnvironmentVariableW(wide(name).c_str(), L"");
    } else {
        put_wide(name, value);
    }
    if (name == "TMPDIR") {
        put_wide("TMP", value);
        put_wide("TEMP", value);
    }
}

void unset_env(const std::string& name) {
    put_wide(name, "");
    if (name == "TMPDIR") {
        put_wide("TMP", "");
        put_wide("TEMP", "");
    }
}
#else
void set_env(const std::string& name, const std::string& value) {
    setenv(name.c_str(), value.c_str(), 1);
}

void unset_env(const std::string& name) {
    unsetenv(name.c_str());
}
#endif

}  // namespace vg::testing

namespace {

// A new folder of this process's own under the temporary folder.
fs::path make_test_root() {
    const char* tmp = std::getenv("TMPDIR");
#if !defined(_WIN32)
    std::string pattern = std::string((tmp && *tmp) ? tmp : "/tmp") + "/vg-test-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    return made ? fs::path(made) : fs::path();
#else
    const fs::path base = (tmp && *tmp) ? fs::path(tmp) : fs::temp_directory_path();
    std::random_device seed;
    std::mt19937_64 pick(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = base / ("vg-test-" + std::to_string(pick() % 1'000'000'000));
        std::error_code ec;
        if (fs::create_directory(candidate, ec)) return candidate;
    }
    return {};
#endif
}

// The folder of the parent test process, for a child started by child_process.hpp.
fs::path parent_test_root() {
#if defined(_WIN32)
    const wchar_t* root = _wgetenv(L"VG_TEST_ROOT");
#else
    const char* root = std::getenv("VG_TEST_ROOT");
#endif
    return root ? fs::path(root) : fs::path();
}

}  // namespace

int main(int argc, char** argv) {
    vg::mark_main_thread();
    vg::install_terminate_handler();
    if (vg::testing::started_as_child(argc, argv)) {
        // A child works in its parent's folder and environment, and leaves them be.
        const_cast<fs::path&>(vg::testing::test_root()) = parent_test_root();
        return vg::testing::run_child_role(argc, argv);
    }
    const fs::path root = make_test_root();
    if (root.empty()) {
        std::perror("test folder");
        return 2;
    }
    const_cast<fs::path&>(vg::testing::test_root()) = root;
    for (const char* sub : {"home", "appdata", "localappdata", "tmp", "runtime"}) {
        fs::create_directories(root / sub);
    }
    using vg::testing::set_env;
    set_env("HOME", (root / "home").string());
    set_env("APPDATA", (root / "appdata").string());
    set_env("LOCALAPPDATA", (root / "localappdata").string());
    set_env("TMPDIR", (root / "tmp").string());
    set_env("XDG_RUNTIME_DIR", (root / "runtime").string());
    set_env("VG_TEST_ROOT", root.string());
    const std::pair<const char*, const char*> headless[] = {{"SDL_VIDEODRIVER", "offscreen"},
                                                            {"SDL_AUDIODRIVER", "dummy"},
                                                            {"SDL_FRAMEBUFFER_ACCELERATION", "0"}};
    for (const auto& [name, value] : headless) {
        if (!std::getenv(name)) set_env(name, value);
    }
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    if (!std::getenv("VG_KEEP_TEST_DIR")) fs::remove_all(root, ec);
    return rc;
}
