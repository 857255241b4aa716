/*
 * Runs a marble progress store against real files below the test root and compares the bytes left
 * on disk, the load report and the records in memory. Coin changes go in through store_put, which
 * applies the rules below, takes in what the file holds at that moment and writes the result. A
 * change that could not be written waits in `unwritten` for a later put or flush. The MarbleRecord
 * tests check the JSON form of one record without a file. The tests expect to start with no data
 * folder, so those that seed a file before opening create the folder first.
 */
#include "vg_core/store/marble_store.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_env.hpp"
#include "test_files.hpp"
#include "vg_core/json/read.hpp"
#include "vg_core/json/write.hpp"
#include "vg_core/store/marble_progress.hpp"

namespace fs = std::filesystem;
using namespace vg_core;
using store_test::put;
using store_test::slurp;

namespace {

// Stand-in shop rules: a change adds coins, or spends them when there are enough.
struct Coins {
    std::int64_t delta = 0;
};
// The store calls apply to change a record in place, then asks refused whether the outcome means
// that nothing happened. A refusal must leave the record untouched: with 3 coins and a delta of
// -5, 3 < 5 returns false before the assignment.
struct CoinRules {
    using Action = Coins;
    using Outcome = bool;  // accepted
    static bool apply(marbleglide::Progress& p, const Coins& c) {
        // The sign is tested first because the cast is meaningful just for a negative delta. A
        // delta of 10 would turn -10 into a huge unsigned number, and the gain would be refused as
        // too expensive.
        if (c.delta < 0 && p.coins < static_cast<std::uint64_t>(-c.delta)) {
            return false;
        }
        p.coins = static_cast<std::uint64_t>(static_cast<std::int64_t>(p.coins) + c.delta);
        return true;
    }
    static bool refused(bool accepted) { return !accepted; }
};
using Store = MarbleProgressStore<CoinRules>;

const PlayerKey GUEST = PlayerKey::guest();
const PlayerKey P7 = PlayerKey::of_person(7);

fs::path file() {
    return vg::testing::test_root() / "data" / "marbleglide.json";
}

// Counts the copies set aside next to the data file. The folder must exist, since the directory
// iterator throws on a missing one.
int bad_copies() {
    int n = 0;
    for (const auto& e : fs::directory_iterator(file().parent_path())) {
        // The comparison adds 0 or 1. extension() looks at the last dot alone, so a name ending in
        // ".json.<seconds>.bad" counts.
        n += e.path().extension() == ".bad";
    }
    return n;
}

// The full text the store writes for a player who has coins and defaults elsewhere. Members stand
// in name order without spaces, because the tests compare whole files byte for byte.
std::string record(std::uint64_t coins) {
    return R"({"best":0,"coins":)" + std::to_string(coins) +
           R"(,"runs":0,"style":"glass","styles":[],"upgrades":{}})";
}

}  // namespace

TEST(MarbleStore, a_missing_file_opens_empty_and_the_first_put_creates_it) {
    auto [store, report] = open_progress_store<Store>(file());
    EXPECT_EQ(fmt::format("{}", report),
              "LoadReport { backed_up: false, skipped: 0, newer: None, error: None }");
    // Opening alone must not create the data file; the put below does.
    EXPECT_FALSE(fs::exists(file()));
    const auto put_result = store_put(store, GUEST, Coins{250});
    EXPECT_TRUE(put_result.outcome);
    // The streamed message is evaluated when the check fails, which is when there is an error to
    // dereference.
    EXPECT_FALSE(put_result.error) << *put_result.error;
    EXPECT_EQ(slurp(file()), R"({"version":1,"players":{"guest":)" + record(250) + "}}");
    EXPECT_TRUE(store.unwritten.empty());
}

TEST(MarbleStore, an_empty_file_opens_empty_and_is_not_copied) {
    fs::create_directories(file().parent_path());
    put(file(), "");
    auto [store, report] = open_progress_store<Store>(file());
    // An empty file counts as a missing one here: the report keeps its defaults, no .bad copy
    // appears and the file stays at zero bytes.
    EXPECT_EQ(report, LoadReport{});
    EXPECT_EQ(bad_copies(), 0);
    EXPECT_EQ(slurp(file()), "");
}

TEST(MarbleStore, a_newer_file_blocks_the_store_and_is_never_written) {
    fs::create_directories(file().parent_path());
    const std::string newer = R"({"version":2,"players":{"guest":{"coins":5}}})";
    put(file(), newer);
    auto [store, report] = open_progress_store<Store>(file());
    EXPECT_EQ(report.newer, 2u);
    const auto r = store_put(store, GUEST, Coins{10});
    // Outcome and error are independent: the rules accepted the coins in memory although nothing
    // reached the disk.
    EXPECT_TRUE(r.outcome);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(*r.error, file().string() +
                            " is from a newer version of the app (version 2); not writing over it");
    EXPECT_EQ(slurp(file()), newer);
    EXPECT_EQ(marble_record_or_default(store, GUEST).coins, 10u);
    store_reload(store);  // blocked: does nothing
    EXPECT_EQ(marble_record_or_default(store, GUEST).coins, 10u);
    EXPECT_EQ(store.unwritten.size(), 1u);
}

