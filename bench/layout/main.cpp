// Layout speed on a 2,000-node Sudoku-shaped screen, median of 200 runs each: a full
// layout (nothing memoised), an unchanged relayout and a relayout after a 1 px width
// change; and, when Chromium is installed, the browser's relayout after the same width
// change and its full layout of the same tree, measured in the same run, each set
// against ours.
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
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

// The browser's figures for the tree, in ms, each a median: a relayout after a 1 px
// width change timed alone (its timer's grain is 0.1 ms, so this one is coarse), the
// same timed over batches of toggles, and a full layout of a newly made copy of the
// tree (style and layout tree built first, untimed; then the layout alone).
struct BrowserTimes {
    double forced_layout = -1;
    double width_change = -1;
    double full_layout = -1;
    double full_style = -1;  // the untimed step before the full layout, for reference
};

// Runs on the page once the font is loaded; writes the figures into #out.
constexpr const char* BROWSER_SCRIPT = R"js(
const vp = document.getElementById('vp');
const now = () => performance.now();
const median = t => { t.sort((x, y) => x - y); return t[t.length >> 1]; };
let toggles = 0;
const toggle = () => { vp.style.width = (toggles++ % 2 ? 429 : 430) + 'px'; };
const single = [];
for (let i = 0; i < 201; i++) {
  toggle();
  const a = now(); vp.offsetHeight; const b = now();
  if (i) single.push(b - a);
}
// Enough toggles per batch that a batch takes far longer than the timer's grain.
const PER_BATCH = 20, batches = [];
for (let k = 0; k < 41; k++) {
  const a = now();
  for (let i = 0; i < PER_BATCH; i++) { toggle(); vp.offsetHeight; }
  const b = now();
  if (k) batches.push((b - a) / PER_BATCH);
}
vp.style.width = '430px';
const template = document.createElement('template');
template.innerHTML = vp.innerHTML;
const full = [], style = [];
for (let k = 0; k < 41; k++) {
  vp.replaceChildren(template.content.cloneNode(true));
  // A computed style that needs no layout: style and the layout tree are brought up to
  // date, the layout is not. The last div is new, so its style must be computed.
  const divs = vp.getElementsByTagName('div');
  const a = now(); getComputedStyle(divs[divs.length - 1]).display;
  const b = now(); vp.offsetHeight; const c = now();
  if (k) { style.push(b - a); full.push(c - b); }
}
document.getElementById('out').textContent =
  [median(single), median(batches), median(full), median(style)].join(' ');
)js";

BrowserTimes chromium_times(const nlohmann::json& tree, const std::string& font_path) {
    BrowserTimes times;
    const char* browser = "/usr/bin/chromium";
    if (!std::filesystem::exists(browser)) return times;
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
        body + "</div><pre id=out></pre><script>document.fonts.load('16px F').then(()=>{" +
        BROWSER_SCRIPT + "});</script></body></html>";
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
    if (a == std::string::npos || b == std::string::npos) return times;
    std::istringstream figures(out.substr(a + 14, b - a - 14));
    BrowserTimes read;
    if (figures >> read.forced_layout >> read.width_change >> read.full_layout >> read.full_style)
        times = read;
    return times;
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
    std::vector<double> full, unchanged, width_change;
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
    // The viewport toggled between 430 and 429 px wide, memoised results kept, as the
    // browser is measured. The first two are left out: the first changes nothing, the
    // second fills the memo for the other width.
    for (int i = 0; i < 202; ++i) {
        const auto a = Clock::now();
        ui::compute_layout(tree, root, i % 2 ? 429 : 430, 880, measure);
        const auto b = Clock::now();
        if (i >= 2)
            width_change.push_back(std::chrono::duration<double, std::milli>(b - a).count());
    }
    const double ours = median(full);
    const double ours_width_change = median(width_change);
    fmt::print("layout_nodes {} count\n", tree.nodes.size());
    fmt::print("layout_full {:.3f} ms\n", ours);
    fmt::print("layout_unchanged {:.4f} ms\n", median(unchanged));
    fmt::print("layout_width_change {:.3f} ms\n", ours_width_change);
    const BrowserTimes browser = chromium_times(tree_json, font_path);
    if (browser.forced_layout > 0) {
        // Ours from scratch against the browser's relayout: the figure printed from the
        // start, kept so that older notes compare.
        fmt::print("chromium_forced_layout {:.3f} ms\n", browser.forced_layout);
        fmt::print("layout_full_vs_chromium {:.2f} ratio\n", ours / browser.forced_layout);
        fmt::print("chromium_width_change {:.3f} ms\n", browser.width_change);
        fmt::print("layout_width_change_vs_chromium {:.2f} ratio\n",
                   ours_width_change / browser.width_change);
        fmt::print("chromium_full_style {:.3f} ms\n", browser.full_style);
        fmt::print("chromium_full_layout {:.3f} ms\n", browser.full_layout);
        fmt::print("layout_full_vs_chromium_full {:.2f} ratio\n", ours / browser.full_layout);
    }
    return 0;
}
