/*
 * Checks how sudoku bests are read from JSON, merged and stored, using real files below the test
 * root. A put compares points and seconds separately with the stored best for one difficulty,
 * keeps the higher points and the lower time, and returns the previous best with a flag for each.
 * The first two tests cover the JSON form alone; the rest open a store, often through open_with,
 * and compare the exact file text afterwards.
 */
#include "vg_core/store/sudoku_store.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_env.hpp"
#include "test_files.hpp"
#include "vg_core/json/read.hpp"
#include "vg_core/json/write.hpp"

namespace fs = std::filesystem;
using namespace vg_core;
using store_test::put;
using store_test::slurp;
using sudoku::Difficulty;
using sudoku::LevelBest;

namespace {

const PlayerKey GUEST = PlayerKey::guest();

fs::path file() {
    return vg::testing::test_root() / "data" / "sudoku.json";
}

// The folder must exist, because iterating over a missing one throws.
int bad_copies() {
    int n = 0;
    for (const auto& e : fs::directory_iterator(file().parent_path())) {
        n += e.path().extension() == ".bad";
    }
    return n;
}

// Seeds the data file and opens a store on it. The folder is created first, since an output stream
// makes no folders and the write would be lost silently.
Opened<SudokuBestsStore> open_with(const std::string& text) {
    fs::create_directories(file().parent_path());
    put(file(), text);
    return open_progress_store<SudokuBestsStore>(file());
}

}  // namespace

