// The UI components: a node is an entity with `Node` (its style) in the UI tree, with
// optional paint, text, image, stacking, transform, scrolling and picking components,
// and the results the engine writes back each frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/handle.hpp"
#include "engine/assets/kinds.hpp"
#include "engine/math.hpp"
#include "engine/render/color.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text_layout.hpp"

namespace engine {

using ui::AlignContent;
using ui::AlignItems;
using ui::AlignSelf;
using ui::Display;
using ui::FlexDirection;
using ui::FlexWrap;
using ui::GridPlacement;
using ui::GridTrack;
using ui::JustifyContent;
using ui::JustifyItems;
using ui::JustifySelf;
using ui::JustifyText;
using ui::LineBreak;
using ui::Overflow;
using ui::OverflowAxis;
using ui::PositionType;
using ui::UiRect;
using ui::Val;

// The style of a UI node (CSS meanings and defaults; see ui/style.hpp).
using Node = ui::Style;

struct BackgroundColor {
    Color color = TRANSPARENT;
    friend bool operator==(const BackgroundColor&, const BackgroundColor&) = default;
};

struct BorderColor {
    Color left = TRANSPARENT, right = TRANSPARENT, top = TRANSPARENT, bottom = TRANSPARENT;
    [[nodiscard]] static constexpr BorderColor all(Color c) { return {c, c, c, c}; }
    friend bool operator==(const BorderColor&, const BorderColor&) = default;
};

// Corner radii (px, percent of the node's width for x and height for y, vw, vh).
struct BorderRadius {
    Val top_left = ui::VAL_ZERO, top_right = ui::VAL_ZERO;
    Val bottom_right = ui::VAL_ZERO, bottom_left = ui::VAL_ZERO;
    [[nodiscard]] static constexpr BorderRadius all(Val v) { return {v, v, v, v}; }
    friend bool operator==(const BorderRadius&, const BorderRadius&) = default;
};

// A ring outside the border box (inside it with a negative offset).
struct Outline {
    Val width = ui::VAL_ZERO;
    Val offset = ui::VAL_ZERO;
    Color color = TRANSPARENT;
    friend bool operator==(const Outline&, const Outline&) = default;
};

// One drop shadow: moved by the offsets, grown by the spread, blurred.
struct ShadowStyle {
    Color color = Color::srgba(0, 0, 0, 0.5f);
    Val x_offset = ui::VAL_ZERO, y_offset = ui::VAL_ZERO;
    Val spread_radius = ui::VAL_ZERO;
    Val blur_radius = ui::VAL_ZERO;
    friend bool operator==(const ShadowStyle&, const ShadowStyle&) = default;
};

// Drop shadows beneath the node; the first is drawn on top, as in CSS.
struct BoxShadow {
    std::vector<ShadowStyle> shadows;
    [[nodiscard]] static BoxShadow single(ShadowStyle s) { return BoxShadow{{s}}; }
    friend bool operator==(const BoxShadow&, const BoxShadow&) = default;
};

// An image stretched over the node's content box, multiplied by `color`.
struct ImageNode {
    Handle<Image> image;
    Color color = WHITE;
    friend bool operator==(const ImageNode&, const ImageNode&) = default;
};

// A text leaf (UTF-8; "\n" breaks lines).
struct Text {
    std::string text;
    friend bool operator==(const Text&, const Text&) = default;
};

struct TextFont {
    Handle<Font> font;
    float font_size = 20.0f;  // logical px
    friend bool operator==(const TextFont&, const TextFont&) = default;
};

struct TextColor {
    Color color = WHITE;
    friend bool operator==(const TextColor&, const TextColor&) = default;
};

struct TextLayout {
    JustifyText justify = JustifyText::Left;
    LineBreak linebreak = LineBreak::WordBoundary;
    friend bool operator==(const TextLayout&, const TextLayout&) = default;
};

// Line height: a multiple of the font size, or logical px. Without the component it
// is 1.2 × the size.
struct LineHeight {
    enum class Kind : uint8_t { RelativeToFont, Px };
    Kind kind = Kind::RelativeToFont;
    float value = 1.2f;
    [[nodiscard]] static constexpr LineHeight px(float v) { return {Kind::Px, v}; }
    [[nodiscard]] static constexpr LineHeight relative(float v) {
        return {Kind::RelativeToFont, v};
    }
    [[nodiscard]] float resolve(float font_size) const {
        return kind == Kind::Px ? value : value * font_size;
    }
    friend bool operator==(const LineHeight&, const LineHeight&) = default;
};

struct TextShadow {
    Vec2 offset{4.0f, 4.0f};  // logical px
    Color color = Color::srgba(0, 0, 0, 0.75f);
    friend bool operator==(const TextShadow&, const TextShadow&) = default;
};

// Hidden nodes keep their layout slot but are neither drawn nor picked.
enum class Visibility : uint8_t { Inherited, Hidden, Visible };

// Written by the engine: whether the node is shown, after inheritance.
struct InheritedVisibility {
    bool visible = true;
    friend bool operator==(const InheritedVisibility&, const InheritedVisibility&) = default;
};

// Order among siblings.
struct ZIndex {
    int32_t value = 0;
    friend bool operator==(const ZIndex&, const ZIndex&) = default;
};

// Makes the node a top-level stacking context ordered by this value (roots count as 0).
struct GlobalZIndex {
    int32_t value = 0;
    friend bool operator==(const GlobalZIndex&, const GlobalZIndex&) = default;
};

// Moves drawing and picking (not layout) about the node's centre; inherited.
struct UiTransform {
    Vec2 translation;  // logical px
    Vec2 scale{1.0f, 1.0f};
    float rotation = 0.0f;  // radians, clockwise on screen
    friend bool operator==(const UiTransform&, const UiTransform&) = default;
};

// Written by the engine after layout (physical px unless said).
struct ComputedNode {
    Vec2 size;
    Vec2 content_size;  // the children's extent (for scrolling)
    float inverse_scale_factor = 1.0f;
    float border[4] = {0, 0, 0, 0};   // left, right, top, bottom
    float padding[4] = {0, 0, 0, 0};  // left, right, top, bottom
    uint32_t stack_index = 0;         // draw order, back to front
    [[nodiscard]] Vec2 logical_size() const {
        return {size.x * inverse_scale_factor, size.y * inverse_scale_factor};
    }
    friend bool operator==(const ComputedNode&, const ComputedNode&) = default;
};

// Written by the engine: where the node's centre is on screen (physical px) and the
// full transform from the node's own box (logical px, origin top left) to the screen.
struct UiGlobalTransform {
    Vec2 center;
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    friend bool operator==(const UiGlobalTransform&, const UiGlobalTransform&) = default;
};

// How far an overflow-scroll node is scrolled (logical px); the engine keeps it within
// [0, content size − size].
struct ScrollPosition {
    Vec2 offset;
    friend bool operator==(const ScrollPosition&, const ScrollPosition&) = default;
};

// How a node takes part in picking. Without it a node is hit and blocks what is below.
struct Pickable {
    bool should_block_lower = true;
    bool is_hoverable = true;
    static const Pickable IGNORE;
    friend bool operator==(const Pickable&, const Pickable&) = default;
};
inline const Pickable Pickable::IGNORE{false, false};

// A button: presses on it (or inside it) do not bubble past it.
struct Button {};

}  // namespace engine
