/*
 * Checks how word wheel progress is read from its file form and kept by the store. The file counts
 * levels from 1 and memory counts them from 0, so expected values shift by one between the two.
 * The tests seed or omit a file, open a store on it, and compare the report, the progress in
 * memory and the exact text on disk. store_put here returns just the error, so a false result
 * means the write succeeded.
 */
#include "vg_core/store/wordwheel_store.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_env.hpp"
#include "test_files.hpp"
#include "vg_core/json/read.hpp"

namespace fs = std::filesystem;
using namespace vg_core;
using store_test::put;
using store_test::slurp;
using wordwheel::WordwheelProgress;

namespace {

const PlayerKey GUEST = PlayerKey::guest();

fs::path file() {
    return vg::testing::test_root() / "data" / "wordwheel.json";
}

// Creates the folder before writing, because the stream would not, and then opens the store on the
// seeded file.
Opened<WordwheelProgressStore> open_with(const std::string& text) {
    fs::create_directories(file().parent_path());
    put(file(), text);
    return open_progress_store<WordwheelProgressStore>(file());
}

}  // namespace

TEST(WordwheelProgressFile, player_values) {
    struct Case {
        const char* text;
        bool ok;
        WordwheelProgress progress;
    };
    // Expected values are the current level and the finished set, both counted from 0. Current 5
    // becomes 4, while 0 and 1 both give 0. Finished [3,1,3,0] becomes {0, 2}: the repeated 3
    // collapses and the 0 adds no level of its own. The array form holds current and then an
    // optional finished list; current is required in both forms, which is why "[]" fails.
    const Case cases[] = {
        {R"({"current":0})", true, {0, {}}},
        {R"({"current":1,"finished":[]})", true, {0, {}}},
        {R"({"current":5,"finished":[3,1,3,0],"stars":9})", true, {4, {0, 2}}},
        {"[5]", true, {4, {}}},
        {"[5,[2]]", true, {4, {1}}},
        {"[]", false, {}},
        {"[1,[],3]", false, {}},
        {R"({"finished":[]})", false, {}},
        {R"({"current":-1})", false, {}},
        {R"({"current":2.5})", false, {}},
        {R"({"current":3.0})", false, {}},
        {R"({"current":"3"})", false, {}},
        {R"({"current":null})", false, {}},
        {R"({"current":1,"finished":["1"]})", false, {}},
        {R"({"current":1,"finished":[-1]})", false, {}},
        {R"({"current":1,"finished":{}})", false, {}},
        {"7", false, {}},
    };
    for (const Case& c : cases) {
        auto stored = wordwheel::file_player_from_value(*json::parse(c.text), true);
        ASSERT_EQ(stored.ok(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(wordwheel::file_player_to_progress(*stored), c.progress) << c.text;
        }
    }
}

TEST(WordwheelStore, the_first_finished_level_creates_the_record) {
    auto [store, report] = open_progress_store<WordwheelProgressStore>(file());
    // Reading an unknown player gives default progress and must not create the entry, as the next
    // check confirms.
    EXPECT_EQ(store_entry(store, GUEST), WordwheelProgress{});
    EXPECT_TRUE(store.players.empty());
    EXPECT_FALSE(store_put(store, GUEST, 0, 240));
    // Level 0 is written as finished 1, and the current level moves on to the second one, written
    // as 2.
    EXPECT_EQ(slurp(file()), R"({"version":1,"players":{"guest":{"current":2,"finished":[1]}}})");
}

TEST(WordwheelStore, files_that_fail_the_strict_reading) {
    struct Case {
        const char* text;
        std::uint64_t skipped;
        bool backed_up;
        const char* rewritten;  // nullptr: left as it was
    };
    // A repeated "current" keeps its last value, 4, yet causes a copy and a rewrite. Text after
    // the closing brace loses all players. One bad player in the array form also empties the file
    // with `skipped` at 0, whereas the object form drops just player "2" and counts it.
    const Case cases[] = {
        // Skipped members alone do not make the file damaged.
        {R"({"version":1,"players":{"guest":{"current":3,"stars":1}},"x":1})", 0, false, nullptr},
        {R"({"version":1,"players":{"guest":{"current":3,"current":4}}})", 0, true,
         R"({"version":1,"players":{"guest":{"current":4,"finished":[]}}})"},
        {R"({"version":1,"players":{"guest":{"current":3}}} x)", 0, true,
         R"({"version":1,"players":{}})"},
        {R"([1,{"guest":[3]}])", 0, false, nullptr},
        {R"([1,{"guest":[3],"7":"bad"}])", 0, true, R"({"version":1,"players":{}})"},
        {R"({"version":1,"players":{"1":{"current":2},"2":{"current":-1}}})", 1, true,
         R"({"version":1,"players":{"1":{"current":2,"finished":[]}}})"},
        {"", 0, true, R"({"version":1,"players":{}})"},
    };
    for (const Case& c : cases) {
        // Each case starts without the files and copies of the one before.
        fs::remove_all(file().parent_path());
        auto [store, report] = open_with(c.text);
        EXPECT_EQ(report.skipped, c.skipped) << c.text;
        EXPECT_EQ(report.backed_up, c.backed_up) << c.text;
        // A null `rewritten` means the input must still be there byte for byte.
        EXPECT_EQ(slurp(file()), c.rewritten ? c.rewritten : c.text) << c.text;
    }
}

TEST(WordwheelStore, two_stores_keep_each_others_levels) {
    auto a = open_progress_store<WordwheelProgressStore>(file());
    auto b = open_progress_store<WordwheelProgressStore>(file());
    EXPECT_FALSE(store_put(a.store, GUEST, 0, 240));
    EXPECT_FALSE(store_put(b.store, GUEST, 5, 240));
    // Store b opened before a wrote, so level 0 can be in its memory only because its put read the
    // file again.
    EXPECT_EQ(store_entry(b.store, GUEST).finished, (std::set<std::uint64_t>{0, 5}));
}

TEST(WordwheelStore, a_newer_file_is_never_written) {
    const std::string newer = R"({"version":9,"players":{}})";
    auto [store, report] = open_with(newer);
    EXPECT_EQ(report.newer, 9u);
    // The put reports an error, yet level 3 still counts as finished in memory for this run.
    EXPECT_TRUE(store_put(store, GUEST, 3, 240));
    EXPECT_EQ(store_entry(store, GUEST).finished, (std::set<std::uint64_t>{3}));
    EXPECT_EQ(slurp(file()), newer);
}
