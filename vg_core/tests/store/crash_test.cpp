// Processes killed mid-write and writers working at once never lose or tear a file.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "child_process.hpp"
#include "test_env.hpp"
#include "test_files.hpp"
#include "vg_core/json/read.hpp"
#include "vg_core/store/frame.hpp"
#include "vg_core/store/game_records.hpp"
#include "vg_core/store/kept_games.hpp"
#include "vg_core/store/marble_store.hpp"

namespace fs = std::filesystem;
using namespace vg_core;

namespace {

struct AddCoin {};
struct AddCoinRules {
    using Action = AddCoin;
    using Outcome = bool;
    static bool apply(marbleglide::Progress& p, const AddCoin&) {
        ++p.coins;
        return true;
    }
    static bool refused(bool) { return false; }
};

fs::path progress_file() {
    return vg::testing::test_root() / "data" / "marbleglide.json";
}
fs::path games_file() {
    return vg::testing::test_root() / "data" / "wordwheel-level.json";
}

PlayerKey player_from_words(const std::string& text) {
    return text == "guest" ? PlayerKey::guest() : PlayerKey::of_person(std::stoll(text));
}

wordwheel::Saved level(std::uint64_t n) {
    wordwheel::Saved s;
    s.level = n;
    s.letters = "abc";
    return s;
}

// The player's coins in the progress file and level in the games file; nullopt when
// the file is missing; a test failure when it does not read.
std::optional<std::uint64_t> coins_in_file(const std::string& key) {
    auto bytes = read_whole_file(progress_file());
    if (!bytes.ok() || !bytes->has_value()) {
        return std::nullopt;
    }
    auto frame = read_frame(**bytes, json::PROGRESS_MAX_DEPTH);
    EXPECT_TRUE(frame.ok()) << **bytes;
    const json::Value* p = frame.ok() ? frame->players.find(key) : nullptr;
    return p ? p->object().find("coins")->as_u64() : std::optional<std::uint64_t>(0);
}

std::optional<std::uint64_t> level_in_file(const std::string& key) {
    auto bytes = read_whole_file(games_file());
    if (!bytes.ok() || !bytes->has_value()) {
        return std::nullopt;
    }
    auto players = game_file_from_json(**bytes);
    EXPECT_TRUE(players.ok()) << **bytes;
    const json::Value* p = players.ok() ? players->find(key) : nullptr;
    return p ? wordwheel_saved_from_value(*p)->level : std::uint64_t{0};
}

// A writer with stores of its own (so locks of its own, as another copy of the program
// has): counts up in both files; false at the first failed write.
bool count_up(const PlayerKey& player, std::uint64_t limit) {
    auto opened = open_progress_store<MarbleProgressStore<AddCoinRules>>(progress_file());
    auto [games, report] = open_kept_games_at<WordwheelForm>(games_file(), "wordwheel", {});
    MarbleProgressStore<AddCoinRules>& progress = opened.store;
    std::uint64_t n = marble_record_or_default(progress, player).coins;
    for (std::uint64_t i = 0; i < limit; ++i) {
        ++n;
        if (store_put(progress, player, AddCoin{}).error ||
            !games.keep_write(player, level(n)).ok()) {
            return false;
        }
    }
    return true;
}

// The writer, run in a child process: opens both stores as the program does, then
// counts up in both files, telling the parent after each finished pair of writes.
// Words: the player, how many pairs, and optionally the other writer's player, whose
// record in each file it then checks never went back (exit 5).
VG_CHILD_ROUTINE(store_writer) {
    const PlayerKey player = player_from_words(words.at(0));
    const std::uint64_t limit = std::stoull(words.at(1));
    const std::optional<PlayerKey> other =
        words.size() > 2 ? std::optional(player_from_words(words[2])) : std::nullopt;
    auto opened = open_progress_store<MarbleProgressStore<AddCoinRules>>(progress_file());
    auto [games, report] = open_kept_games_at<WordwheelForm>(games_file(), "wordwheel", {});
    MarbleProgressStore<AddCoinRules>& progress = opened.store;
    std::uint64_t n = marble_record_or_default(progress, player).coins;
    std::uint64_t other_coins = 0, other_level = 0;
    for (std::uint64_t i = 0; i < limit; ++i) {
        ++n;
        if (store_put(progress, player, AddCoin{}).error ||
            !games.keep_write(player, level(n)).ok()) {
            return 3;
        }
        if (!vg::testing::send_to_parent(&n, sizeof n)) return 4;
        if (other) {
            // Read as the program reads, under each file's lock: a file replaced while
            // a reader has it open goes through ReplaceFileW, which under Wine leaves
            // the name missing for a moment to the next reader without the lock.
            const std::string key = player_key_string(*other);
            auto locked_read = [](const fs::path& file, auto read) {
                const std::optional<StoreLock> lock = lock_store_file(file);
                return read().value_or(0);
            };
            const std::uint64_t c =
                locked_read(progress_file(), [&] { return coins_in_file(key); });
            const std::uint64_t l = locked_read(games_file(), [&] { return level_in_file(key); });
            if (c < other_coins || l < other_level) return 5;
            other_coins = c;
            other_level = l;
        }
    }
    return 0;
}

}  // namespace

