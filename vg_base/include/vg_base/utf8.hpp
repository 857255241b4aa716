// UTF-8 decoding and encoding and Unicode white space.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vg {

// Whether text is well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
[[nodiscard]] bool is_valid_utf8(std::string_view text);
// Decodes well-formed UTF-8 into code points; nullopt when the text is not well-formed.
[[nodiscard]] std::optional<std::vector<char32_t>> decode_utf8(std::string_view text);
// Appends the UTF-8 form of a code point (U+FFFD for surrogates and values above U+10FFFF).
void append_utf8(std::string& out, char32_t cp);
[[nodiscard]] std::string encode_utf8(char32_t cp);
// Unicode White_Space property.
[[nodiscard]] bool is_unicode_space(char32_t cp);

}  // namespace vg
