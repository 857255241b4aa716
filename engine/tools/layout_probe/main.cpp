// layout_probe --viewport WxH tree.json: lays out a node tree given as JSON (CSS
// property names and values) and prints every node's box, pre-order, as JSON.
#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "css_style.hpp"
#include "engine/render/font_face.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/text_measure.hpp"

namespace {

using nlohmann::json;
using namespace engine::ui;

// What the measure callback needs to size one text node. build fills it while it reads the node's
// JSON and stores it under the node's id.
struct TextLeaf {
    std::string text;
    std::shared_ptr<engine::render::FontFace> face;
    float size = 16;
    // In px. It is 0 just while build reads the node: before the leaf is stored it becomes the px
    // value given, a multiple of size, or 1.2 times size.
    float line_height = 0;
    LineBreak mode = LineBreak::WordBoundary;
};

struct Probe {
    LayoutTree tree;
    // Keyed by the id that tree.add gave the node. The measure callback looks leaves up with at(),
    // which throws for an id that has none.
    std::map<uint32_t, TextLeaf> texts;
    // Keyed by the path as written in the JSON, not by the file it resolved to, so two spellings
    // of one file are two entries.
    std::map<std::string, std::shared_ptr<engine::render::FontFace>> faces;
    std::filesystem::path base;
    std::vector<uint32_t> order;
};

// Finds or loads a face. A failed load is passed on as an error and leaves no entry in faces.
vg::Result<std::shared_ptr<engine::render::FontFace>> open_font(Probe& p, const std::string& path) {
    if (auto it = p.faces.find(path); it != p.faces.end()) return it->second;
    std::filesystem::path found = path;
    // Relative paths: the working folder, then the tree file's folder and its parents.
    if (found.is_relative() && !std::filesystem::exists(found)) {
        // With base /a/b and path f.ttf this tries /a/b/f.ttf, /a/f.ttf and /f.ttf, and the
        // nearest folder wins. If none exists, found keeps the path as written and goes to load
        // like that.
        for (std::filesystem::path dir = p.base; !dir.empty(); dir = dir.parent_path()) {
            if (std::filesystem::exists(dir / path)) {
                found = dir / path;
                break;
            }
            // The parent of the root folder is the root itself, so without this test the walk
            // would never end there.
            if (dir == dir.parent_path()) break;
        }
    }
    auto face = engine::render::FontFace::load(found.string());
    if (!face) return vg::error(face.error());
    p.faces.emplace(path, *face);
    return *face;
}

// Takes a JSON number as px, or a string that parse_val reads as a px value. A string of another
// kind or an unreadable one gives the same error.
vg::Result<float> px_number(const json& v) {
    if (v.is_number()) return v.get<float>();
    if (v.is_string()) {
        auto val = probe::parse_val(v.get<std::string>());
        if (val && val->kind == ValKind::Px) return val->value;
    }
    return vg::error("font-size must be a number of px");
}

// Adds the node for j, then its children by recursion, and returns its id. An error at any depth
// ends the whole build, so the tree may be half filled then and must not be laid out.
vg::Result<uint32_t> build(Probe& p, const json& j) {
    if (!j.is_object()) return vg::error("a node must be an object");
    Style style;
    TextLeaf leaf;
    bool is_text = false;
    std::string line_height;
    // The node's own keys are read before the style. The style pass needs to know whether this is
    // a text node, and the JSON library hands out object keys sorted by name, so "style" would
    // come before "text" in a single pass.
    for (const auto& [key, value] : j.items()) {
        if (key == "style" || key == "children") continue;
        if (key == "text") {
            leaf.text = value.get<std::string>();
            is_text = true;
        } else if (key == "font") {
            auto face = open_font(p, value.get<std::string>());
            if (!face) return vg::error(face.error());
            leaf.face = *face;
        } else if (key == "font-size") {
            auto f = px_number(value);
            if (!f) return vg::error(f.error());
            leaf.size = *f;
        } else {
            return vg::error(fmt::format("unknown node key \"{}\"", key));
        }
    }
    if (j.contains("style")) {
        for (const auto& [key, value] : j["style"].items()) {
            if (!value.is_string()) return vg::error(fmt::format("\"{}\" must be a string", key));
            const std::string v = value.get<std::string>();
            if (key == "line-height") {
                // Kept as a string for now, because a bare multiplier needs the final font size.
                line_height = v;
            } else if (key == "font-size") {
                auto f = px_number(value);
                if (!f) return vg::error(f.error());
                // The style is read after the node's own keys, so a font-size here replaces one
                // given on the node.
                leaf.size = *f;
            } else if (key == "white-space" && is_text) {
                // Both "normal" and "pre-line" leave the mode as it is. On a node without text the
                // key does not come here but goes on to apply_css.
                if (v == "nowrap")
                    leaf.mode = LineBreak::NoWrap;
                else if (v != "normal" && v != "pre-line")
                    return vg::error("white-space: " + v);
            } else if (key == "word-break" && is_text) {
                if (v == "break-all")
                    leaf.mode = LineBreak::AnyCharacter;
                else if (v != "normal")
                    return vg::error("word-break: " + v);
            } else if (key == "text-align" && is_text) {
                // The value is checked and then dropped: alignment moves lines inside the box, and
                // the output has nothing but boxes.
                if (v != "left" && v != "center" && v != "right")
                    return vg::error("text-align: " + v);
            } else if (auto st = probe::apply_css(style, key, v); !st) {
                return vg::error(st.error());
            }
        }
    }
    // The parent goes into the tree before its children, which need its id for nothing;
    // set_children links them at the end.
    const uint32_t id = p.tree.add(style, is_text);
    p.order.push_back(id);
    if (is_text) {
        if (!leaf.face) return vg::error("a text node needs a \"font\"");
        // The default when the style gives no line-height: a size of 16 gives 19.2 px.
        leaf.line_height = 1.2f * leaf.size;
        if (!line_height.empty()) {
            auto v = probe::parse_val(line_height);
            if (v && v->kind == ValKind::Px) {
                leaf.line_height = v->value;
            } else {
                char* end = nullptr;
                // What parse_val does not take as px is read as a multiplier, and the number must
                // use up the whole string. A 1.5 read here with size 20 gives 30 px, while "1.5x"
                // stops at the x and is refused.
                const float k = std::strtof(line_height.c_str(), &end);
                if (end == line_height.c_str() || *end != '\0')
                    return vg::error("line-height: " + line_height);
                leaf.line_height = k * leaf.size;
            }
        }
        p.texts.emplace(id, std::move(leaf));
    }
    std::vector<uint32_t> kids;
    if (j.contains("children")) {
        // An empty "children" list on a text node is accepted.
        if (is_text && !j["children"].empty()) return vg::error("a text node has no children");
        for (const json& c : j["children"]) {
            auto k = build(p, c);
            if (!k) return k;
            kids.push_back(*k);
        }
    }
    p.tree.set_children(id, std::move(kids));
    return id;
}

// Nodes taken out of layout (display: none, or inside such a node) print as zero boxes.
void print_boxes(const Probe& p, uint32_t node, float ox, float oy, bool hidden, std::string& out) {
    // A layout position is relative to the parent, so the parent's printed position is added: a
    // parent at 10 and a child at 5 print the child at 15. Once hidden is true it stays true for
    // the whole subtree.
    const NodeLayout& l = p.tree.nodes[node].layout;
    hidden = hidden || p.tree.nodes[node].style.display == Display::None;
    const float x = hidden ? 0 : ox + l.x, y = hidden ? 0 : oy + l.y;
    // An empty out marks the first box, so the caller must start with an empty string or the list
    // would begin with a comma.
    if (!out.empty()) out += ",";
    out += fmt::format("{{\"x\":{},\"y\":{},\"w\":{},\"h\":{}}}", x, y, hidden ? 0 : l.width,
                       hidden ? 0 : l.height);
    for (uint32_t c : p.tree.nodes[node].children) print_boxes(p, c, x, y, hidden, out);
}

}  // namespace