// Two writers in one process, each with its own lock handles: the file lock alone keeps
// them from losing each other's changes (a lock call that came back without the lock
// loses updates here).
TEST(StoreCrash, two_writers_with_locks_of_their_own_keep_both_players) {
    std::atomic<bool> ok_a{false}, ok_b{false};
    std::thread ta([&] { ok_a = count_up(PlayerKey::of_person(1), 200); });
    std::thread tb([&] { ok_b = count_up(PlayerKey::of_person(2), 200); });
    ta.join();
    tb.join();
    ASSERT_TRUE(ok_a && ok_b);
    EXPECT_EQ(coins_in_file("1"), 200u);
    EXPECT_EQ(coins_in_file("2"), 200u);
    EXPECT_EQ(level_in_file("1"), 200u);
    EXPECT_EQ(level_in_file("2"), 200u);
}

TEST(StoreCrash, a_writer_killed_at_any_moment_leaves_the_last_or_the_previous_state) {
    std::mt19937 rng(20261221);
    const PlayerKey guest = PlayerKey::guest();
    // What each file held after the previous kill.
    std::uint64_t prev_coins = 0;
    std::uint64_t prev_level = 0;
    bool existed = false;
    for (int round = 0; round < 200; ++round) {
        vg::testing::Child writer("store_writer",
                                  {player_key_string(guest), std::to_string(UINT64_MAX)});
        // Let it finish a random number of writes, then kill it wherever it is.
        std::optional<std::uint64_t> acked;
        const int wait_for = static_cast<int>(rng() % 4);
        for (int i = 0; i < wait_for; ++i) {
            std::uint64_t n = 0;
            ASSERT_TRUE(writer.read(&n, sizeof n));
            acked = n;
        }
        writer.kill();
        const auto ended = writer.wait();
        ASSERT_TRUE(ended.killed) << "the writer stopped by itself: " << ended.code;
        std::uint64_t n = 0;
        while (writer.read(&n, sizeof n)) {
            acked = n;  // acknowledgements still in the pipe
        }

        // Each file holds its last finished write or the one in flight, which is
        // always one past the last acknowledged count (or past what the writer read).
        const std::uint64_t last_coins = acked.value_or(prev_coins);
        const std::uint64_t last_level = acked.value_or(prev_level);
        const std::uint64_t in_flight = last_coins + 1;
        const auto coins = coins_in_file("guest");
        const auto lvl = level_in_file("guest");
        if (existed) {
            ASSERT_TRUE(coins.has_value() && lvl.has_value()) << "round " << round;
        }
        const std::uint64_t c = coins.value_or(0);
        const std::uint64_t l = lvl.value_or(0);
        ASSERT_TRUE(c == last_coins || c == in_flight)
            << "round " << round << ": coins " << c << ", last " << last_coins;
        ASSERT_TRUE(l == last_level || l == in_flight)
            << "round " << round << ": level " << l << ", last " << last_level;
        existed = existed || coins.has_value();
        prev_coins = c;
        prev_level = l;
    }
    EXPECT_GT(prev_coins, 0u);
}

TEST(StoreCrash, two_processes_writing_at_once_keep_both_players) {
    const PlayerKey a = PlayerKey::of_person(1);
    const PlayerKey b = PlayerKey::of_person(2);
    vg::testing::Child writer_a("store_writer",
                                {player_key_string(a), "500", player_key_string(b)});
    vg::testing::Child writer_b("store_writer",
                                {player_key_string(b), "500", player_key_string(a)});
    // Take in both writers' acknowledgements, so neither waits on a full pipe.
    auto drain = [](vg::testing::Child& writer) {
        std::uint64_t n = 0;
        while (writer.read(&n, sizeof n)) {
        }
    };
    std::thread drain_b([&] { drain(writer_b); });
    drain(writer_a);
    drain_b.join();
    for (vg::testing::Child* writer : {&writer_a, &writer_b}) {
        const auto ended = writer->wait();
        // 5: a writer saw the other's record go back (a lost update).
        ASSERT_TRUE(!ended.killed && ended.code == 0) << ended.code;
    }
    EXPECT_EQ(coins_in_file("1"), 500u);
    EXPECT_EQ(coins_in_file("2"), 500u);
    EXPECT_EQ(level_in_file("1"), 500u);
    EXPECT_EQ(level_in_file("2"), 500u);
}
