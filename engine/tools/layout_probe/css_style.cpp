// A small CSS value reader: lengths, keywords, track lists, grid lines, shorthands.
#include "css_style.hpp"

#include <fmt/format.h>

#include <charconv>
#include <map>
#include <string>
#include <vector>

namespace probe {
namespace {

using namespace engine::ui;

// Strips spaces and tabs only. The result is a view into the caller's text, as are the pieces that
// words and split_commas return, so that text must outlive them.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Splits on spaces outside parentheses.
std::vector<std::string_view> words(std::string_view s) {
    // "10px minmax(0, 1fr)" gives two words, since the space inside the parentheses does not
    // count. Runs of blanks give no empty words.
    std::vector<std::string_view> out;
    int depth = 0;
    // npos means that no word is open at the moment.
    size_t start = std::string_view::npos;
    // Runs one step past the end and treats that position as a space, so a word that reaches the
    // end of the text is closed by the same branch as the others.
    for (size_t i = 0; i <= s.size(); ++i) {
        const char c = i < s.size() ? s[i] : ' ';
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if ((c == ' ' || c == '\t') && depth == 0) {
            if (start != std::string_view::npos) out.push_back(s.substr(start, i - start));
            start = std::string_view::npos;
        } else if (start == std::string_view::npos) {
            start = i;
        }
    }
    return out;
}

// Splits on commas outside parentheses and trims each piece. Unlike words it keeps empty pieces:
// "a,,b" gives three and an empty text gives one, so callers that check the number of arguments
// notice a missing one.
std::vector<std::string_view> split_commas(std::string_view s) {
    std::vector<std::string_view> out;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '(') ++depth;
        if (s[i] == ')') --depth;
        if (s[i] == ',' && depth == 0) {
            out.push_back(trim(s.substr(start, i - start)));
            start = i + 1;
        }
    }
    out.push_back(trim(s.substr(start)));
    return out;
}

