// Small file helpers for the store tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace store_test {

// Returns the raw bytes; a path that cannot be opened gives an empty string, just like an empty
// file.
inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the whole content. The parent folder must exist.
inline void put(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace store_test
