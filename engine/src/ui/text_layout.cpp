// Line breaking over UTF-8: break opportunities after spaces (U+0020) and at "\n";
// U+00A0 joins its neighbours.
#include "engine/ui/text_layout.hpp"

#include <algorithm>

namespace engine::ui {
namespace {

size_t utf8_next(std::string_view s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    return std::min(s.size(), i + n);
}

size_t trim_end(std::string_view s, size_t begin, size_t end) {
    while (end > begin && s[end - 1] == ' ') --end;
    return end;
}

bool nbsp_at(std::string_view s, size_t i) {
    return i + 1 < s.size() && s[i] == '\xC2' && s[i + 1] == '\xA0';
}

// Breaking at any character still keeps punctuation with its neighbour, as browsers
// do: no break before a closing or separating mark, none after an opening one, none on
// either side of a quote or U+00A0.
bool joined_at(std::string_view s, size_t i) {
    if (i == 0 || i >= s.size()) return false;
    constexpr std::string_view before = "!%),.:;?]}/\"'";
    constexpr std::string_view after = "([{\"'";
    if (before.find(s[i]) != std::string_view::npos || nbsp_at(s, i)) return true;
    if (after.find(s[i - 1]) != std::string_view::npos) return true;
    return i >= 2 && nbsp_at(s, i - 2);
}

// A piece cut out of a word is as wide as it is inside the shaped word (its last glyph
// kerned against the next), not as wide as the piece shaped alone: that is how browsers
// measure text broken at any character.
float width_in_word(std::string_view s, size_t begin, size_t end, size_t para_end,
                    const TextWidthFn& width) {
    size_t word_end = end;
    while (word_end < para_end && s[word_end] != ' ') word_end = utf8_next(s, word_end);
    if (word_end == end) return width(s.substr(begin, end - begin));
    return width(s.substr(begin, word_end - begin)) - width(s.substr(end, word_end - end));
}

// Breaks one paragraph (no "\n") into lines.
void break_paragraph(std::string_view text, size_t begin, size_t end, float max_width,
                     LineBreak mode, const TextWidthFn& width, std::vector<TextLine>& out) {
    if (mode == LineBreak::NoWrap || begin == end) {
        const size_t e = trim_end(text, begin, end);
        out.push_back({begin, e, width(text.substr(begin, e - begin))});
        return;
    }
    size_t line_begin = begin;
    while (line_begin < end) {
        // Take the longest run of pieces that fits; a piece is a word with its spaces,
        // or a single character when breaking anywhere.
        size_t fit_end = line_begin;  // end of the accepted pieces (spaces included)
        size_t pos = line_begin;
        while (pos < end) {
            size_t piece_end = pos;
            if (mode == LineBreak::AnyCharacter) {
                piece_end = utf8_next(text, pos);
                while (piece_end < end && text[piece_end] != ' ' && joined_at(text, piece_end))
                    piece_end = utf8_next(text, piece_end);
                while (piece_end < end && text[piece_end] == ' ') ++piece_end;
            } else {
                while (piece_end < end && text[piece_end] != ' ')
                    piece_end = utf8_next(text, piece_end);
                while (piece_end < end && text[piece_end] == ' ') ++piece_end;
            }
            const size_t visible = trim_end(text, line_begin, piece_end);
            const float w = mode == LineBreak::AnyCharacter
                                ? width_in_word(text, line_begin, visible, end, width)
                                : width(text.substr(line_begin, visible - line_begin));
            if (w > max_width + 0.01f && fit_end > line_begin) break;
            fit_end = piece_end;
            pos = piece_end;
            if (w > max_width + 0.01f) break;  // a lone piece wider than the line
        }
        const size_t visible = trim_end(text, line_begin, fit_end);
        out.push_back({line_begin, visible, width(text.substr(line_begin, visible - line_begin))});
        line_begin = fit_end;
    }
}

}  // namespace

std::vector<TextLine> break_lines(std::string_view text, float max_width, LineBreak mode,
                                  const TextWidthFn& width) {
    std::vector<TextLine> out;
    size_t begin = 0;
    for (;;) {
        const size_t nl = text.find('\n', begin);
        const size_t end = nl == std::string_view::npos ? text.size() : nl;
        break_paragraph(text, begin, end, max_width, mode, width, out);
        if (nl == std::string_view::npos) break;
        begin = nl + 1;
    }
    return out;
}

float min_content_width(std::string_view text, LineBreak mode, const TextWidthFn& width) {
    if (mode == LineBreak::NoWrap) return max_content_width(text, width);
    float widest = 0;
    for (const TextLine& l : break_lines(text, 0.0f, mode, width)) {
        if (mode == LineBreak::AnyCharacter) {
            const size_t para_end = std::min(text.find('\n', l.begin), text.size());
            widest = std::max(widest, width_in_word(text, l.begin, l.end, para_end, width));
        } else {
            widest = std::max(widest, l.width);
        }
    }
    return widest;
}

float max_content_width(std::string_view text, const TextWidthFn& width) {
    float widest = 0;
    for (const TextLine& l : break_lines(text, 0.0f, LineBreak::NoWrap, width)) {
        widest = std::max(widest, l.width);
    }
    return widest;
}

float line_offset(JustifyText justify, float box_width, float line_width) {
    switch (justify) {
        case JustifyText::Center:
            return (box_width - line_width) / 2;
        case JustifyText::Right:
            return box_width - line_width;
        case JustifyText::Left:
            break;
    }
    return 0;
}

}  // namespace engine::ui
