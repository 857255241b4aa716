// The layout corpus (engine/tests/layout/*.json) laid out by layout_probe and by
// headless Chromium from the same tree written as HTML: every box must agree.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "test_env.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Box {
    double x, y, w, h;
    bool is_text;
};

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string run(const std::string& cmd) {
    std::string out;
    FILE* f = popen(cmd.c_str(), "r");
    if (f == nullptr) return out;
    std::array<char, 65536> buf{};
    size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), f)) > 0) out.append(buf.data(), n);
    pclose(f);
    return out;
}

std::string base64(const std::string& in) {
    static const char* T = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v =
            (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        out += {T[v >> 18], T[(v >> 12) & 63], T[(v >> 6) & 63], T[v & 63]};
    }
    if (i + 1 == in.size()) {
        const unsigned v = (unsigned char)in[i] << 16;
        out += {T[v >> 18], T[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == in.size()) {
        const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        out += {T[v >> 18], T[(v >> 12) & 63], T[(v >> 6) & 63], '='};
    }
    return out;
}

std::string escape_html(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

struct Html {
    std::map<std::string, std::string> font_families;  // font path -> family
    std::string fonts_css;
};

// Writes a node as a div whose style attribute holds the tree's CSS. The engine's
// "scroll" is a scroll container without scroll bars.
void write_node(Html& h, const json& node, std::string& out, std::vector<bool>& is_text) {
    std::string style;
    const bool text = node.contains("text");
    is_text.push_back(text);
    if (text) style += "display:block;";
    if (node.contains("style")) {
        for (const auto& [k, v] : node["style"].items()) {
            std::string value = v.get<std::string>();
            if (k.rfind("overflow", 0) == 0) {
                size_t p = 0;
                while ((p = value.find("scroll", p)) != std::string::npos)
                    value.replace(p, 6, "hidden");
            }
            style += k + ":" + value + ";";
        }
    }
    if (text) {
        const std::string font = node["font"].get<std::string>();
        auto it = h.font_families.find(font);
        if (it == h.font_families.end()) {
            const std::string family = "F" + std::to_string(h.font_families.size());
            fs::path p = font;
            if (p.is_relative()) p = fs::path(VG_SOURCE_DIR) / p;
            h.fonts_css += "@font-face{font-family:" + family + ";src:url(data:font/ttf;base64," +
                           base64(read_file(p)) + ")}";
            it = h.font_families.emplace(font, family).first;
        }
        const json& fs = node["font-size"];
        const std::string size =
            fs.is_number() ? std::to_string(fs.get<double>()) + "px" : fs.get<std::string>();
        std::string pre = "font-family:" + it->second + ";font-size:" + size + ";";
        if (!node.contains("style") || !node["style"].contains("line-height"))
            pre += "line-height:1.2;";
        if (node["text"].get<std::string>().find('\n') != std::string::npos)
            pre += "white-space:pre-line;";
        style = pre + style;
    }
    out += "<div style=\"" + escape_html(style) + "\">";
    if (text) out += escape_html(node["text"].get<std::string>());
    if (node.contains("children")) {
        for (const json& c : node["children"]) write_node(h, c, out, is_text);
    }
    out += "</div>";
}

std::vector<fs::path> corpus() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(VG_SOURCE_DIR) / "engine/tests/layout")) {
        if (e.path().extension() == ".json") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string chromium_binary() {
    for (const char* c : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
        if (fs::exists(c)) return c;
    }
    return {};
}

TEST(LayoutConformance, corpus_matches_chromium) {
    const auto files = corpus();
    ASSERT_GE(files.size(), 60u) << "the corpus should hold at least 60 trees";
    const std::string browser = chromium_binary();
    ASSERT_FALSE(browser.empty()) << "chromium is not installed (tools/setup/install-deps)";

    Html h;
    std::string body;
    std::vector<std::vector<bool>> text_flags;
    for (const fs::path& f : files) {
        const json tree = json::parse(read_file(f));
        body += "<div class=vp>";
        std::vector<bool> flags;
        write_node(h, tree, body, flags);
        text_flags.push_back(flags);
        body += "</div>";
    }
    // The trees sit in one iframe of the viewport's size, so vw and vh mean what they
    // mean to the engine (a headless window cannot be made that small).
    const std::string inner =
        "<!doctype html><html><head><meta charset=utf-8><style>" + h.fonts_css +
        "html,body{margin:0;padding:0;overflow:hidden}"
        ".vp{display:flex;position:relative;width:430px;height:880px}"
        ".vp div{display:flex;position:relative;box-sizing:border-box;border:0 solid transparent;"
        "margin:0;padding:0;min-width:auto;min-height:auto}"
        "</style></head><body>" +
        body +
        "<script>"
        // Lay out once so every font is asked for, load them all, then measure.
        "document.body.offsetHeight;"
        "Promise.all([...document.fonts].map(f=>f.load())).then(()=>document.fonts.ready)"
        ".then(()=>{const all=[];"
        "for(const vp of document.querySelectorAll('.vp')){const o=vp.getBoundingClientRect();"
        "const boxes=[];for(const d of vp.querySelectorAll('div')){const "
        "r=d.getBoundingClientRect();"
        "if(!d.getClientRects().length){boxes.push([0,0,0,0]);continue;}"
        "boxes.push([r.x-o.x,r.y-o.y,r.width,r.height]);}all.push(boxes);}"
        "parent.document.getElementById('out').textContent=JSON.stringify(all);});"
        "</script></body></html>";
    const std::string page =
        "<!doctype html><html><body style=margin:0><iframe "
        "style=\"border:0;width:430px;height:880px\" "
        "srcdoc=\"" +
        escape_html(inner) + "\"></iframe><pre id=out></pre></body></html>";
    const fs::path dir = vg::testing::test_root() / "chromium";
    fs::create_directories(dir);
    const fs::path html = dir / "corpus.html";
    std::ofstream(html) << page;
    std::string cmd = browser +
                      " --headless --disable-gpu --no-first-run --disable-background-networking"
                      " --disable-component-update --disable-sync --disable-dev-shm-usage"
                      " --window-size=430,880 --virtual-time-budget=10000 --user-data-dir=" +
                      (dir / "profile").string();
    if (geteuid() == 0) cmd += " --no-sandbox";
    cmd += " --dump-dom file://" + html.string() + " 2>/dev/null";
    const std::string dom = run(cmd);
    const size_t a = dom.find("<pre id=\"out\">");
    const size_t b = dom.find("</pre>", a);
    ASSERT_NE(a, std::string::npos) << "no result from chromium";
    const json browser_boxes = json::parse(dom.substr(a + 14, b - a - 14));
    ASSERT_EQ(browser_boxes.size(), files.size());

    const std::string probe = std::string(VG_BINARY_DIR) + "/engine/layout_probe";
    int failing = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string out = run(probe + " --viewport 430x880 " + files[i].string() + " 2>&1");
        json ours;
        try {
            ours = json::parse(out);
        } catch (...) {
            ADD_FAILURE() << files[i].filename() << ": probe said " << out;
            ++failing;
            continue;
        }
        const json& theirs = browser_boxes[i];
        if (ours.size() != theirs.size()) {
            ADD_FAILURE() << files[i].filename() << ": " << ours.size() << " boxes, browser "
                          << theirs.size();
            continue;
        }
        std::string diffs;
        for (size_t n = 0; n < ours.size(); ++n) {
            const double tol = text_flags[i][n] ? 1.0 : 0.5;
            const double o[4] = {ours[n]["x"], ours[n]["y"], ours[n]["w"], ours[n]["h"]};
            const double t[4] = {theirs[n][0], theirs[n][1], theirs[n][2], theirs[n][3]};
            bool bad = false;
            for (int k = 0; k < 4; ++k) bad |= std::abs(o[k] - t[k]) > tol;
            if (bad) {
                char line[256];
                std::snprintf(
                    line, sizeof line,
                    "  node %zu: ours (%.2f %.2f %.2f %.2f) browser (%.2f %.2f %.2f %.2f)\n", n,
                    o[0], o[1], o[2], o[3], t[0], t[1], t[2], t[3]);
                diffs += line;
            }
        }
        if (!diffs.empty()) {
            ++failing;
            ADD_FAILURE() << files[i].filename().string() << ":\n" << diffs;
        }
    }
    EXPECT_EQ(failing, 0);
}

}  // namespace
