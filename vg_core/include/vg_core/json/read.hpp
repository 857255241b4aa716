// The strict JSON reader: exactly one value, nothing but JSON white space around it,
// well-formed UTF-8, no lone surrogates, and no deeper nesting than the caller allows.
#pragma once

#include <cstddef>
#include <string_view>

#include "vg_base/result.hpp"
#include "vg_core/json/value.hpp"

namespace vg_core::json {

// What a member name occurring twice in one object means.
enum class Repeats : std::uint8_t {
    Refuse,    // the text is refused
    LastWins,  // the last value is kept; the object lists the name in repeated()
};

struct ReadOptions {
    // Arrays and objects may nest this many levels; one more is refused. The top-level
    // array or object is level 1.
    std::size_t max_depth = 128;
    Repeats repeats = Repeats::LastWins;
};

// Progress files read 127 levels; games-in-progress files and the protocol 128.
inline constexpr std::size_t PROGRESS_MAX_DEPTH = 127;
inline constexpr std::size_t GAMES_MAX_DEPTH = 128;

// Parses text into a value, or gives the reason it was refused.
[[nodiscard]] vg::Result<Value> parse(std::string_view text, const ReadOptions& options = {});

}  // namespace vg_core::json
