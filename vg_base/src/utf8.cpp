/*
 * Converts between UTF-8 bytes and code points and classifies white space. Decoding is strict and
 * all or nothing, while encoding replaces a value that is no valid code point, so whatever
 * append_utf8() adds can be decoded again.
 */
#include "vg_base/utf8.hpp"

namespace vg {

std::optional<std::vector<char32_t>> decode_utf8(std::string_view text) {
    std::vector<char32_t> out;
    // Each code point takes at least one byte, so the byte count is an upper bound.
    out.reserve(text.size());
    size_t i = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        int len;
        char32_t cp;
        // The smallest value that needs this length; anything below it is an overlong form.
        char32_t min;
        if ((c & 0xE0) == 0xC0) {
            len = 2, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, cp = c & 0x07, min = 0x10000;
        } else {
            return std::nullopt;
        }
        // Checked before the loop, which would otherwise read past the end of a cut-off sequence.
        if (i + len > n) return std::nullopt;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = s[i + k];
            if ((cc & 0xC0) != 0x80) return std::nullopt;
            // Each following byte adds six bits: C3 A9 starts with cp = 3 and gives (3 << 6) |
            // 0x29 = 0xE9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        out.push_back(cp);
        i += len;
    }
    return out;
}

bool is_valid_utf8(std::string_view text) { return decode_utf8(text).has_value(); }

void append_utf8(std::string& out, char32_t cp) {
    // Surrogates and values above 0x10FFFF become the replacement character U+FFFD.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // 0xE39E, for example, splits into 0xE, 0x0E and 0x1E and is written as EE 8E 9E.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string encode_utf8(char32_t cp) {
    std::string s;
    append_utf8(s, cp);
    return s;
}

bool is_unicode_space(char32_t cp) {
    switch (cp) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85:
        case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
        case 0x3000:
            return true;
        default:
            // The range ends before U+200B, the zero-width space, which therefore does not count
            // as a space.
            return cp >= 0x2000 && cp <= 0x200A;
    }
}

}  // namespace vg
