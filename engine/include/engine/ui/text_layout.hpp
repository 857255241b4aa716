// Line breaking and measurement of a text run: word-boundary wrapping (never at
// U+00A0), explicit line breaks, justification offsets, min- and max-content widths.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace engine::ui {

enum class JustifyText : uint8_t { Left, Center, Right };
enum class LineBreak : uint8_t { WordBoundary, AnyCharacter, NoWrap };

// Width in logical px of a piece of text drawn on one line.
using TextWidthFn = std::function<float(std::string_view)>;

struct TextLine {
    size_t begin = 0;  // byte range into the text, trailing spaces excluded
    size_t end = 0;
    float width = 0.0f;
};

// Breaks text into lines no wider than max_width where it can (a word wider than the
// line stays whole unless breaking at any character). Spaces at a break hang.
[[nodiscard]] std::vector<TextLine> break_lines(std::string_view text, float max_width,
                                                LineBreak mode, const TextWidthFn& width);
// The widest unbreakable piece (min-content) and the widest explicit line (max-content).
[[nodiscard]] float min_content_width(std::string_view text, LineBreak mode,
                                      const TextWidthFn& width);
[[nodiscard]] float max_content_width(std::string_view text, const TextWidthFn& width);
// Where a line starts inside a box of the given width.
[[nodiscard]] float line_offset(JustifyText justify, float box_width, float line_width);

}  // namespace engine::ui
