// Lays the layout corpus (engine/tests/layout/*.json) out in headless Chromium, each
// tree written as HTML, and writes the boxes the browser gave, with its version, to a
// JSON Lines file the conformance test compares the engine with: first
// {"browser": VERSION}, then one {"tree": FILE, "source": HASH, "boxes": [[x, y, w, h],
// ...]} per tree, HASH being the FNV-1a hash of the tree file's bytes (so a tree changed
// after its boxes were recorded is noticed).
// `--check FILE` compares a recorded file with the installed browser instead, and warns
// (exit 0) when the browser is not the recorded one.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Binary mode keeps the bytes exactly as they are on disk, which both the hash and the embedded
// fonts depend on. A file that cannot be opened gives an empty string, not an error.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the command through the shell and returns its standard output. The exit status is dropped,
// so callers judge success by the text alone; a command that could not be started gives an empty
// string.
std::string run(const std::string& cmd) {
    std::string out;
    FILE* f = popen(cmd.c_str(), "r");
    if (f == nullptr) return out;
    std::array<char, 65536> buf{};
    size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), f)) > 0) out.append(buf.data(), n);
    // pclose waits for the process to end, so browser_boxes can delete the temporary folder once
    // run() returns.
    pclose(f);
    return out;
}

// Turns three bytes into four characters and pads the rest with '=': "Man" gives "TWFu", "Ma"
// gives "TWE=" and "M" gives "TQ==".
std::string base64(const std::string& in) {
    static const char* T = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size because size() - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < in.size(); i += 3) {
        // The casts matter where char is signed: a byte of 0x80 or more would become negative, and
        // its sign bits would spoil the table index.
        const unsigned v =
            (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        out += {T[v >> 18], T[(v >> 12) & 63], T[(v >> 6) & 63], T[v & 63]};
    }
    // Here i is the start of the remainder. One or two bytes may be left; with none, neither
    // branch runs.
    if (i + 1 == in.size()) {
        const unsigned v = (unsigned char)in[i] << 16;
        out += {T[v >> 18], T[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == in.size()) {
        const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        out += {T[v >> 18], T[(v >> 12) & 63], T[(v >> 6) & 63], '='};
    }
    return out;
}

// Works for text and for double-quoted attributes. It is applied twice to a node's content, once
// in write_node and once when the whole inner page goes into srcdoc, and the browser undoes one
// layer at each level. An "&" thus becomes "&amp;" and then "&amp;amp;".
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

// Shared by all trees of one run, so a font used in several trees is embedded once.
struct Html {
    std::map<std::string, std::string> font_families;  // font path -> family
    // The @font-face rules gathered while the nodes are written. The page's style block must
    // therefore be put together after the last write_node call.
    std::string fonts_css;
};

// Writes a node as a div whose style attribute holds the tree's CSS. The engine's
// "scroll" is a scroll container without scroll bars.
void write_node(Html& h, const json& node, std::string& out, std::vector<bool>& is_text) {
    std::string style;
    const bool text = node.contains("text");
    // Recorded before the children are visited, so the flags follow document order, the order in
    // which the page's script lists the divs.
    is_text.push_back(text);
    // Replaces the page's default of display:flex for text nodes. It comes first, so a display in
    // the tree's own style still wins.
    if (text) style += "display:block;";
    if (node.contains("style")) {
        for (const auto& [k, v] : node["style"].items()) {
            std::string value = v.get<std::string>();
            if (k.rfind("overflow", 0) == 0) {
                // "scroll visible" becomes "hidden visible". The replacement does not contain
                // "scroll", so the search moves on and ends.
                size_t p = 0;
                while ((p = value.find("scroll", p)) != std::string::npos)
                    value.replace(p, 6, "hidden");
            }
            style += k + ":" + value + ";";
        }
    }
    if (text) {
        // A text node must also have "font" and "font-size"; both are read without a check.
        const std::string font = node["font"].get<std::string>();
        auto it = h.font_families.find(font);
        if (it == h.font_families.end()) {
            // Families are named by the number already known: F0, F1 and so on. The font's path as
            // written in the tree is the key, and a relative path is resolved against the source
            // folder.
            const std::string family = "F" + std::to_string(h.font_families.size());
            fs::path p = font;
            if (p.is_relative()) p = fs::path(VG_SOURCE_DIR) / p;
            h.fonts_css += "@font-face{font-family:" + family + ";src:url(data:font/ttf;base64," +
                           base64(read_file(p)) + ")}";
            it = h.font_families.emplace(font, family).first;
        }
        // A plain number is taken as pixels, so 16 becomes "16.000000px". A string is passed on
        // with its own unit.
        const json& fs = node["font-size"];
        const std::string size =
            fs.is_number() ? std::to_string(fs.get<double>()) + "px" : fs.get<std::string>();
        std::string pre = "font-family:" + it->second + ";font-size:" + size + ";";
        // Without a line height the browser would take one from the font itself, so a fixed 1.2
        // stands in unless the tree gives its own.
        if (!node.contains("style") || !node["style"].contains("line-height"))
            pre += "line-height:1.2;";
        // HTML would fold a line break into a space. pre-line keeps the breaks but still collapses
        // runs of spaces.
        if (node["text"].get<std::string>().find('\n') != std::string::npos)
            pre += "white-space:pre-line;";
        // The defaults go in front because the later of two declarations of a property wins, and
        // that must be the tree's.
        style = pre + style;
    }
    out += "<div style=\"" + escape_html(style) + "\">";
    if (text) out += escape_html(node["text"].get<std::string>());
    if (node.contains("children")) {
        for (const json& c : node["children"]) write_node(h, c, out, is_text);
    }
    out += "</div>";
}

// Directory order is unspecified, so the paths are sorted. That keeps the recorded file in a
// stable order from one run to the next.
std::vector<fs::path> corpus() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(VG_SOURCE_DIR) / "engine/tests/layout")) {
        if (e.path().extension() == ".json") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Returns the first path that exists, or an empty string, which main treats as not installed.
std::string chromium_binary() {
    for (const char* c : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
        if (fs::exists(c)) return c;
    }
    return {};
}

// Each byte is XORed in before the multiplication, which wraps modulo 2^64. The cast keeps bytes
// of 0x80 or more from being sign-extended. The result is padded to 16 hex digits, hence the
// buffer of 17 with its terminator.
std::string source_hash(const fs::path& p) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : read_file(p)) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// Trailing newlines and spaces are removed because main compares this string for equality with the
// recorded one.
std::string browser_version(const std::string& browser) {
    std::string v = run(browser + " --version 2>/dev/null");
    while (!v.empty() && (v.back() == '\n' || v.back() == ' ')) v.pop_back();
    return v;
}