TEST(SudokuBests, level_best_reading) {
    struct Case {
        const char* text;
        bool ok;
        LevelBest best;
    };
    // A best is an object or an array of points, then seconds, with up to two items. Null and
    // missing members read as absent, unknown ones are ignored and a repeated one takes its last
    // value. The limits are 64 bits for seconds and 32 for points, so 4294967296 points fail; 12.0
    // fails because it is not written as an integer.
    const Case cases[] = {
        {R"({"points":10,"secs":5})", true, {10, 5}},
        {R"({"points":null,"x":1})", true, {}},
        {R"({"secs":18446744073709551615})", true, {std::nullopt, 18446744073709551615ull}},
        {R"({"points":1,"points":2})", true, {2, std::nullopt}},
        {"[]", true, {}},
        {"[7]", true, {7, std::nullopt}},
        {"[7,3]", true, {7, 3}},
        {"[1,2,3]", false, {}},
        {R"({"points":-1})", false, {}},
        {R"({"points":4294967296})", false, {}},
        {R"({"points":1.5})", false, {}},
        {R"({"secs":12.0})", false, {}},
        {R"({"secs":"1"})", false, {}},
        {R"({"points":true})", false, {}},
        {"null", false, {}},
        {"\"x\"", false, {}},
        {"3", false, {}},
    };
    for (const Case& c : cases) {
        // The parse result is dereferenced unchecked, so a case added here must be valid JSON.
        auto best = sudoku::level_best_from_value(*json::parse(c.text));
        ASSERT_EQ(best.ok(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(*best, c.best) << c.text;
        }
    }
}

TEST(SudokuBests, written_in_name_order_with_extra_members_kept) {
    // Member names are case sensitive, so "Easy" is carried along as an extra member. "expert"
    // holds an empty best and disappears from the output.
    auto record = sudoku::sudoku_bests_from_value(*json::parse(
        R"({"Easy":{"points":1},"medium":{"secs":9,"points":4},"expert":[],"z":{"k":[1]}})"));
    ASSERT_TRUE(record.ok());
    EXPECT_EQ(record->bests[0], LevelBest{});  // "Easy" is not the difficulty member
    // Index 2 is "hard", as the output shows. It is written between "Easy" and "medium" because
    // names sort by byte, with capitals before small letters.
    record->bests[2] = {3, 4};
    EXPECT_EQ(
        *json::write(sudoku::sudoku_bests_to_value(*record)),
        R"({"Easy":{"points":1},"hard":{"points":3,"secs":4},"medium":{"points":4,"secs":9},"z":{"k":[1]}})");
    EXPECT_EQ(*json::write(sudoku::sudoku_bests_to_value({})), "{}");
    EXPECT_EQ(fmt::format("{}", LevelBest{1180, std::nullopt}),
              "LevelBest { points: Some(1180), secs: None }");
}

TEST(SudokuStore, put_keeps_the_best_of_each_and_reports_what_changed) {
    auto [store, report] = open_progress_store<SudokuBestsStore>(file());
    EXPECT_EQ(store_get(store, GUEST)[0], LevelBest{});
    auto first = store_put(store, GUEST, Difficulty::Easy, 100, 60);
    EXPECT_FALSE(first.error);
    EXPECT_EQ(first.solve.before, LevelBest{});
    EXPECT_TRUE(first.solve.new_points && first.solve.new_time);
    // Equal points are not a new best, and 90 seconds is slower than 60, so neither flag is set.
    auto same_points_slower = store_put(store, GUEST, Difficulty::Easy, 100, 90);
    EXPECT_FALSE(same_points_slower.solve.new_points || same_points_slower.solve.new_time);
    auto fewer_points_faster = store_put(store, GUEST, Difficulty::Easy, 50, 30);
    EXPECT_FALSE(fewer_points_faster.solve.new_points);
    EXPECT_TRUE(fewer_points_faster.solve.new_time);
    EXPECT_EQ(fewer_points_faster.solve.before, (LevelBest{100, 60}));
    // The stored best may combine two solves: 100 points from the first and 30 seconds from the
    // third.
    EXPECT_EQ(store_get(store, GUEST)[0], (LevelBest{100, 30}));
    EXPECT_EQ(slurp(file()),
              R"({"version":1,"players":{"guest":{"easy":{"points":100,"secs":30}}}})");
}

TEST(SudokuStore, a_slot_with_seconds_only_takes_new_points) {
    auto [store, report] = open_with(R"({"version":1,"players":{"guest":{"hard":{"secs":40}}}})");
    // With no points stored, any score is new, even 5. The 50 seconds lose to the stored 40.
    auto r = store_put(store, GUEST, Difficulty::Hard, 5, 50);
    EXPECT_TRUE(r.solve.new_points);
    EXPECT_FALSE(r.solve.new_time);
}

TEST(SudokuStore, damaged_files_and_entries_are_copied_aside_and_the_rest_kept) {
    struct Case {
        const char* text;
        std::uint64_t skipped;
        bool backed_up;
        const char* rewritten;  // nullptr: left as it was
    };
    // An empty file counts as damaged here. A version written as a string causes a rewrite but
    // loses no player. The array form of version and players is accepted and left alone, as is a
    // repeated difficulty. In the case with four players, "1", "3" and "4" are skipped for a null
    // best, an array as the record and negative points, and "2" survives.
    const Case cases[] = {
        {"", 0, true, R"({"version":1,"players":{}})"},
        {"not json", 0, true, R"({"version":1,"players":{}})"},
        {R"({"version":"1","players":{"1":{"easy":[3]}}})", 0, true,
         R"({"version":1,"players":{"1":{"easy":{"points":3}}}})"},
        {R"([1,{"1":{"easy":[3]}}])", 0, false, nullptr},
        {R"({"version":1,"players":{"1":{"easy":null},"2":{"hard":[1]},"3":[],"4":{"easy":{"points":-1}}}})",
         3, true, R"({"version":1,"players":{"2":{"hard":{"points":1}}}})"},
        {R"({"version":1,"players":{"1":{"easy":[1],"easy":[2]}}})", 0, false, nullptr},
    };
    for (const Case& c : cases) {
        // Removes the .bad copy of the previous case, so the count below starts from zero.
        fs::remove_all(file().parent_path());
        auto [store, report] = open_with(c.text);
        EXPECT_EQ(report.skipped, c.skipped) << c.text;
        EXPECT_EQ(report.backed_up, c.backed_up) << c.text;
        EXPECT_FALSE(report.error) << c.text;
        EXPECT_EQ(bad_copies(), c.backed_up ? 1 : 0) << c.text;
        EXPECT_EQ(slurp(file()), c.rewritten ? c.rewritten : c.text) << c.text;
    }
}

TEST(SudokuStore, a_newer_file_is_never_written_and_bests_rise_in_memory) {
    const std::string newer = R"({"version":2,"players":{"guest":{"easy":[1]}}})";
    auto [store, report] = open_with(newer);
    EXPECT_EQ(report.newer, 2u);
    // Nothing is taken from a newer file: the guest's easy best in it stays unread and memory
    // starts empty.
    EXPECT_EQ(store_get(store, GUEST)[0], LevelBest{});
    auto r = store_put(store, GUEST, Difficulty::Expert, 9, 9);
    ASSERT_TRUE(r.error);
    EXPECT_NE(r.error->find("(version 2); not writing over it"), std::string::npos);
    EXPECT_TRUE(r.solve.new_points);
    // Compared with the 9 points held in memory, since the first put never reached the file.
    EXPECT_FALSE(store_put(store, GUEST, Difficulty::Expert, 8, 9).solve.new_points);
    EXPECT_EQ(slurp(file()), newer);
    // Checked again on every put: once the file is ours again, the bests go in.
    put(file(), R"({"version":1,"players":{}})");
    // This put writes its own easy best and also the expert best left over from the failed puts.
    EXPECT_FALSE(store_put(store, GUEST, Difficulty::Easy, 1, 1).error);
    EXPECT_EQ(
        slurp(file()),
        R"({"version":1,"players":{"guest":{"easy":{"points":1,"secs":1},"expert":{"points":9,"secs":9}}}})");
}

TEST(SudokuStore, two_stores_keep_each_others_bests) {
    auto a = open_progress_store<SudokuBestsStore>(file());
    auto b = open_progress_store<SudokuBestsStore>(file());
    EXPECT_FALSE(store_put(a.store, GUEST, Difficulty::Easy, 10, 10).error);
    EXPECT_FALSE(store_put(b.store, GUEST, Difficulty::Hard, 20, 20).error);
    // Improves nothing, as 5 < 10 points and 50 > 10 seconds. Store a has not seen b's hard best
    // in its own puts so far, and its older view must not replace the file.
    EXPECT_FALSE(store_put(a.store, GUEST, Difficulty::Easy, 5, 50).error);
    EXPECT_EQ(
        slurp(file()),
        R"({"version":1,"players":{"guest":{"easy":{"points":10,"secs":10},"hard":{"points":20,"secs":20}}}})");
}
