// The UI's own state between systems: the layout tree mirrored from the node
// entities, the stacking order of the last frame (for drawing and picking), caches.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/ecs/message.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/render_target.hpp"
#include "engine/platform/mouse.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/font_face.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text_layout.hpp"
#include "engine/ui/text_measure.hpp"

namespace engine::render {
class SdlBackend;
}

namespace engine::ui_detail {

// One node in draw order, with where it is on screen.
struct StackEntry {
    Entity entity;
    uint32_t node = 0;
    render::Affine2 transform;  // node box (logical px, origin top left) -> physical px
    render::ClipRect clip;      // physical px
    bool visible = true;
};

struct TextLinesCache {
    std::string text;
    float width = -1;
    float size = 0;
    uint64_t font = 0;
    LineBreak mode = LineBreak::WordBoundary;
    std::vector<ui::TextLine> lines;
};

// What a text node's measurement was last told: a touched but unchanged Text or
// TextFont must not lay the tree out again.
struct TextInputs {
    std::optional<Text> text;
    std::optional<TextFont> font;
    std::optional<LineHeight> line_height;
    std::optional<LineBreak> linebreak;
    friend bool operator==(const TextInputs&, const TextInputs&) = default;
};

// What a text leaf's measurement gave, for as long as its inputs stay the same: its
// min- and max-content widths, and its last few boxes by the width it was given (a
// flex or grid pass asks a leaf the same question many times over).
struct TextMeasureMemo {
    struct Box {
        float known_width = 0.0f;
        ui::AvailableSpace available;
        ui::MeasureResult result;
    };
    static constexpr size_t BOXES = 6;
    ui::TextWidthsMemo widths;
    std::array<Box, BOXES> boxes{};
    uint8_t box_count = 0;
    uint8_t next_box = 0;
};

// Fonts opened from Font assets, by handle.
struct FontCache {
    std::unordered_map<uint64_t, std::shared_ptr<render::FontFace>> faces;
    std::unordered_map<uint64_t, bool> missing;  // asked for before it had loaded

    std::shared_ptr<render::FontFace> face(Handle<Font> h, const World& w);
};

struct UiState {
    ui::LayoutTree tree;
    std::vector<Entity> entity_of;                   // by layout node
    std::unordered_map<uint32_t, uint32_t> node_of;  // entity index -> layout node
    std::vector<uint32_t> roots;
    size_t node_count = 0;
    float viewport_w = 0, viewport_h = 0;
    double scale = 1.0;
    bool has_layout = false;
    uint64_t layout_runs = 0;  // layouts actually computed (tests prove idle frames skip it)
    uint64_t stack_builds = 0;
    uint64_t texts_measured = 0;  // ever; FrameStats gets each frame's share
    std::vector<StackEntry> stack;
    std::unordered_map<uint32_t, TextLinesCache> text_lines;  // by entity index
    std::vector<TextMeasureMemo> text_widths;                 // by layout node
    std::unordered_map<Entity, TextInputs> text_inputs;
    FontCache fonts;
    MessageCursor<PointerInput> pointer_cursor;
    MessageCursor<MouseWheel> wheel_cursor;
    float wheel_line_px = 20.0f;

    [[nodiscard]] const ui::NodeLayout* layout_of(Entity e) const {
        auto it = node_of.find(e.index);
        if (it == node_of.end() || it->second >= entity_of.size() ||
            !(entity_of[it->second] == e)) {
            return nullptr;
        }
        return &tree.nodes[it->second].layout;
    }
    [[nodiscard]] const StackEntry* entry_of(Entity e) const;
};

// What the window shows now, kept to skip drawing a frame that would look the same
// and to find what changed in one that would not. (Outside UiRenderer: a nested
// struct with member initialisers is not default-constructible for clang until the
// enclosing class is complete, which `std::optional::emplace` needs.)
struct ShownFrame {
    render::DrawList list;  // image pixels dropped: only their ids matter
    std::vector<uint64_t> keys;
    std::vector<render::ClipRect> bounds;
    int width = 0, height = 0;
    uint64_t exposures = 0;
    ClearColor clear;
};

// The drawing side: the backend bound to the current renderer and the frame's list.
struct UiRenderer {
    void* renderer = nullptr;
    std::shared_ptr<render::SdlBackend> backend;
    render::DrawList list;
    std::vector<uint64_t> keys;             // per command: what made it (render/damage.hpp)
    std::vector<render::ClipRect> bounds;   // per command, once the frame is compared
    std::optional<ShownFrame> shown;
};

void run_layout(World& w);
void build_stack(World& w, bool force);
void build_draw_list(World& w, UiState& st, UiRenderer& r);
void draw_ui(World& w);
void run_picking(World& w);
void run_wheel_scroll(World& w);
void add_button_stoppers(World& w);
// Lines of a text node at the width it was laid out at (cached).
const std::vector<ui::TextLine>& text_lines(World& w, UiState& st, Entity e, float width);
// What the pointer is over, front-most first (physical px).
[[nodiscard]] Entity hit_test(const World& w, const UiState& st, Vec2 physical);

}  // namespace engine::ui_detail
