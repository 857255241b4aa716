// The style of a UI node: the CSS subset the layout engine understands (flexbox, grid,
// absolute positioning), with CSS meanings and CSS defaults.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace engine::ui {

enum class ValKind : uint8_t { Auto, Px, Percent, Vw, Vh };

// A length: auto, logical pixels, percent of the containing size, or percent of the
// viewport width or height.
struct Val {
    ValKind kind = ValKind::Auto;
    float value = 0.0f;

    [[nodiscard]] static constexpr Val auto_() { return {}; }
    [[nodiscard]] static constexpr Val px(float v) { return {ValKind::Px, v}; }
    [[nodiscard]] static constexpr Val percent(float v) { return {ValKind::Percent, v}; }
    [[nodiscard]] static constexpr Val vw(float v) { return {ValKind::Vw, v}; }
    [[nodiscard]] static constexpr Val vh(float v) { return {ValKind::Vh, v}; }
    [[nodiscard]] constexpr bool is_auto() const { return kind == ValKind::Auto; }
    friend constexpr bool operator==(const Val&, const Val&) = default;
};

inline constexpr Val VAL_ZERO = Val::px(0.0f);

// Four sides, each a Val (margins, padding, borders, insets).
struct UiRect {
    Val left = VAL_ZERO;
    Val right = VAL_ZERO;
    Val top = VAL_ZERO;
    Val bottom = VAL_ZERO;

    [[nodiscard]] static constexpr UiRect all(Val v) { return {v, v, v, v}; }
    [[nodiscard]] static constexpr UiRect axes(Val horizontal, Val vertical) {
        return {horizontal, horizontal, vertical, vertical};
    }
    friend constexpr bool operator==(const UiRect&, const UiRect&) = default;
};

enum class Display : uint8_t { Flex, Grid, None };
enum class PositionType : uint8_t { Relative, Absolute };
enum class FlexDirection : uint8_t { Row, Column, RowReverse, ColumnReverse };
enum class FlexWrap : uint8_t { NoWrap, Wrap, WrapReverse };
// `Default` is CSS `normal`.
enum class JustifyContent : uint8_t {
    Default,
    Start,
    End,
    FlexStart,
    FlexEnd,
    Center,
    Stretch,
    SpaceBetween,
    SpaceAround,
    SpaceEvenly
};
enum class AlignContent : uint8_t {
    Default,
    Start,
    End,
    FlexStart,
    FlexEnd,
    Center,
    Stretch,
    SpaceBetween,
    SpaceAround,
    SpaceEvenly
};
enum class AlignItems : uint8_t {
    Default,
    Start,
    End,
    FlexStart,
    FlexEnd,
    Center,
    Baseline,
    Stretch
};
// `Auto` takes the parent's align_items (or justify_items).
enum class AlignSelf : uint8_t { Auto, Start, End, FlexStart, FlexEnd, Center, Baseline, Stretch };
enum class JustifyItems : uint8_t { Default, Start, End, Center, Baseline, Stretch };
enum class JustifySelf : uint8_t { Auto, Start, End, Center, Baseline, Stretch };
// Unlike CSS, the axes are independent: a visible axis is never clipped.
enum class OverflowAxis : uint8_t { Visible, Clip, Scroll };
struct Overflow {
    OverflowAxis x = OverflowAxis::Visible;
    OverflowAxis y = OverflowAxis::Visible;
    friend constexpr bool operator==(const Overflow&, const Overflow&) = default;
};
enum class GridAutoFlow : uint8_t { Row, Column };

// One end of a grid track's sizing function.
enum class TrackKind : uint8_t { Px, Percent, Fr, Auto, MinContent, MaxContent };
struct TrackBreadth {
    TrackKind kind = TrackKind::Auto;
    float value = 0.0f;
    friend constexpr bool operator==(const TrackBreadth&, const TrackBreadth&) = default;
};

