// The outer frame of every per-player file: {"version":1,"players":{key: record, …}}.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vg_base/result.hpp"
#include "vg_core/json/value.hpp"

namespace vg_core {

// The format version every writer writes.
inline constexpr std::uint64_t FILE_VERSION = 1;

struct Frame {
    std::uint64_t version = FILE_VERSION;
    // Key text to the player's raw value; a key given twice keeps its last value.
    json::Object players;
};

// Reads a frame: one JSON value nested at most `max_depth` levels, either an object
// with exactly one "version" (a non-negative integer) and one "players" (an object),
// other members skipped, or an array of exactly those two values.
[[nodiscard]] vg::Result<Frame> read_frame(std::string_view bytes, std::size_t max_depth);
// Reads the frame from an already parsed value.
[[nodiscard]] vg::Result<Frame> frame_from_value(json::Value value);

// The compact text of the frame with version 1: "version" first, then the players in
// ascending byte order of their keys. Fails only on text that is not valid UTF-8.
[[nodiscard]] vg::Result<std::string> write_frame(const json::Object& players);

}  // namespace vg_core