// The boxes of every corpus tree, by file name; an error text when the browser fails.
std::string browser_boxes(const std::string& browser, const std::vector<fs::path>& files,
                          json& out) {
    Html h;
    std::string body;
    for (const fs::path& f : files) {
        // A tree that is not valid JSON throws here; the returned error text covers only the
        // temporary folder and the browser.
        const json tree = json::parse(read_file(f));
        // One .vp block per file, in the order of files. The script emits its results in that same
        // order, and they are matched back to names by index.
        body += "<div class=vp>";
        std::vector<bool> flags;
        write_node(h, tree, body, flags);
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
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/vg-layout-browser-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) return "no temporary folder";
    const fs::path dir = made;
    fs::create_directories(dir);
    const fs::path html = dir / "corpus.html";
    // The unnamed stream is closed at the end of this statement, so the page is fully on disk
    // before the browser starts.
    std::ofstream(html) << page;
    // The profile lives in the temporary folder, so a run neither reads nor leaves browser state
    // elsewhere. The virtual time budget lets the fonts load and the script finish before the page
    // is dumped.
    std::string cmd = browser +
                      " --headless --disable-gpu --no-first-run --disable-background-networking"
                      " --disable-component-update --disable-sync --disable-dev-shm-usage"
                      " --window-size=430,880 --virtual-time-budget=10000 --user-data-dir=" +
                      (dir / "profile").string();
    // Chromium refuses to start as root with its sandbox on.
    if (geteuid() == 0) cmd += " --no-sandbox";
    cmd += " --dump-dom file://" + html.string() + " 2>/dev/null";
    const std::string dom = run(cmd);
    // The page is written with id=out, but the browser prints its DOM with quoted attributes, so
    // the quoted form is searched for.
    const size_t a = dom.find("<pre id=\"out\">");
    // If the first search failed, a is npos and this one fails too; both are checked after the
    // folder has been removed.
    const size_t b = dom.find("</pre>", a);
    std::error_code ec;
    // The overload with an error code does not throw, so a failed clean-up cannot lose the result.
    fs::remove_all(dir, ec);
    if (a == std::string::npos || b == std::string::npos) return "no result from the browser";
    // 14 is the length of the opening pre tag. Exceptions are off, so text that is not JSON,
    // including an empty element when the script did not finish, gives a value that fails the
    // is_array test.
    const json all = json::parse(dom.substr(a + 14, b - a - 14), nullptr, false);
    if (!all.is_array() || all.size() != files.size()) return "the browser gave no boxes";
    out = json::object();
    for (size_t i = 0; i < files.size(); ++i) out[files[i].filename().string()] = all[i];
    return {};
}

}  // namespace