TEST(MarbleStore, a_newer_file_found_by_a_put_blocks_from_then_on) {
    auto [store, report] = open_progress_store<Store>(file());
    // The file turns up after the open, so the put itself has to notice version 3 and set
    // `blocked`. No folder is created here because opening has already made it.
    put(file(), R"({"version":3})");
    EXPECT_TRUE(store_put(store, GUEST, Coins{1}).error);
    EXPECT_EQ(store.blocked, 3u);
    put(file(), R"({"version":1,"players":{}})");
    EXPECT_TRUE(store_put(store, GUEST, Coins{1}).error);  // blocked for the run
    EXPECT_EQ(slurp(file()), R"({"version":1,"players":{}})");
}

TEST(MarbleStore, a_file_that_is_not_json_is_copied_aside_and_rewritten_empty) {
    fs::create_directories(file().parent_path());
    put(file(), "not json");
    auto [store, report] = open_progress_store<Store>(file());
    EXPECT_TRUE(report.backed_up);
    // `skipped` counts dropped player entries. Text that does not parse yields no entries, so it
    // stays 0 although the whole content was lost.
    EXPECT_EQ(report.skipped, 0u);
    EXPECT_FALSE(report.error);
    EXPECT_EQ(bad_copies(), 1);
    for (const auto& e : fs::directory_iterator(file().parent_path())) {
        if (e.path().extension() == ".bad") {
            EXPECT_EQ(slurp(e.path()), "not json");
        }
    }
    EXPECT_EQ(slurp(file()), R"({"version":1,"players":{}})");
}

TEST(MarbleStore, one_unreadable_entry_is_dropped_and_the_others_kept) {
    fs::create_directories(file().parent_path());
    // Player "2" fails on the negative coins and is the one entry skipped. Players "1" and "3"
    // come back with the missing members filled in, hence record(1) and record(3) in the rewritten
    // file.
    put(file(), R"({"version":1,"players":{"1":{"coins":1},"2":{"coins":-1},"3":{"coins":3}}})");
    auto [store, report] = open_progress_store<Store>(file());
    EXPECT_EQ(report.skipped, 1u);
    EXPECT_TRUE(report.backed_up);
    EXPECT_EQ(slurp(file()),
              R"({"version":1,"players":{"1":)" + record(1) + R"(,"3":)" + record(3) + "}}");
}

TEST(MarbleStore, a_failed_write_keeps_the_change_and_the_next_write_carries_it_once) {
    auto [store, report] = open_progress_store<Store>(file());
    // Writing goes through this temporary path, so a folder of the same name makes the write fail
    // while the data file's own path stays free.
    const fs::path tmp = path_with_suffix(file(), ".tmp");
    fs::create_directories(tmp);  // the temporary file cannot be made, even as root
    const auto failed = store_put(store, GUEST, Coins{5});
    EXPECT_TRUE(failed.error);
    EXPECT_EQ(store.unwritten.size(), 1u);
    EXPECT_EQ(marble_record_or_default(store, GUEST).coins, 5u);
    fs::remove(tmp);
    // A put for another player must also carry the waiting guest change, and apply it once: the
    // file shows guest at 5, not 10. "7" sorts before "guest".
    EXPECT_FALSE(store_put(store, P7, Coins{7}).error);
    EXPECT_TRUE(store.unwritten.empty());
    EXPECT_EQ(slurp(file()),
              R"({"version":1,"players":{"7":)" + record(7) + R"(,"guest":)" + record(5) + "}}");
}

TEST(MarbleStore, a_refused_change_writes_nothing_and_is_not_remembered) {
    auto [store, report] = open_progress_store<Store>(file());
    // The guest starts with 0 coins, and 0 < 5 refuses the spend.
    const auto r = store_put(store, GUEST, Coins{-5});
    EXPECT_FALSE(r.outcome);
    EXPECT_FALSE(r.error);
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_TRUE(store.unwritten.empty());
    // Set by hand to imitate a store blocked by a newer file. A refused change has nothing to
    // write, so even then it gives no error.
    store.blocked = 2;
    EXPECT_FALSE(store_put(store, GUEST, Coins{-5}).error);
    EXPECT_TRUE(store.unwritten.empty());
}

