// The layout engine: computes every node's box from a tree of styles, following CSS
// flexbox and grid, with leaves (text) measured through a callback.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "engine/ui/style.hpp"

namespace engine::ui {

inline constexpr uint32_t NO_NODE = std::numeric_limits<uint32_t>::max();

// How much room a box has along one axis: a definite length, or "as narrow as the
// content allows" (min-content) or "as wide as the content wants" (max-content).
struct AvailableSpace {
    enum class Kind : uint8_t { Definite, MinContent, MaxContent };
    Kind kind = Kind::MaxContent;
    float value = 0.0f;

    [[nodiscard]] static constexpr AvailableSpace definite(float v) { return {Kind::Definite, v}; }
    [[nodiscard]] static constexpr AvailableSpace min_content() { return {Kind::MinContent, 0}; }
    [[nodiscard]] static constexpr AvailableSpace max_content() { return {Kind::MaxContent, 0}; }
    [[nodiscard]] constexpr bool is_definite() const { return kind == Kind::Definite; }
    friend constexpr bool operator==(const AvailableSpace&, const AvailableSpace&) = default;
};

// What a measured leaf reports for its content box.
struct MeasureResult {
    float width = 0.0f;
    float height = 0.0f;
    float first_baseline = -1.0f;  // from the content top; negative when none
};

// Measures a leaf's content: known_width/known_height are NaN when not fixed.
using MeasureFn =
    std::function<MeasureResult(uint32_t node, float known_width, float known_height,
                                AvailableSpace available_width, AvailableSpace available_height)>;

// A computed box, relative to the parent's border box (before scrolling).
struct NodeLayout {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    // The extent of the children's boxes measured from the padding box's origin, plus
    // the end padding: what a scrolling node can show.
    float content_width = 0.0f;
    float content_height = 0.0f;
    float border[4] = {0, 0, 0, 0};   // left, right, top, bottom
    float padding[4] = {0, 0, 0, 0};  // left, right, top, bottom
    friend bool operator==(const NodeLayout&, const NodeLayout&) = default;
};

struct LayoutCacheEntry {
    float known_w, known_h, parent_w, parent_h;
    AvailableSpace avail_w, avail_h;
    bool perform;
    bool definite_h;  // whether known_h resolves the children's percentages
    uint8_t mode;     // the kind of request (see layout_internal.hpp)
    float width, height, baseline;
};

struct LayoutNode {
    Style style;
    std::vector<uint32_t> children;
    bool is_measured = false;  // a leaf sized by the measure callback (text)
    NodeLayout layout;
    // Memoised results for the inputs seen since the node last changed.
    std::vector<LayoutCacheEntry> cache;
    // A node below was laid out again after this one's last full layout (a baseline
    // asked for while measuring, say): the boxes below are no longer that layout's.
    bool relaid_below = false;
};

// A tree of nodes addressed by index. Parents are tracked so a change clears the
// memoised results of the node and its ancestors only.
struct LayoutTree {
    std::vector<LayoutNode> nodes;
    std::vector<uint32_t> parents;
    uint64_t boxes_computed = 0;  // node boxes computed afresh (not reused from memo), ever

    uint32_t add(Style style, bool is_measured = false);
    void set_children(uint32_t node, std::vector<uint32_t> children);
    // Marks a node's style or content as changed.
    void mark_dirty(uint32_t node);
    void clear();
};

// Lays out `root` as the only child of a viewport-sized flex container (row, stretch),
// writing every node's layout. vw and vh resolve against the viewport.
void compute_layout(LayoutTree& tree, uint32_t root, float viewport_width, float viewport_height,
                    const MeasureFn& measure);

}  // namespace engine::ui