// The whole text must be a number: "12" is read, "12px" and "" are refused. from_chars ignores the
// locale but does not take a leading plus, so that is removed first. out may already have been
// written when the result is false, as with the 12 of "12px", so callers use it only on success.
bool parse_number(std::string_view s, float& out) {
    if (s.empty()) return false;
    if (s.front() == '+') s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The common wording for values that cannot be read. what is the property or the kind of value,
// and the text is quoted as it was passed in.
vg::Error bad(std::string_view what, std::string_view value) {
    return vg::error(fmt::format("cannot read {} value \"{}\"", what, value));
}

vg::Result<float> parse_float(std::string_view v) {
    float f = 0;
    if (!parse_number(trim(v), f)) return bad("number", v);
    return f;
}

// Reads the CSS box shorthand of one to four lengths. The values are collected first, so rect
// keeps its old content when one of them cannot be read. The braces below fill left, right, top,
// bottom, while CSS lists top, right, bottom, left, which is why the indexes are out of order.
vg::Status parse_rect(UiRect& rect, std::string_view value) {
    std::vector<Val> vals;
    for (std::string_view w : words(value)) {
        auto v = parse_val(w);
        if (!v) return vg::error(v.error());
        vals.push_back(*v);
    }
    switch (vals.size()) {
        case 1:
            rect = UiRect::all(vals[0]);
            break;
        // "4px 8px": the first value is for top and bottom, the second for left and right.
        case 2:
            rect = {vals[1], vals[1], vals[0], vals[0]};
            break;
        // "1px 2px 3px": top 1, left and right 2, bottom 3.
        case 3:
            rect = {vals[1], vals[1], vals[0], vals[2]};
            break;
        // "1px 2px 3px 4px" goes clockwise from the top, so the left side takes the last value, 4.
        case 4:
            rect = {vals[3], vals[1], vals[0], vals[2]};
            break;
        // Reached with no value at all or with more than four.
        default:
            return bad("box", value);
    }
    return vg::success();
}

// Reads one track size: a keyword, or a number with fr, px or %. A suffix whose number does not
// parse falls through to the error at the end. A bare 0 is the one number accepted without a unit.
vg::Result<TrackBreadth> parse_breadth(std::string_view s) {
    s = trim(s);
    if (s == "auto") return TrackBreadth{TrackKind::Auto, 0};
    if (s == "min-content") return TrackBreadth{TrackKind::MinContent, 0};
    if (s == "max-content") return TrackBreadth{TrackKind::MaxContent, 0};
    float f = 0;
    if (s.ends_with("fr") && parse_number(s.substr(0, s.size() - 2), f))
        return TrackBreadth{TrackKind::Fr, f};
    if (s.ends_with("px") && parse_number(s.substr(0, s.size() - 2), f))
        return TrackBreadth{TrackKind::Px, f};
    if (s.ends_with("%") && parse_number(s.substr(0, s.size() - 1), f))
        return TrackBreadth{TrackKind::Percent, f};
    if (s == "0") return TrackBreadth{TrackKind::Px, 0};
    return bad("track", s);
}

// Reads a track list into out, replacing what was there; "none" leaves it empty. It calls itself
// for the list inside repeat(). After an error out holds the tracks read up to that point, so it
// should be used only on success.
vg::Status parse_tracks(std::vector<GridTrack>& out, std::string_view value) {
    out.clear();
    value = trim(value);
    if (value == "none") return vg::success();
    for (std::string_view w : words(value)) {
        if (w.starts_with("repeat(") && w.ends_with(")")) {
            // 7 is the length of "repeat(", and 8 also drops the closing bracket: "repeat(2, 1fr)"
            // has 14 characters, so 6 are kept, "2, 1fr". "minmax(" has the same length, so the
            // same numbers serve below.
            const auto args = split_commas(w.substr(7, w.size() - 8));
            if (args.size() != 2) return bad("repeat", w);
            // The count is read as a float and cut down to an int. A word such as auto-fill is not
            // a number and gives an error.
            float n = 0;
            if (!parse_number(args[0], n) || n < 1) return bad("repeat", w);
            // A list of its own is needed because parse_tracks clears its target; passing out
            // would lose the tracks before the repeat. "repeat(2, 10px 1fr)" adds four tracks.
            std::vector<GridTrack> inner;
            if (auto st = parse_tracks(inner, args[1]); !st) return st;
            const auto rep = repeat(static_cast<int>(n), inner);
            out.insert(out.end(), rep.begin(), rep.end());
        } else if (w.starts_with("minmax(") && w.ends_with(")")) {
            const auto args = split_commas(w.substr(7, w.size() - 8));
            if (args.size() != 2) return bad("minmax", w);
            auto lo = parse_breadth(args[0]);
            auto hi = parse_breadth(args[1]);
            // CSS allows fr only as the maximum of minmax(), so it is refused as the minimum.
            if (!lo || !hi || lo->kind == TrackKind::Fr) return bad("minmax", w);
            out.push_back(GridTrack::minmax(*lo, *hi));
        } else {
            auto b = parse_breadth(w);
            if (!b) return vg::error(b.error());
            // A lone fr goes through GridTrack::fr, since fr is not valid as a minimum. Another
            // size serves as both minimum and maximum, so 10px is a track of exactly that range.
            if (b->kind == TrackKind::Fr)
                out.push_back(GridTrack::fr(b->value));
            else
                out.push_back({*b, *b});
        }
    }
    return vg::success();
}

// Reads one grid-row or grid-column value: "2", "2 / 4", "2 / span 3", "span 2" or "span 2 / 4".
// The placement is reset first, so parts that are not named have their defaults and nothing
// remains from an earlier declaration. The word auto is taken only as the whole value.
vg::Status parse_line(GridPlacement& p, std::string_view value) {
    value = trim(value);
    p = GridPlacement{};
    if (value == "auto") return vg::success();
    // Refuses 0 because grid lines are numbered from 1, or from -1 when counted from the far end.
    // Negative numbers pass here, so the span cases check for n < 1 themselves.
    auto read_int = [](std::string_view s, int& out) {
        s = trim(s);
        const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
        return r.ec == std::errc() && r.ptr == s.data() + s.size() && out != 0;
    };
    // second stays empty when there is no slash, and the branches below take that as a single
    // value.
    std::string_view first = value, second;
    if (const size_t slash = value.find('/'); slash != std::string_view::npos) {
        first = trim(value.substr(0, slash));
        second = trim(value.substr(slash + 1));
    }
    int n = 0;
    // The span comes first here, so a number after the slash is the end line: "span 2 / 5" sets
    // span 2 and end 5 and leaves start at its default.
    if (first.starts_with("span ")) {
        if (!read_int(first.substr(5), n) || n < 1) return bad("grid line", value);
        p.span = static_cast<uint16_t>(n);
        if (second.empty()) return vg::success();
        int e = 0;
        if (!read_int(second, e)) return bad("grid line", value);
        p.end = static_cast<int16_t>(e);
        return vg::success();
    }
    if (!read_int(first, n)) return bad("grid line", value);
    p.start = static_cast<int16_t>(n);
    if (second.empty()) return vg::success();
    int m = 0;
    // After a start line the second part is either a length or a line: "2 / span 3" sets start 2
    // and span 3, "1 / -1" sets start 1 and end -1.
    if (second.starts_with("span ")) {
        if (!read_int(second.substr(5), m) || m < 1) return bad("grid line", value);
        p.span = static_cast<uint16_t>(m);
    } else {
        if (!read_int(second, m)) return bad("grid line", value);
        p.end = static_cast<int16_t>(m);
    }
    return vg::success();
}

// Looks the trimmed word up in a table and writes out only when it is found, so a bad word leaves
// the style as it was. The match is exact, including case.
template <typename E>
vg::Status keyword(E& out, std::string_view value, const std::map<std::string_view, E>& table,
                   std::string_view what) {
    const auto it = table.find(trim(value));
    if (it == table.end()) return bad(what, value);
    out = it->second;
    return vg::success();
}

// Like keyword, for lengths: the field is assigned only after parse_val has succeeded.
vg::Status set_val(Val& out, std::string_view value) {
    auto v = parse_val(value);
    if (!v) return vg::error(v.error());
    out = *v;
    return vg::success();
}

// The keys are views of string literals, which live as long as the program. "normal" stands for
// the Default value. These tables are built during static initialisation, so apply_css must not be
// called from another file's static initialiser.
const std::map<std::string_view, JustifyContent> JUSTIFY_CONTENT = {
    {"normal", JustifyContent::Default},
    {"start", JustifyContent::Start},
    {"end", JustifyContent::End},
    {"flex-start", JustifyContent::FlexStart},
    {"flex-end", JustifyContent::FlexEnd},
    {"center", JustifyContent::Center},
    {"stretch", JustifyContent::Stretch},
    {"space-between", JustifyContent::SpaceBetween},
    {"space-around", JustifyContent::SpaceAround},
    {"space-evenly", JustifyContent::SpaceEvenly}};
// Takes the same words as JUSTIFY_CONTENT, but keyword() needs a table for each enum type.
const std::map<std::string_view, AlignContent> ALIGN_CONTENT = {
    {"normal", AlignContent::Default},
    {"start", AlignContent::Start},
    {"end", AlignContent::End},
    {"flex-start", AlignContent::FlexStart},
    {"flex-end", AlignContent::FlexEnd},
    {"center", AlignContent::Center},
    {"stretch", AlignContent::Stretch},
    {"space-between", AlignContent::SpaceBetween},
    {"space-around", AlignContent::SpaceAround},
    {"space-evenly", AlignContent::SpaceEvenly}};
// The item tables know baseline but none of the space- words, which apply to a group of lines or
// items and not to a single one.
const std::map<std::string_view, AlignItems> ALIGN_ITEMS = {
    {"normal", AlignItems::Default},    {"start", AlignItems::Start},
    {"end", AlignItems::End},           {"flex-start", AlignItems::FlexStart},
    {"flex-end", AlignItems::FlexEnd},  {"center", AlignItems::Center},
    {"baseline", AlignItems::Baseline}, {"stretch", AlignItems::Stretch}};
// Has auto in place of normal: an item can leave the choice to its container, while a container
// has nobody to defer to.
const std::map<std::string_view, AlignSelf> ALIGN_SELF = {
    {"auto", AlignSelf::Auto},         {"start", AlignSelf::Start},
    {"end", AlignSelf::End},           {"flex-start", AlignSelf::FlexStart},
    {"flex-end", AlignSelf::FlexEnd},  {"center", AlignSelf::Center},
    {"baseline", AlignSelf::Baseline}, {"stretch", AlignSelf::Stretch}};
// flex-start and flex-end are missing here and in JUSTIFY_SELF, so they give an error for the
// justify-items and justify-self properties.
const std::map<std::string_view, JustifyItems> JUSTIFY_ITEMS = {
    {"normal", JustifyItems::Default},    {"start", JustifyItems::Start},
    {"end", JustifyItems::End},           {"center", JustifyItems::Center},
    {"baseline", JustifyItems::Baseline}, {"stretch", JustifyItems::Stretch}};
const std::map<std::string_view, JustifySelf> JUSTIFY_SELF = {
    {"auto", JustifySelf::Auto},         {"start", JustifySelf::Start},
    {"end", JustifySelf::End},           {"center", JustifySelf::Center},
    {"baseline", JustifySelf::Baseline}, {"stretch", JustifySelf::Stretch}};
// Only these three words are known; hidden and auto are reported as errors.
const std::map<std::string_view, OverflowAxis> OVERFLOW = {{"visible", OverflowAxis::Visible},
                                                           {"clip", OverflowAxis::Clip},
                                                           {"scroll", OverflowAxis::Scroll}};

}  // namespace