TEST(MarbleStore, reload_of_a_damaged_file_keeps_only_unwritten_changes_and_makes_no_copy) {
    auto [store, report] = open_progress_store<Store>(file());
    // These 3 coins reach the disk, while the guest's 4 below stay unwritten. That difference
    // decides what survives once the file is damaged.
    EXPECT_FALSE(store_put(store, P7, Coins{3}).error);
    fs::create_directories(path_with_suffix(file(), ".tmp"));
    EXPECT_TRUE(store_put(store, GUEST, Coins{4}).error);
    fs::remove(path_with_suffix(file(), ".tmp"));
    put(file(), "{broken");
    store_reload(store);
    // P7 is gone because its coins lived in the damaged file; the guest's 4 are applied again from
    // `unwritten`. Reload just reads, so the .bad copy is left to the next put, which then writes
    // 4 + 1 = 5.
    EXPECT_EQ(store.players.size(), 1u);
    EXPECT_EQ(marble_record_or_default(store, GUEST).coins, 4u);
    EXPECT_EQ(bad_copies(), 0);
    // The next put copies it aside and writes the unwritten and the new change.
    EXPECT_FALSE(store_put(store, GUEST, Coins{1}).error);
    EXPECT_EQ(bad_copies(), 1);
    EXPECT_EQ(slurp(file()), R"({"version":1,"players":{"guest":)" + record(5) + "}}");
    EXPECT_EQ(store.players.size(), 1u);
}

TEST(MarbleStore, two_stores_on_one_file_keep_each_others_changes) {
    auto a = open_progress_store<Store>(file());
    // Both stores open before either writes, so b starts without a's 10 coins. Its put can reach
    // 10 + 20 = 30 only by reading the file again, and a sees 30 after its reload.
    auto b = open_progress_store<Store>(file());
    EXPECT_FALSE(store_put(a.store, GUEST, Coins{10}).error);
    EXPECT_FALSE(store_put(b.store, GUEST, Coins{20}).error);
    EXPECT_EQ(marble_record_or_default(b.store, GUEST).coins, 30u);
    store_reload(a.store);
    EXPECT_EQ(marble_record_or_default(a.store, GUEST).coins, 30u);
}

TEST(MarbleStore, reading_a_record_never_adds_the_player) {
    auto [store, report] = open_progress_store<Store>(file());
    // The lookup has to return a default without inserting one, or reading would leave empty
    // players in the map.
    EXPECT_EQ(marble_record_or_default(store, P7), marbleglide::Progress{});
    EXPECT_TRUE(store.players.empty());
}

TEST(MarbleStore, a_damaged_file_that_cannot_be_copied_is_not_written_over) {
    // A name so long that the ".<seconds>.bad" copy cannot be created, while ".tmp"
    // and ".lock" still fit: the copy fails for root too.
    const fs::path dir = vg::testing::test_root() / "data";
    fs::create_directories(dir);
    // The name is 245 + 5 = 250 characters. ".tmp" makes 254 and ".lock" 255, which fits the usual
    // 255-byte limit for a file name; ".<seconds>.bad" needs at least 6 more and does not.
    const fs::path path = dir / (std::string(245, 'm') + ".json");
    put(path, "{damaged");
    auto [store, report] = open_progress_store<Store>(path);
    EXPECT_TRUE(report.error);
    EXPECT_FALSE(report.backed_up);
    EXPECT_EQ(slurp(path), "{damaged");
    // Without a copy of the damaged bytes the put must refuse to replace them. The coins count in
    // memory and stay in `unwritten`.
    const auto r = store_put(store, GUEST, Coins{2});
    EXPECT_TRUE(r.error);
    EXPECT_EQ(slurp(path), "{damaged");
    EXPECT_EQ(marble_record_or_default(store, GUEST).coins, 2u);
    EXPECT_EQ(store.unwritten.size(), 1u);
}

TEST(MarbleStore, a_file_where_the_data_folder_should_be_is_reported) {
    // A regular file takes the folder's name, so the folder cannot be made.
    put(vg::testing::test_root() / "data", "a file");
    auto [store, report] = open_progress_store<Store>(file());
    ASSERT_TRUE(report.error);
    // rfind from position 0 is a "starts with" check. The error must name the folder, not the data
    // file; the system's wording after it is left open.
    EXPECT_EQ(report.error->rfind((vg::testing::test_root() / "data").string() + ": ", 0), 0u)
        << *report.error;
    EXPECT_TRUE(store_put(store, GUEST, Coins{1}).error);
    EXPECT_EQ(marble_record_or_default(store, GUEST).coins, 1u);
}

