/*
 * Drives the score queue's file code through real files under the test data folder: a test writes
 * bytes, opens the queue, then compares the loaded scores, the load report and the bytes left on
 * disk. A file that can't be read in full is first copied to a name built from the clock, then
 * rewritten from what could be read, so the tests with damaged input pin the clock. The later
 * tests put folders where the lock or temporary file belongs, to make one step fail and see how
 * far opening still gets.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "queue_fixtures.hpp"
#include "vg_family/log.hpp"
#include "vg_family/queue/file.hpp"

namespace vg_family::queue {
namespace {

namespace fs = std::filesystem;
using testing::data_path;
using testing::read_bytes;
using testing::score;
using testing::write_bytes;

// In whole seconds this is 1700000000, the number expected in the names of the bad copies; the odd
// 123 ms show that the remainder is dropped.
constexpr int64_t NOW_MS = 1'700'000'000'123;
// Gives opening a clock that stands still, so a test can name the bad copy in advance.
vg::WallClock fixed_clock() {
    return [] { return NOW_MS; };
}

// Written with the writer's key order and with its defaults spelled out; playedAt and notMine are
// absent because the writer leaves them out when they hold nothing.
const std::string A =
    R"({"id":"a","personId":7,"game":"blockdrop","score":5,"detail":{},"tries":0,"lastTry":0})";
const std::string B =
    R"({"id":"b","personId":0,"game":"puzzlestack","score":9,"detail":{},"tries":0,"lastTry":0})";

// One row of the load table: the bytes put on disk and what opening must report about them.
struct LoadCase {
    // Doubles as the folder name of the case, so it must be unique in the table and valid as a
    // path.
    const char* name;
    std::string bytes;
    // Ids expected in the queue, in file order; an empty list also covers files that gave nothing
    // at all.
    std::vector<std::string> ids;
    // Counts entries that were thrown away. A repeated id is merged without being counted, and a
    // file that is no JSON at all counts 0, since no entry was ever reached.
    uint64_t skipped;
    // True when the bytes had to be copied aside, which here goes together with the file being
    // rewritten.
    bool backed_up;
    // Set just when the file carries a version above the one understood, such as 3; such a file is
    // neither read nor copied nor changed.
    std::optional<uint64_t> newer;
};

// Separates three outcomes. Clean files load and stay as they are, damaged ones are copied,
// salvaged and rewritten, and newer ones are left alone. The empty id shows the two ways of
// reading: in an otherwise good list it is kept, but next to the bad entry 3 the list is read
// entry by entry and both are dropped, giving 2 skipped. The score 4294967296 is one more than 32
// bits can hold, so that entry is dropped too.
TEST(QueueFile, load_table) {
    const std::vector<LoadCase> cases = {
        {"valid", "{\"version\":1,\"scores\":[" + A + "," + B + "]}", {"a", "b"}, 0, false, {}},
        {"whitespace around", " \n{\"version\":0,\"scores\":[" + A + "]}\t", {"a"}, 0, false, {}},
        {"empty file", "", {}, 0, true, {}},
        {"bad entry between",
         "{\"version\":1,\"scores\":[" + A + ",7," + B + "]}",
         {"a", "b"},
         1,
         true,
         {}},
        {"duplicate ids", "{\"version\":1,\"scores\":[" + A + "," + A + "]}", {"a"}, 0, false, {}},
        {"newer", R"({"version":3,"scores":"x"})", {}, 0, false, 3},
        {"version as text", "{\"version\":\"1\",\"scores\":[" + A + "]}", {"a"}, 0, true, {}},
        {"no version", "{\"scores\":[" + A + "]}", {"a"}, 0, true, {}},
        {"bare array", "[" + A + "," + B + "]", {"a", "b"}, 0, true, {}},
        {"repeated key",
         "{\"version\":1,\"scores\":[],\"scores\":[" + B + "]}",
         {"b"},
         0,
         true,
         {}},
        {"trailing bytes", "{\"version\":1,\"scores\":[" + A + "]}x", {}, 0, true, {}},
        {"truncated", "{\"version\":1,\"scores\":[" + A, {}, 0, true, {}},
        {"empty id kept by strict",
         R"({"version":1,"scores":[{"id":"","personId":1,"game":"g","score":1}]})",
         {""},
         0,
         false,
         {}},
        {"empty id left out by lenient",
         R"({"version":1,"scores":[{"id":"","personId":1,"game":"g","score":1},3]})",
         {},
         2,
         true,
         {}},
        {"score out of range",
         R"({"version":1,"scores":[{"id":"x","personId":1,"game":"g","score":4294967296}]})",
         {},
         1,
         true,
         {}},
        {"negative score",
         R"({"version":1,"scores":[{"id":"x","personId":1,"game":"g","score":-1}]})",
         {},
         1,
         true,
         {}},
        {"fractional person",
         R"({"version":1,"scores":[{"id":"x","personId":1.5,"game":"g","score":1}]})",
         {},
         1,
         true,
         {}},
        {"not json", "hello", {}, 0, true, {}},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder of its own keeps one case's bad copy from being seen by the next, as the pinned
        // clock gives them the same file name.
        const fs::path dir = data_path(c.name);
        fs::create_directories(dir);
        const fs::path path = dir / "scores.json";
        write_bytes(path, c.bytes);
        auto opened = open_score_queue(path, fixed_clock());
        ASSERT_TRUE(opened) << opened.error();
        std::vector<std::string> ids;
        for (const auto& s : opened->queue.scores) ids.push_back(s.id);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(opened->report.skipped, c.skipped);
        EXPECT_EQ(opened->report.backed_up, c.backed_up);
        EXPECT_EQ(opened->report.newer, c.newer);
        const fs::path bad = dir / "scores.json.1700000000.bad";
        // Compared in both directions: a copy must exist when reported, and no stray copy may
        // appear when none was.
        EXPECT_EQ(fs::exists(bad), c.backed_up);
        if (c.backed_up) {
            // The copy holds the original bytes, including whatever the rewrite could not carry
            // over.
            EXPECT_EQ(read_bytes(bad), c.bytes);
            // Opening rewrote the file from what it could read.
            EXPECT_EQ(read_bytes(path), *render_queue_file(opened->queue.scores));
        } else {
            // Holds for the duplicate ids too: the second entry is dropped in memory, yet the file
            // keeps both until something else writes it.
            EXPECT_EQ(read_bytes(path), c.bytes);
        }
    }
}

// Pins the output to the byte, so a change of key order or spacing shows up here.
TEST(QueueFile, writes_exact_bytes_in_record_order) {
    // Negative person and time are kept as they are, quotes in the game name get escaped, and
    // 4294967295 is the largest score the 32-bit field holds.
    PendingScore full = score("id-1", -3, -5, "puzzle \"stack\"", 4294967295u);
    // Set in the order zeta, alpha but expected as alpha, zeta: detail keys come out sorted,
    // unlike the record's own keys.
    full.detail.set("zeta", 1.5);
    full.detail.set("alpha", vg_core::json::Array{true, nullptr});
    full.tries = 2;
    full.last_try = 99;
    full.not_mine = {4, -9};
    // Has neither a time nor a notMine list, so both keys must be missing from its record instead
    // of appearing as null or [].
    PendingScore bare = score("b", 0);
    EXPECT_EQ(
        *render_queue_file({full, bare}),
        R"({"version":1,"scores":[{"id":"id-1","personId":-3,"game":"puzzle \"stack\"","score":4294967295,)"
        R"("detail":{"alpha":[true,null],"zeta":1.5},"playedAt":-5,"tries":2,"lastTry":99,"notMine":[4,-9]},)"
        R"({"id":"b","personId":0,"game":"blockdrop","score":10,"detail":{},"tries":0,"lastTry":0}]})");
    // An empty queue still gives a complete versioned object, which reads back as a valid file
    // instead of an empty one.
    EXPECT_EQ(*render_queue_file({}), R"({"version":1,"scores":[]})");
}

// Optional keys may be missing on reading, and a null playedAt means no time. Unknown keys such as
// extra and other are accepted but not stored, so the next write loses them.
TEST(QueueFile, round_trips_defaults_and_drops_unknown_keys) {
    const fs::path path = data_path("scores.json");
    fs::create_directories(path.parent_path());
    // Detail, tries, lastTry and notMine are left out on purpose, to make the reader fill in the
    // defaults checked below.
    write_bytes(
        path,
        R"({"version":1,"extra":2,"scores":[{"id":"x","personId":1,"game":"g","score":3,"playedAt":null,"other":"y"}]})");
    auto opened = open_score_queue(path);
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->queue.scores.size(), 1u);
    const PendingScore& s = opened->queue.scores[0];
    EXPECT_TRUE(s.detail.empty());
    EXPECT_FALSE(s.played_at);
    EXPECT_EQ(s.tries, 0u);
    EXPECT_EQ(s.last_try, 0);
    EXPECT_TRUE(s.not_mine.empty());
    // Opening had no reason to rewrite this file, so the write is asked for here to see the
    // defaults come out.
    ASSERT_TRUE(write_queue_file(opened->queue, opened->queue.scores));
    EXPECT_EQ(
        read_bytes(path),
        R"({"version":1,"scores":[{"id":"x","personId":1,"game":"g","score":3,"detail":{},"tries":0,"lastTry":0}]})");
}

// A missing file is a normal first start, not damage: the report equals a default one, and no
// empty score file is made.
TEST(QueueFile, no_file_opens_empty_and_creates_only_the_folder) {
    // Two folder levels are missing, so opening has to create the whole chain.
    const fs::path path = data_path("deep/er/scores.json");
    auto opened = open_score_queue(path);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->queue.scores.empty());
    EXPECT_EQ(opened->report, QueueLoadReport{});
    EXPECT_TRUE(fs::is_directory(path.parent_path()));
    EXPECT_FALSE(fs::exists(path));
}

// Both openings see the same pinned second, so the second copy must take the suffix -2 or it would
// overwrite the first one.
TEST(QueueFile, two_bad_copies_in_one_second_get_distinct_names) {
    const fs::path path = data_path("scores.json");
    fs::create_directories(path.parent_path());
    write_bytes(path, "first");
    ASSERT_TRUE(open_score_queue(path, fixed_clock()));
    write_bytes(path, "second");
    ASSERT_TRUE(open_score_queue(path, fixed_clock()));
    EXPECT_EQ(read_bytes(data_path("scores.json.1700000000.bad")), "first");
    EXPECT_EQ(read_bytes(data_path("scores.json.1700000000-2.bad")), "second");
}

// The lock is not required for reading: failing to make it costs one log line, and the score is
// still loaded.
TEST(QueueFile, a_lock_file_that_cannot_be_made_is_logged_and_reading_goes_on) {
    const fs::path path = data_path("scores.json");
    fs::create_directories(data_path("scores.json.lock"));  // a folder where the lock file goes
    write_bytes(path, "{\"version\":1,\"scores\":[" + A + "]}");
    (void)take_sync_log();
    auto opened = open_score_queue(path);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->queue.scores.size(), 1u);
    const auto lines = take_sync_log();
    ASSERT_EQ(lines.size(), 1u);
    // Calling rfind with position 0 tests for a prefix; the text after it is the system's own
    // error message, which differs between platforms.
    EXPECT_EQ(lines[0].rfind("score file lock " + data_path("scores.json.lock").string() + ": ", 0),
              0u)
        << lines[0];
}

// The entry 7 can't be read, so opening must write the file back, and the folder in the place of
// the temporary file makes that write fail.
TEST(QueueFile, a_failed_write_back_at_opening_fails_and_keeps_the_copy) {
    const fs::path path = data_path("scores.json");
    fs::create_directories(data_path("scores.json.tmp"));
    write_bytes(path, "{\"version\":1,\"scores\":[" + A + ",7]}");
    EXPECT_FALSE(open_score_queue(path, fixed_clock()));
    // The copy is made before the write back is tried, and the failed write leaves the original as
    // it was, so both hold the same bytes.
    EXPECT_EQ(read_bytes(data_path("scores.json.1700000000.bad")), read_bytes(path));
}

}  // namespace
}  // namespace vg_family::queue