// Reads one length. The number is kept in its own unit, so "50%" becomes percent(50) and not 0.5.
// Apart from 0 a number needs a unit: "5" is an error, as is anything like calc(). The error
// quotes the untrimmed value.
vg::Result<Val> parse_val(std::string_view value) {
    const std::string_view s = trim(value);
    if (s == "auto") return Val::auto_();
    if (s == "0") return Val::px(0);
    float f = 0;
    if (s.ends_with("px") && parse_number(s.substr(0, s.size() - 2), f)) return Val::px(f);
    if (s.ends_with("%") && parse_number(s.substr(0, s.size() - 1), f)) return Val::percent(f);
    if (s.ends_with("vw") && parse_number(s.substr(0, s.size() - 2), f)) return Val::vw(f);
    if (s.ends_with("vh") && parse_number(s.substr(0, s.size() - 2), f)) return Val::vh(f);
    return bad("length", value);
}

// Applies one declaration to the style. Property names must match exactly, and the first match
// returns. Shorthands such as margin, flex, gap and overflow write several fields, so the order of
// calls matters as in CSS: margin after margin-left replaces the left side, while margin-left
// after margin changes that side alone.
vg::Status apply_css(Style& st, std::string_view property, std::string_view value) {
    const std::string_view p = property;
    if (p == "display") {
        return keyword(
            st.display, value,
            std::map<std::string_view, Display>{
                {"flex", Display::Flex}, {"grid", Display::Grid}, {"none", Display::None}},
            p);
    }
    if (p == "position") {
        return keyword(
            st.position_type, value,
            std::map<std::string_view, PositionType>{{"relative", PositionType::Relative},
                                                     {"absolute", PositionType::Absolute}},
            p);
    }
    if (p == "left") return set_val(st.left, value);
    if (p == "right") return set_val(st.right, value);
    if (p == "top") return set_val(st.top, value);
    if (p == "bottom") return set_val(st.bottom, value);
    if (p == "width") return set_val(st.width, value);
    if (p == "height") return set_val(st.height, value);
    if (p == "min-width") return set_val(st.min_width, value);
    if (p == "min-height") return set_val(st.min_height, value);
    // "none" means no upper limit, which the style stores as auto. The comma operator does the
    // assignment and then yields the success value, so that both branches have a status to return.
    // max-height works the same way.
    if (p == "max-width")
        return value == "none" ? (st.max_width = Val::auto_(), vg::success())
                               : set_val(st.max_width, value);
    if (p == "max-height")
        return value == "none" ? (st.max_height = Val::auto_(), vg::success())
                               : set_val(st.max_height, value);
    // Takes "1.5" or "16 / 9", the latter stored as 1.777. Without a slash the position is npos,
    // and substr(0, npos) is the whole text.
    if (p == "aspect-ratio") {
        const auto parts = trim(value);
        const size_t slash = parts.find('/');
        auto a = parse_float(parts.substr(0, slash));
        if (!a) return vg::error(a.error());
        float ratio = *a;
        if (slash != std::string_view::npos) {
            auto b = parse_float(parts.substr(slash + 1));
            // A divisor of zero or less is refused before the division, and the style is not yet
            // changed at that point.
            if (!b || *b <= 0) return bad(p, value);
            ratio /= *b;
        }
        st.aspect_ratio = ratio;
        return vg::success();
    }
    if (p == "margin") return parse_rect(st.margin, value);
    if (p == "padding") return parse_rect(st.padding, value);
    // Only widths are read here; the style keeps them in border, in the same form as margin and
    // padding.
    if (p == "border-width") return parse_rect(st.border, value);
    if (p == "margin-left") return set_val(st.margin.left, value);
    if (p == "margin-right") return set_val(st.margin.right, value);
    if (p == "margin-top") return set_val(st.margin.top, value);
    if (p == "margin-bottom") return set_val(st.margin.bottom, value);
    if (p == "padding-left") return set_val(st.padding.left, value);
    if (p == "padding-right") return set_val(st.padding.right, value);
    if (p == "padding-top") return set_val(st.padding.top, value);
    if (p == "padding-bottom") return set_val(st.padding.bottom, value);
    if (p == "border-left-width") return set_val(st.border.left, value);
    if (p == "border-right-width") return set_val(st.border.right, value);
    if (p == "border-top-width") return set_val(st.border.top, value);
    if (p == "border-bottom-width") return set_val(st.border.bottom, value);
    if (p == "flex-direction") {
        return keyword(st.flex_direction, value,
                       std::map<std::string_view, FlexDirection>{
                           {"row", FlexDirection::Row},
                           {"column", FlexDirection::Column},
                           {"row-reverse", FlexDirection::RowReverse},
                           {"column-reverse", FlexDirection::ColumnReverse}},
                       p);
    }
    if (p == "flex-wrap") {
        return keyword(
            st.flex_wrap, value,
            std::map<std::string_view, FlexWrap>{{"nowrap", FlexWrap::NoWrap},
                                                 {"wrap", FlexWrap::Wrap},
                                                 {"wrap-reverse", FlexWrap::WrapReverse}},
            p);
    }
    // The property name is passed on as the last argument, so an error says which property had the
    // bad word.
    if (p == "justify-content") return keyword(st.justify_content, value, JUSTIFY_CONTENT, p);
    if (p == "align-content") return keyword(st.align_content, value, ALIGN_CONTENT, p);
    if (p == "align-items") return keyword(st.align_items, value, ALIGN_ITEMS, p);
    if (p == "align-self") return keyword(st.align_self, value, ALIGN_SELF, p);
    if (p == "justify-items") return keyword(st.justify_items, value, JUSTIFY_ITEMS, p);
    if (p == "justify-self") return keyword(st.justify_self, value, JUSTIFY_SELF, p);
    // A plain number: a unit after it, as in "1px", makes the parse fail and leaves the old factor
    // in place.
    if (p == "flex-grow") {
        auto f = parse_float(value);
        if (!f) return vg::error(f.error());
        st.flex_grow = *f;
        return vg::success();
    }
    if (p == "flex-shrink") {
        auto f = parse_float(value);
        if (!f) return vg::error(f.error());
        st.flex_shrink = *f;
        return vg::success();
    }
    if (p == "flex-basis") return set_val(st.flex_basis, value);
    // Reads "none", "auto", or one to three words in the order grow, shrink, basis. The fields are
    // written as the words are read, so an error in a later word leaves the earlier ones changed.
    if (p == "flex") {
        const std::string_view v = trim(value);
        // "none" is 0 0 auto, an item that neither grows nor shrinks; "auto" is 1 1 auto.
        if (v == "none") {
            st.flex_grow = 0, st.flex_shrink = 0, st.flex_basis = Val::auto_();
            return vg::success();
        }
        if (v == "auto") {
            st.flex_grow = 1, st.flex_shrink = 1, st.flex_basis = Val::auto_();
            return vg::success();
        }
        const auto w = words(v);
        float g = 0;
        if (w.empty() || w.size() > 3 || !parse_number(w[0], g)) return bad(p, value);
        st.flex_grow = g;
        // What CSS assumes for the parts left out: "2" means grow 2, shrink 1, basis 0%. The words
        // that follow overwrite these.
        st.flex_shrink = 1;
        st.flex_basis = Val::percent(0);
        size_t i = 1;
        float sh = 0;
        // The second word is the shrink factor only if it is a bare number. "2 30px" skips this,
        // keeps shrink 1 and takes 30px as the basis, while "2 0" sets shrink 0.
        if (i < w.size() && parse_number(w[i], sh)) {
            st.flex_shrink = sh;
            ++i;
        }
        if (i < w.size()) {
            if (auto st2 = set_val(st.flex_basis, w[i]); !st2) return st2;
            ++i;
        }
        // A word left over is an error: in "1 20px 2" the basis is already read at the second
        // word, so i is 2 of 3.
        return i == w.size() ? vg::success() : bad(p, value);
    }
    if (p == "row-gap") return set_val(st.row_gap, value);
    if (p == "column-gap") return set_val(st.column_gap, value);
    // The row gap comes first: "10px 20px" is 10 between rows and 20 between columns. A single
    // value serves for both.
    if (p == "gap") {
        const auto w = words(value);
        if (w.empty() || w.size() > 2) return bad(p, value);
        if (auto s1 = set_val(st.row_gap, w[0]); !s1) return s1;
        return set_val(st.column_gap, w.size() == 2 ? w[1] : w[0]);
    }
    if (p == "grid-template-columns") return parse_tracks(st.grid_template_columns, value);
    if (p == "grid-template-rows") return parse_tracks(st.grid_template_rows, value);
    // The automatic tracks use the same reader as the templates, so repeat() and minmax() are
    // accepted here too.
    if (p == "grid-auto-rows") return parse_tracks(st.grid_auto_rows, value);
    if (p == "grid-auto-columns") return parse_tracks(st.grid_auto_columns, value);
    // Only the single words are known; "row dense" gives an error.
    if (p == "grid-auto-flow") {
        const std::string_view v = trim(value);
        if (v == "row")
            st.grid_auto_flow = GridAutoFlow::Row;
        else if (v == "column")
            st.grid_auto_flow = GridAutoFlow::Column;
        else
            return bad(p, value);
        return vg::success();
    }
    if (p == "grid-row") return parse_line(st.grid_row, value);
    if (p == "grid-column") return parse_line(st.grid_column, value);
    // One word sets both axes; with two, the first is for x and the second for y. The x axis is
    // written before the second word is checked.
    if (p == "overflow") {
        const auto w = words(value);
        if (w.empty() || w.size() > 2) return bad(p, value);
        if (auto s1 = keyword(st.overflow.x, w[0], OVERFLOW, p); !s1) return s1;
        return keyword(st.overflow.y, w.size() == 2 ? w[1] : w[0], OVERFLOW, p);
    }
    if (p == "overflow-x") return keyword(st.overflow.x, value, OVERFLOW, p);
    if (p == "overflow-y") return keyword(st.overflow.y, value, OVERFLOW, p);
    // An unknown name is an error and not skipped, so a misspelt property in a tree is noticed.
    return vg::error(fmt::format("unknown property \"{}\"", property));
}

}  // namespace probe