TEST(MarbleRecord, reads_defaults_and_writes_every_member_in_name_order) {
    auto empty = marble_progress_from_value(json::Object{});
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(*empty, marbleglide::Progress{});
    EXPECT_EQ(*json::write(marble_progress_to_value(*empty)),
              R"({"best":0,"coins":0,"runs":0,"style":"glass","styles":[],"upgrades":{}})");
    auto coins = marble_progress_from_value(*json::parse(R"({"coins":250})"));
    ASSERT_TRUE(coins.ok());
    EXPECT_EQ(coins->coins, 250u);
    EXPECT_EQ(coins->style, "glass");
}

TEST(MarbleRecord, refuses_wrong_types_ranges_and_repeated_members) {
    // The large numbers lie one past their type: 2^64 for best, 2^32 for runs, 256 for an upgrade
    // level. 5.0 is refused although it is whole, so the number has to be written as an integer.
    const char* refused[] = {
        R"({"coins":-1})",
        R"({"coins":2.5})",
        R"({"coins":5.0})",
        R"({"coins":"250"})",
        R"({"coins":null})",
        R"({"best":18446744073709551616})",
        R"({"runs":4294967296})",
        R"({"upgrades":{"push":256}})",
        R"({"upgrades":{"push":-1}})",
        R"({"upgrades":[]})",
        R"({"styles":["a",1]})",
        R"({"styles":"a"})",
        R"({"style":1})",
        R"({"coins":1,"coins":2})",
        "[]",
        R"("x")",
        "null",
        "5",
    };
    for (const char* text : refused) {
        auto v = json::parse(text);
        // The text must parse first, so that a refusal comes from the record reader and not from
        // the JSON parser. This includes the repeated "coins", which the parser lets through.
        ASSERT_TRUE(v.ok()) << text;
        EXPECT_FALSE(marble_progress_from_value(*v).ok()) << text;
    }
    // The largest values that fit are accepted. Unlike a repeated record member, a repeated
    // upgrade name is allowed and the last one wins, so push is 2.
    auto ok = marble_progress_from_value(*json::parse(
        R"({"runs":4294967295,"coins":18446744073709551615,"upgrades":{"push":1,"push":2}})"));
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok->upgrades.at("push"), 2);
}

TEST(MarbleRecord, unknown_members_and_names_survive_a_rewrite) {
    const char* text =
        R"({"zz":{"deep":[1,{"x":null}]},"upgrades":{"wings":3,"push":1},"styles":["neon","odd"],"a":true})";
    auto p = marble_progress_from_value(*json::parse(text));
    ASSERT_TRUE(p.ok());
    // Unknown members are sorted in among the known ones, "a" before "best" and "zz" at the end,
    // with nested values intact. Unknown style and upgrade names are kept too.
    EXPECT_EQ(*json::write(marble_progress_to_value(*p)),
              R"({"a":true,"best":0,"coins":0,"runs":0,"style":"glass","styles":["neon","odd"],)"
              R"("upgrades":{"push":1,"wings":3},"zz":{"deep":[1,{"x":null}]}})");
}

TEST(MarbleStore, flush_writes_only_what_earlier_writes_left_and_never_over_a_newer_file) {
    auto [store, report] = open_progress_store<Store>(file());
    EXPECT_FALSE(store_flush(store));  // nothing waits: no file is made
    EXPECT_FALSE(fs::exists(file()));
    const fs::path tmp = path_with_suffix(file(), ".tmp");
    fs::create_directories(tmp);
    EXPECT_TRUE(store_put(store, GUEST, Coins{5}).error);
    EXPECT_TRUE(store_flush(store));  // still blocked by the folder: kept for later
    EXPECT_EQ(store.unwritten.size(), 1u);
    fs::remove(tmp);
    // Stands for another writer saving player 7 while the guest's 5 coins wait. The flush must add
    // the guest to this content, not replace it, and take player 7 into memory.
    put(file(), R"({"version":1,"players":{"7":)" + record(7) + "}}");
    EXPECT_FALSE(store_flush(store));
    EXPECT_TRUE(store.unwritten.empty());
    EXPECT_EQ(slurp(file()),
              R"({"version":1,"players":{"7":)" + record(7) + R"(,"guest":)" + record(5) + "}}");
    EXPECT_EQ(marble_record_or_default(store, P7).coins, 7u);

    fs::create_directories(tmp);
    // Leaves one coin waiting again, for 5 + 1 = 6 in memory. The flush then meets a version 2
    // file and has to report an error, keeping both that file and the 6 coins.
    EXPECT_TRUE(store_put(store, GUEST, Coins{1}).error);
    fs::remove(tmp);
    const std::string newer = R"({"version":2,"players":{}})";
    put(file(), newer);
    EXPECT_TRUE(store_flush(store));
    EXPECT_EQ(slurp(file()), newer);
    EXPECT_EQ(marble_record_or_default(store, GUEST).coins, 6u);
}
