// The layout corpus (engine/tests/layout/*.json) laid out by layout_probe, against the
// boxes headless Chromium gave for the same trees (browser-boxes.jsonl beside them,
// recorded by tools/setup/refresh-layout-boxes): every box must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path LAYOUT_DIR = fs::path(VG_SOURCE_DIR) / "engine/tests/layout";

// Binary mode keeps the bytes exactly as stored, because the hash of the tree file is taken over
// them and newline translation would change it. A file that cannot be opened gives an empty
// string.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Collects the command's standard output until end of file. If the pipe cannot be opened the
// result is empty, which the caller's JSON parse then rejects, so the tree is reported as failing.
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

// Whether each node, in document order, is a text (text boxes get a looser tolerance).
void text_flags(const json& node, std::vector<bool>& out) {
    // The parent is pushed before its children, one flag per node, so index n here means the same
    // node as index n in both box lists.
    out.push_back(node.contains("text"));
    if (node.contains("children")) {
        for (const json& c : node["children"]) text_flags(c, out);
    }
}

// FNV-1a, as the recording tool hashes each tree file.
std::string source_hash(const std::string& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    // The cast matters where char is signed: a byte such as 0xC3 would otherwise sign-extend and
    // flip the upper bits of the hash.
    for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    // Sixteen zero-padded hex digits and the terminator; the fixed width lets hashes be compared
    // as strings.
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

struct Recorded {
    std::string source;
    json boxes;
};

// Keyed by tree file name; if a name occurs twice, the later line wins. Without the recording file
// the map is empty and each tree fails as unrecorded.
std::map<std::string, Recorded> recorded_boxes() {
    std::map<std::string, Recorded> out;
    std::ifstream in(LAYOUT_DIR / "browser-boxes.jsonl");
    for (std::string line; std::getline(in, line);) {
        // With exceptions off, a malformed line yields a discarded value that is not an object, so
        // it is skipped.
        const json j = json::parse(line, nullptr, false);
        if (j.is_object() && j.contains("tree"))
            out[j["tree"].get<std::string>()] = {j["source"].get<std::string>(), j["boxes"]};
    }
    return out;
}

TEST(LayoutConformance, corpus_matches_the_recorded_browser_boxes) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(LAYOUT_DIR)) {
        if (e.path().extension() == ".json") files.push_back(e.path());
    }
    // Directory order is unspecified; sorting keeps the failure report in the same order between
    // runs.
    std::sort(files.begin(), files.end());
    // Stops a nearly empty directory from passing because there was nothing to compare.
    ASSERT_GE(files.size(), 60u) << "the corpus should hold at least 60 trees";
    const auto recorded = recorded_boxes();

    const std::string probe = std::string(VG_BINARY_DIR) + "/engine/layout_probe";
    int failing = 0;
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        const std::string source = read_file(file);
        const auto rec = recorded.find(name);
        // A changed tree no longer matches its recorded hash, so old boxes are not compared with
        // it.
        if (rec == recorded.end() || rec->second.source != source_hash(source)) {
            ADD_FAILURE() << name << ": no browser boxes recorded for this version of the tree "
                          << "(run tools/setup/refresh-layout-boxes)";
            ++failing;
            continue;
        }
        std::vector<bool> is_text;
        text_flags(json::parse(source), is_text);
        // Standard error is merged in so that a probe's message shows up in the failure text
        // below.
        const std::string out = run(probe + " --viewport 430x880 " + file.string() + " 2>&1");
        json ours;
        try {
            ours = json::parse(out);
        } catch (...) {
            ADD_FAILURE() << name << ": probe said " << out;
            ++failing;
            continue;
        }
        const json& theirs = rec->second.boxes;
        // Equal counts are what let the loop below index the three lists with one n.
        if (ours.size() != theirs.size() || ours.size() != is_text.size()) {
            ADD_FAILURE() << name << ": " << ours.size() << " boxes, browser " << theirs.size();
            ++failing;
            continue;
        }
        std::string diffs;
        for (size_t n = 0; n < ours.size(); ++n) {
            // A width off by 0.7 passes for a text but fails for any other node.
            const double tol = is_text[n] ? 1.0 : 0.5;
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
            ADD_FAILURE() << name << ":\n" << diffs;
        }
    }
    EXPECT_EQ(failing, 0);
}

}  // namespace
