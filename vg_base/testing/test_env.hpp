// The private folder each test process runs in (see test_main.cpp), and setting the
// environment the same way on every system.
#pragma once

#include <filesystem>
#include <string>

namespace vg::testing {

// The process's private test folder; HOME, APPDATA, LOCALAPPDATA and TMPDIR are
// folders inside it.
const std::filesystem::path& test_root();

// Sets or removes an environment variable (UTF-8 text). On Windows through the wide
// C runtime, which is where the code under test reads folders from; setting TMPDIR
// there also sets TMP and TEMP, which the system's temporary-folder call reads.
void set_env(const std::string& name, const std::string& value);
void unset_env(const std::string& name);

}  // namespace vg::testing
