// Layout speed on a 2,000-node Sudoku-shaped screen: a full layout (nothing memoised)
// and an unchanged relayout, median of 200 runs each; and, when Chromium is installed,
// the same tree's forced layout in the browser, measured in the same run.
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sudoku_tree.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string html_escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

void to_html(const nlohmann::json& j, std::string& out) {
    std::string style;
    const bool text = j.contains("text");
    if (text)
        style += "display:block;font-family:F;line-height:1.2;font-size:" +
                 std::to_string(j["font-size"].get<int>()) + "px;";
    for (const auto& [k, v] : j["style"].items()) {
        std::string value = v.get<std::string>();
        if (value == "scroll") value = "hidden";
        style += k + ":" + value + ";";
    }
    out += "<div style=\"" + html_escape(style) + "\">";
    if (text) out += html_escape(j["text"].get<std::string>());
    if (j.contains("children")) {
        for (const auto& c : j["children"]) to_html(c, out);
    }
    out += "</div>";
}

// The browser's median forced-layout time for the tree, or a negative number.
double chromium_ms(const nlohmann::json& tree, const std::string& font_path) {
    const char* browser = "/usr/bin/chromium";
    if (!std::filesystem::exists(browser)) return -1;
    const auto dir =
        std::filesystem::temp_directory_path() / fmt::format("bench-layout-{}", getpid());
    std::filesystem::create_directories(dir);
    std::string body;
    to_html(tree, body);
    const std::string page =
        "<!doctype html><html><head><meta "
        "charset=utf-8><style>@font-face{font-family:F;src:url(file://" +
        font_path +
        ")}html,body{margin:0;overflow:hidden}#vp{display:flex;position:relative;width:430px;"
        "height:880px}"
        "#vp div{display:flex;position:relative;box-sizing:border-box;border:0 solid "
        "transparent}</style></head>"
        "<body><div id=vp>" +
        body +
        "</div><pre id=out></pre><script>document.fonts.load('16px F').then(()=>{const "
        "vp=document.getElementById('vp');"
        "const t=[];for(let i=0;i<201;i++){vp.style.width=(i%2?429:430)+'px';const "
        "a=performance.now();"
        "vp.offsetHeight;const b=performance.now();if(i)t.push(b-a);}t.sort((x,y)=>x-y);"
        "document.getElementById('out').textContent=String(t[100]);});</script></body></html>";
    std::ofstream(dir / "tree.html") << page;
    std::string cmd = std::string(browser) +
                      " --headless --disable-gpu --no-first-run --disable-background-networking "
                      "--disable-component-update"
                      " --disable-sync --disable-dev-shm-usage --allow-file-access-from-files "
                      "--virtual-time-budget=30000"
                      " --user-data-dir=" +
                      (dir / "profile").string();
    if (geteuid() == 0) cmd += " --no-sandbox";
    cmd += " --dump-dom file://" + (dir / "tree.html").string() + " 2>/dev/null";
    std::string out;
    if (FILE* f = popen(cmd.c_str(), "r")) {
        std::array<char, 65536> buf{};
        size_t n = 0;
        while ((n = fread(buf.data(), 1, buf.size(), f)) > 0) out.append(buf.data(), n);
        pclose(f);
    }
    std::filesystem::remove_all(dir);
    const size_t a = out.find("<pre id=\"out\">");
    const size_t b = out.find("</pre>", a);
    if (a == std::string::npos || b == std::string::npos) return -1;
    return std::stod(out.substr(a + 14, b - a - 14));
}

}  // namespace

int main() {
    using namespace engine;
    const std::string font_path = std::string(VG_SOURCE_DIR) + "/" + bench_ui::FONT;
    auto face = render::FontFace::load(font_path);
    if (!face) {
        std::fprintf(stderr, "layout: %s\n", face.error().c_str());
        return 1;
    }
    const auto tree_json = bench_ui::sudoku_tree();
    ui::LayoutTree tree;
    std::vector<bench_ui::TextLeaf> texts;
    const uint32_t root = bench_ui::to_layout(tree_json, tree, texts);
    const render::FontFace* fp = face->get();
    const ui::MeasureFn measure = [&](uint32_t node, float kw, float, ui::AvailableSpace aw,
                                      ui::AvailableSpace) {
        bench_ui::TextLeaf& t = texts[node];
        const auto m = fp->metrics(t.size);
        const float size = t.size;
        return ui::measure_text_box(
            t.text, ui::LineBreak::WordBoundary, {1.2f * size, m.ascent, m.descent},
            [&](std::string_view s) { return fp->measure(s, size); }, kw, aw, &t.memo);
    };
    std::vector<double> full, unchanged;
    for (int i = 0; i < 200; ++i) {
        for (uint32_t n = 0; n < tree.nodes.size(); ++n) tree.nodes[n].cache.clear();
        for (auto& t : texts) t.memo = {};
        const auto a = Clock::now();
        ui::compute_layout(tree, root, 430, 880, measure);
        const auto b = Clock::now();
        full.push_back(std::chrono::duration<double, std::milli>(b - a).count());
    }
    for (int i = 0; i < 200; ++i) {
        const auto a = Clock::now();
        ui::compute_layout(tree, root, 430, 880, measure);
        const auto b = Clock::now();
        unchanged.push_back(std::chrono::duration<double, std::milli>(b - a).count());
    }
    const double ours = median(full);
    fmt::print("layout_nodes {} count\n", tree.nodes.size());
    fmt::print("layout_full {:.3f} ms\n", ours);
    fmt::print("layout_unchanged {:.4f} ms\n", median(unchanged));
    const double browser = chromium_ms(tree_json, font_path);
    if (browser > 0) {
        fmt::print("chromium_forced_layout {:.3f} ms\n", browser);
        fmt::print("layout_full_vs_chromium {:.2f} ratio\n", ours / browser);
    }
    return 0;
}