// Exits with 2 for bad arguments, a file that cannot be opened or text that is not JSON, and with
// 1 when the JSON cannot be built into a tree. Boxes go to stdout after everything has worked.
int main(int argc, char** argv) {
    float vw = 430, vh = 880;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--viewport" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%fx%f", &vw, &vh) != 2) {
                std::fprintf(stderr, "layout_probe: --viewport WIDTHxHEIGHT\n");
                return 2;
            }
        } else {
            file = a;
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "usage: layout_probe [--viewport WxH] tree.json\n");
        return 2;
    }
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "layout_probe: cannot open %s\n", file.c_str());
        return 2;
    }
    json j;
    try {
        j = json::parse(in);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "layout_probe: %s\n", e.what());
        return 2;
    }
    Probe p;
    // Made absolute so that the font search can climb from the tree file's folder up to the root,
    // even when the file was given by a bare name.
    p.base = std::filesystem::absolute(file).parent_path();
    auto root = build(p, j);
    if (!root) {
        std::fprintf(stderr, "layout_probe: %s\n", root.error().c_str());
        return 1;
    }
    // The layout calls this for the size of a text node. The two height arguments go unused, as
    // the text's height follows from how it wraps at a width. It refers to p, which must stay
    // alive until compute_layout returns.
    const MeasureFn measure = [&](uint32_t node, float known_w, float, AvailableSpace aw,
                                  AvailableSpace) {
        const TextLeaf& t = p.texts.at(node);
        const auto m = t.face->metrics(t.size);
        const TextWidthFn width = [&](std::string_view s) { return t.face->measure(s, t.size); };
        return measure_text_box(t.text, t.mode, {t.line_height, m.ascent, m.descent}, width,
                                known_w, aw);
    };
    compute_layout(p.tree, *root, vw, vh, measure);
    std::string out;
    print_boxes(p, *root, 0, 0, false, out);
    std::printf("[%s]\n", out.c_str());
    return 0;
}
