// The benchmark screen: a 2,000-node tree shaped like a Sudoku screen (a header, a
// board of nested grids whose cells hold a value and a 3×3 grid of notes, a number
// pad, a tool bar and a move list), as a JSON node tree with CSS properties, and its
// conversion to a layout tree.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../../engine/tools/layout_probe/css_style.hpp"
#include "engine/render/font_face.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/text_measure.hpp"

namespace bench_ui {

using nlohmann::json;

// Relative path: main puts VG_SOURCE_DIR in front of it and loads this one face for both layouts.
// The copy in each text leaf is not read by to_layout or to_html.
inline const char* FONT = "assets/fonts/Outfit-Regular.ttf";

inline json node(json style, std::vector<json> children = {}) {
    json j{{"style", std::move(style)}};
    // A node without children gets no "children" key at all, so the walkers test with contains()
    // before they index a const json, where a missing key is undefined behaviour.
    if (!children.empty()) j["children"] = std::move(children);
    return j;
}
inline json text(const std::string& s, int size, json style = json::object()) {
    return json{{"style", std::move(style)}, {"text", s}, {"font", FONT}, {"font-size", size}};
}

// Comes to 1,926 nodes: 1 root, 3 for the header, 1,711 for the board, 19 for the pad, 11 for the
// tools and 181 for the moves. A changed loop bound changes the workload, so timings no longer
// compare with earlier ones.
inline json sudoku_tree() {
    std::vector<json> boxes;
    for (int b = 0; b < 9; ++b) {
        std::vector<json> cells;
        for (int c = 0; c < 9; ++c) {
            std::vector<json> notes;
            for (int n = 1; n <= 9; ++n) {
                notes.push_back(node({{"justify-content", "center"}, {"align-items", "center"}},
                                     {text(std::to_string(n), 8)}));
            }
            // The notes grid is absolute with zero insets, so it fills the cell and takes no part
            // in its flow; the value is then centred as if alone. Each cell makes 21 nodes:
            // itself, the grid, nine notes of two nodes and the value. The value stays within 1 to
            // 9: box 1, cell 7 gives (3 + 7) % 9 + 1 = 2.
            cells.push_back(node({{"aspect-ratio", "1"},
                                  {"justify-content", "center"},
                                  {"align-items", "center"},
                                  {"border-width", "1px"}},
                                 {node({{"position", "absolute"},
                                        {"left", "0"},
                                        {"right", "0"},
                                        {"top", "0"},
                                        {"bottom", "0"},
                                        {"display", "grid"},
                                        {"grid-template-columns", "repeat(3, minmax(0, 1fr))"}},
                                       std::move(notes)),
                                  text(std::to_string((b * 3 + c) % 9 + 1), 22)}));
        }
        boxes.push_back(node({{"display", "grid"},
                              {"grid-template-columns", "repeat(3, minmax(0, 1fr))"},
                              {"gap", "1px"}},
                             std::move(cells)));
    }
    std::vector<json> pad;
    for (int i = 1; i <= 9; ++i) {
        pad.push_back(node({{"flex", "1 1 0px"},
                            {"height", "48px"},
                            {"justify-content", "center"},
                            {"align-items", "center"},
                            {"border-width", "2px"}},
                           {text(std::to_string(i), 24)}));
    }
    std::vector<json> tools;
    for (const char* t : {"Undo", "Erase", "Notes", "Hint", "Check"}) {
        tools.push_back(
            node({{"flex-direction", "column"}, {"align-items", "center"}, {"padding", "4px 8px"}},
                 {text(t, 12)}));
    }
    std::vector<json> moves;
    for (int i = 0; i < 60; ++i) {
        // With no shrinking, the 60 rows keep their height of about 21 px (14 px text at 1.2 line
        // height plus 4 px padding), some 1,250 px in all, which overflows the 880 px viewport and
        // gives the scroller real overflow.
        moves.push_back(node(
            {{"justify-content", "space-between"}, {"padding", "2px 8px"}, {"flex-shrink", "0"}},
            {text("Move " + std::to_string(i + 1), 14),
             text("r" + std::to_string(i % 9 + 1) + "c" + std::to_string(i % 7 + 1), 14)}));
    }
    return node({{"width", "100%"},
                 {"height", "100%"},
                 {"flex-direction", "column"},
                 {"padding", "12px"},
                 {"row-gap", "10px"}},
                {node({{"justify-content", "space-between"}, {"align-items", "baseline"}},
                      {text("Sudoku", 34), text("Medium  04:12", 16)}),
                 node({{"display", "grid"},
                       {"grid-template-columns", "repeat(3, minmax(0, 1fr))"},
                       {"gap", "4px"},
                       {"padding", "4px"},
                       {"border-width", "2px"}},
                      std::move(boxes)),
                 node({{"column-gap", "4px"}}, std::move(pad)),
                 node({{"justify-content", "space-around"}}, std::move(tools)),
                 node({{"flex-direction", "column"}, {"flex-grow", "1"}, {"overflow-y", "scroll"}},
                      std::move(moves))});
}

// Counts the node itself plus its whole subtree, so a leaf gives 1.
inline size_t count_nodes(const json& j) {
    size_t n = 1;
    if (j.contains("children")) {
        for (const json& c : j["children"]) n += count_nodes(c);
    }
    return n;
}

// The memo outlives a single layout: main's measure callback passes it to measure_text_box, and
// main resets it before each full run so that nothing carries over.
struct TextLeaf {
    std::string text;
    float size = 16;
    engine::ui::TextWidthsMemo memo;
};

// Builds the layout tree; `texts` gets each text leaf by node.
inline uint32_t to_layout(const json& j, engine::ui::LayoutTree& tree,
                          std::vector<TextLeaf>& texts) {
    engine::ui::Style style;
    for (const auto& [k, v] : j["style"].items())
        (void)probe::apply_css(style, k, v.get<std::string>());
    const bool is_text = j.contains("text");
    const uint32_t id = tree.add(style, is_text);
    // Indexed by node id, with default entries for nodes that hold no text, so the measure
    // callback can look up texts[node] directly. Growing may move the entries, so keep no
    // reference to one across the recursion below.
    if (texts.size() <= id) texts.resize(id + 1);
    if (is_text) texts[id] = TextLeaf{j["text"].get<std::string>(), j["font-size"].get<float>(), {}};
    std::vector<uint32_t> kids;
    if (j.contains("children")) {
        for (const json& c : j["children"]) kids.push_back(to_layout(c, tree, texts));
    }
    // Children are linked last because their ids exist only once the recursion has added them.
    tree.set_children(id, std::move(kids));
    return id;
}

}  // namespace bench_ui
