// The private folder each test process runs in (see test_main.cpp).
#pragma once

#include <filesystem>

namespace vg::testing {

// The process's private test folder; HOME, APPDATA, LOCALAPPDATA and TMPDIR are
// folders inside it.
const std::filesystem::path& test_root();

}  // namespace vg::testing