// A grid track: minmax(min, max). `px(10)` is minmax(10px, 10px), `fr(1)` is
// minmax(auto, 1fr), `auto_()` is minmax(auto, auto).
struct GridTrack {
    TrackBreadth min;
    TrackBreadth max;

    [[nodiscard]] static constexpr GridTrack px(float v) {
        return {{TrackKind::Px, v}, {TrackKind::Px, v}};
    }
    [[nodiscard]] static constexpr GridTrack percent(float v) {
        return {{TrackKind::Percent, v}, {TrackKind::Percent, v}};
    }
    [[nodiscard]] static constexpr GridTrack fr(float v) {
        return {{TrackKind::Auto, 0}, {TrackKind::Fr, v}};
    }
    [[nodiscard]] static constexpr GridTrack auto_() { return {}; }
    [[nodiscard]] static constexpr GridTrack min_content() {
        return {{TrackKind::MinContent, 0}, {TrackKind::MinContent, 0}};
    }
    [[nodiscard]] static constexpr GridTrack max_content() {
        return {{TrackKind::MaxContent, 0}, {TrackKind::MaxContent, 0}};
    }
    [[nodiscard]] static constexpr GridTrack minmax(TrackBreadth lo, TrackBreadth hi) {
        return {lo, hi};
    }
    friend constexpr bool operator==(const GridTrack&, const GridTrack&) = default;
};

// repeat(count, tracks...) as a flat track list.
[[nodiscard]] std::vector<GridTrack> repeat(int count, const std::vector<GridTrack>& tracks);

// Where an item sits on one grid axis: a 1-based start line (0 = auto placement) and
// the number of tracks it spans, or an end line instead of the span. Negative lines
// count from the end of the explicit grid (-1 is its last line).
struct GridPlacement {
    int16_t start = 0;
    uint16_t span = 1;
    int16_t end = 0;  // 0: none (the span holds)

    [[nodiscard]] static constexpr GridPlacement auto_() { return {}; }
    [[nodiscard]] static constexpr GridPlacement span_of(uint16_t n) { return {0, n, 0}; }
    [[nodiscard]] static constexpr GridPlacement start_at(int16_t line, uint16_t n = 1) {
        return {line, n, 0};
    }
    [[nodiscard]] static constexpr GridPlacement between(int16_t from, int16_t to) {
        return {from, 1, to};
    }
    friend constexpr bool operator==(const GridPlacement&, const GridPlacement&) = default;
};

struct Style {
    Display display = Display::Flex;
    PositionType position_type = PositionType::Relative;
    Overflow overflow;
    Val left, right, top, bottom;
    Val width, height, min_width, min_height, max_width, max_height;
    std::optional<float> aspect_ratio;  // width / height
    AlignItems align_items = AlignItems::Default;
    JustifyItems justify_items = JustifyItems::Default;
    AlignSelf align_self = AlignSelf::Auto;
    JustifySelf justify_self = JustifySelf::Auto;
    AlignContent align_content = AlignContent::Default;
    JustifyContent justify_content = JustifyContent::Default;
    UiRect margin;
    UiRect padding;
    UiRect border;
    FlexDirection flex_direction = FlexDirection::Row;
    FlexWrap flex_wrap = FlexWrap::NoWrap;
    float flex_grow = 0.0f;
    float flex_shrink = 1.0f;
    Val flex_basis;
    Val row_gap = VAL_ZERO;
    Val column_gap = VAL_ZERO;
    GridAutoFlow grid_auto_flow = GridAutoFlow::Row;
    std::vector<GridTrack> grid_template_rows;
    std::vector<GridTrack> grid_template_columns;
    std::vector<GridTrack> grid_auto_rows;
    std::vector<GridTrack> grid_auto_columns;
    GridPlacement grid_row;
    GridPlacement grid_column;

    friend bool operator==(const Style&, const Style&) = default;
};

}  // namespace engine::ui
