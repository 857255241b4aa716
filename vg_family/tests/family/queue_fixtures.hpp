// Small builders for queue tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "test_env.hpp"
#include "vg_family/queue/score.hpp"

namespace vg_family::testing {

// Sets just the given fields; detail, tries, last_try and not_mine keep the defaults of
// PendingScore. The caller picks ids that differ.
inline queue::PendingScore score(std::string id, int64_t person = 0,
                                 std::optional<int64_t> played_at = std::nullopt,
                                 std::string game = "blockdrop", uint32_t points = 10) {
    queue::PendingScore s;
    s.id = std::move(id);
    s.person_id = person;
    s.game = std::move(game);
    s.score = points;
    s.played_at = played_at;
    return s;
}

// Binary mode keeps line endings as they are. A file that can't be opened reads as an empty
// string.
inline std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the old content; the folder must exist already. The temporary stream closes at the end
// of the statement, so the bytes can be read right after.
inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Builds the path without creating anything.
inline std::filesystem::path data_path(const std::string& name) {
    return vg::testing::test_root() / "data" / name;
}

}  // namespace vg_family::testing