// Returns 2 for wrong usage. A missing or failing browser returns 1 for --out, which then has
// nothing to write, but 0 for --check, which only warns.
int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "--out" && mode != "--check") {
        std::cerr << "usage: layout_browser --out FILE | --check FILE\n";
        return 2;
    }
    const fs::path file = argv[2];
    const std::string browser = chromium_binary();
    if (browser.empty()) {
        std::cerr << "layout boxes: chromium is not installed (tools/setup/install-deps)\n";
        return mode == "--check" ? 0 : 1;
    }
    const std::string version = browser_version(browser);
    // Stays "nothing" when the file is missing or has no browser line. That differs from a real
    // version, so the comparison goes ahead.
    std::string recorded_version = "nothing";
    json old = json::object();
    if (mode == "--check") {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            // A line that does not parse gives a value without keys, so both tests below skip it.
            const json j = json::parse(line, nullptr, false);
            if (j.contains("browser")) recorded_version = j["browser"].get<std::string>();
            if (j.contains("tree")) old[j["tree"].get<std::string>()] = j["boxes"];
        }
        // With the same browser there is nothing to compare, and the slow layout run is skipped.
        if (recorded_version == version) return 0;
    }
    json boxes;
    if (const std::string error = browser_boxes(browser, corpus(), boxes); !error.empty()) {
        std::cerr << "layout boxes: " << error << "\n";
        return mode == "--check" ? 0 : 1;
    }
    if (mode == "--out") {
        // The file is opened only after the boxes have arrived, so a failed browser run leaves an
        // earlier record as it was.
        std::ofstream out(file);
        out << json{{"browser", version}}.dump() << "\n";
        for (const fs::path& f : corpus()) {
            const std::string name = f.filename().string();
            out << json{{"tree", name}, {"source", source_hash(f)}, {"boxes", boxes[name]}}.dump()
                << "\n";
        }
        std::cout << "layout boxes: " << boxes.size() << " trees from " << version << "\n";
        return 0;
    }
    // A different browser: say which trees it lays out differently from the record.
    std::vector<std::string> moved;
    // Goes through the new boxes, so a tree that is in the record but no longer in the corpus is
    // not reported.
    for (const auto& [name, now] : boxes.items()) {
        // A tree absent from the record, or with another number of boxes, counts as changed.
        // Checking contains first also keeps [] from adding an empty entry to old.
        bool same = old.contains(name) && old[name].size() == now.size();
        for (size_t n = 0; same && n < now.size(); ++n) {
            // The four numbers are x, y, width and height. A difference of up to 0.01 is accepted:
            // 10 against 10.005 is the same, 10 against 10.02 is not.
            for (size_t k = 0; k < 4; ++k) {
                same = same &&
                       std::abs(old[name][n][k].get<double>() - now[n][k].get<double>()) <= 0.01;
            }
        }
        if (!same) moved.push_back(name);
    }
    std::cerr << "warning: the layout boxes were recorded with " << recorded_version
              << ", the installed browser is " << version << "; ";
    if (moved.empty()) {
        std::cerr << "it gives the same boxes.\n";
    } else {
        std::cerr << moved.size() << " trees differ:";
        for (const auto& m : moved) std::cerr << " " << m;
        std::cerr << "\n";
    }
    std::cerr << "Run tools/setup/refresh-layout-boxes to record the new browser's boxes.\n";
    return 0;
}
