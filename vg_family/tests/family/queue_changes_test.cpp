/*
 * Checks the queue of scores waiting to be sent: which scores are dropped when it is too full,
 * which is sent next, and how changes reach the file. The cap and order tests work on lists in
 * memory, two of them comparing the real code with a plainer way to get the same answer on random
 * data. The QueueChanges tests run whole cycles, in which a change is applied to what the file
 * holds and written back. They follow q.scores, q.unsaved, q.settled and the file separately,
 * because these differ while writing fails.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <map>
#include <random>

#include "queue_fixtures.hpp"
#include "vg_family/log.hpp"
#include "vg_family/queue/changes.hpp"

namespace vg_family::queue {
namespace {

namespace fs = std::filesystem;
using testing::data_path;
using testing::read_bytes;
using testing::score;
using testing::write_bytes;

// Keeps the list's order, so comparing ids checks order as well as membership.
std::vector<std::string> ids_of(const std::vector<PendingScore>& scores) {
    std::vector<std::string> ids;
    for (const auto& s : scores) ids.push_back(s.id);
    return ids;
}

// Two calls in one test give two queues over the same file, which is how a second copy of the app
// is imitated.
ScoreQueue open_queue() {
    auto opened = open_score_queue(data_path("scores.json"));
    VG_ASSERT(opened.ok(), "open failed");
    return std::move(opened->queue);
}

// Reads the file afresh and leaves the queue as it is, so a test can tell what was stored from
// what lives in memory.
std::vector<PendingScore> file_scores(const ScoreQueue& queue) {
    auto loaded = load_queue_file(queue);
    VG_ASSERT(loaded.ok(), "load failed");
    return loaded->scores;
}

// A folder where the temporary file goes: writing fails, even for root.
void block_writes(const ScoreQueue& queue) {
    fs::create_directories(vg_core::path_with_suffix(queue.path, ".tmp"));
}
// This alone saves nothing: scores kept in memory reach the file with the next cycle that writes.
void allow_writes(const ScoreQueue& queue) {
    fs::remove_all(vg_core::path_with_suffix(queue.path, ".tmp"));
}

TEST(QueueCaps, person_limit_drops_the_earliest_played) {
    struct Case {
        const char* name;
        bool old_have_times;
        std::optional<int64_t> new_time;
        std::string dropped;
    };
    // An untimed score counts as played last. With times on all, p150 has the lowest, 1000 + |150
    // - 150| = 1000, and goes. When the new score is the only timed one, it is the earliest and is
    // dropped itself. When none has a time, they tie and the first in the list, p0, goes.
    for (const Case& c : {Case{"all timed", true, 1'000'000, "p150"},
                          Case{"new is the only timed", false, 5, "new"},
                          Case{"none timed", false, std::nullopt, "p0"}}) {
        SCOPED_TRACE(c.name);
        std::vector<PendingScore> list;
        for (int i = 0; i < 300; ++i) {
            // Times fall then rise, so the earliest is in the middle of the list.
            const int64_t t = 1000 + std::abs(150 - i);
            list.push_back(score("p" + std::to_string(i), 4,
                                 c.old_have_times ? std::optional<int64_t>(t) : std::nullopt));
        }
        // A score of another person, which must not count towards person 4's 300.
        list.push_back(score("other", 5));
        const auto dropped = add_with_caps(list, score("new", 4, c.new_time));
        EXPECT_EQ(ids_of(dropped), std::vector<std::string>{c.dropped});
        EXPECT_EQ(std::count_if(list.begin(), list.end(), [](auto& s) { return s.person_id == 4; }),
                  300);
    }
}

TEST(QueueCaps, total_limit_takes_from_the_largest_key_smaller_id_first) {
    struct Case {
        const char* name;
        std::vector<std::pair<int64_t, int>> groups;  // person, how many
        int64_t added_person;
        int64_t dropped_person;
    };
    // Each set of groups adds up to 1000, so one more score forces one removal. The key with the
    // most scores pays, and on a tie the smaller id, with 0 for unclaimed scores taking part like
    // any other key: 2 and 7 tie at 250, so 2 loses one.
    const std::vector<Case> cases = {
        {"unclaimed largest", {{0, 400}, {1, 300}, {2, 300}}, 3, 0},
        {"persons tie", {{2, 250}, {7, 250}, {0, 200}, {3, 200}, {4, 100}}, 9, 2},
        {"unclaimed ties a person", {{4, 250}, {0, 250}, {1, 250}, {3, 250}}, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PendingScore> list;
        for (const auto& [person, n] : c.groups) {
            for (int i = 0; i < n; ++i)
                list.push_back(score(fmt::format("{}-{}", person, i), person, 100 + i));
        }
        // The new score has the earliest time, 1 against 100 and up, yet it stays, because its own
        // key is not the largest.
        const auto dropped = add_with_caps(list, score("new", c.added_person, 1));
        ASSERT_EQ(dropped.size(), 1u);
        EXPECT_EQ(dropped[0].id, fmt::format("{}-0", c.dropped_person));
        EXPECT_EQ(list.size(), 1000u);
    }
}

TEST(QueueCaps, an_overfull_file_loses_eleven_one_at_a_time_from_the_largest_key) {
    std::vector<PendingScore> list;
    for (int i = 0; i < 505; ++i) list.push_back(score(fmt::format("u{}", i), 0, i));
    for (int i = 0; i < 500; ++i) list.push_back(score(fmt::format("a{}", i), 1, i));
    for (int i = 0; i < 5; ++i) list.push_back(score(fmt::format("b{}", i), 2, i));
    // 505 + 500 + 5 scores and the new one make 1011, so 11 must go to reach 1000.
    const auto dropped = add_with_caps(list, score("new", 3, 0));
    // 0 has 505 against 500: five from 0 until they tie, then 0 and 1 take turns.
    EXPECT_EQ(ids_of(dropped), (std::vector<std::string>{"u0", "u1", "u2", "u3", "u4", "u5", "a0",
                                                         "u6", "a1", "u7", "a2"}));
    EXPECT_EQ(list.size(), 1000u);
    EXPECT_EQ(list.back().id, "new");
}

TEST(QueueCaps, adding_a_known_id_changes_nothing) {
    std::vector<PendingScore> list{score("a", 1), score("b", 2)};
    // The id alone decides: a different person and time neither replace the stored score nor add a
    // second one.
    EXPECT_TRUE(add_with_caps(list, score("a", 9, 5)).empty());
    EXPECT_EQ(list, (std::vector<PendingScore>{score("a", 1), score("b", 2)}));
}

// The trimming rules written out plainly: recount after every removal.
std::vector<PendingScore> add_with_caps_reference(std::vector<PendingScore>& scores,
                                                  PendingScore score) {
    std::vector<PendingScore> dropped;
    for (const PendingScore& s : scores)
        if (s.id == score.id) return dropped;
    // Gives an untimed score the largest possible time, so timed scores are dropped before it.
    auto time_of = [](const PendingScore& s) {
        return s.played_at.value_or(std::numeric_limits<int64_t>::max());
    };
    auto drop_oldest_of = [&](int64_t key) {
        // The list's size stands for "none found yet". A caller must pass a key that has at least
        // one score, or the erase below would be out of range.
        std::size_t best = scores.size();
        for (std::size_t i = 0; i < scores.size(); ++i) {
            if (scores[i].person_id != key) continue;
            // The strict comparison keeps the first of several equal times, so ties fall to the
            // score nearest the front.
            if (best == scores.size() || time_of(scores[i]) < time_of(scores[best])) best = i;
        }
        dropped.push_back(scores[best]);
        scores.erase(scores.begin() + static_cast<std::ptrdiff_t>(best));
    };
    const int64_t person = score.person_id;
    scores.push_back(std::move(score));
    // Unclaimed scores, person 0, have no limit of their own and are held back only by the total.
    // The new score is already in the list here, so it is counted and can be the one dropped.
    if (person != 0 && static_cast<std::size_t>(std::count_if(scores.begin(), scores.end(),
                                                              [person](const PendingScore& s) {
                                                                  return s.person_id == person;
                                                              })) > MAX_SCORES_PER_PERSON) {
        // One removal at most, even if the list was further over this person's limit; the loop
        // below deals with the total.
        drop_oldest_of(person);
    }
    while (scores.size() > MAX_SCORES) {
        std::map<int64_t, std::size_t> counts;
        for (const PendingScore& s : scores) ++counts[s.person_id];
        int64_t key = 0;
        std::size_t most = 0;
        // The map goes through keys in rising order and only a larger count replaces the choice,
        // so the smallest key wins a tie, negative keys included.
        for (const auto& [pid, n] : counts) {
            if (n > most) most = n, key = pid;
        }
        drop_oldest_of(key);
    }
    return dropped;
}

TEST(QueueCaps, trimming_matches_the_plain_recounting_loop) {
    // Few keys (negative, 0, positive), few distinct times and some untimed scores,
    // so ties of counts and of times are everywhere.
    std::mt19937 rng(7);
    const std::vector<int64_t> keys = {std::numeric_limits<int64_t>::min(), -5, -1, 0, 1, 2, 9};
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        // From 990 to 1109 scores, so rounds fall on both sides of the total limit.
        const std::size_t size = 990 + rng() % 120;
        const std::size_t key_count = 1 + rng() % keys.size();
        std::vector<PendingScore> list;
        for (std::size_t i = 0; i < size; ++i) {
            const int64_t key = keys[rng() % key_count];
            const auto at = rng() % 5 == 0 ? std::nullopt : std::optional<int64_t>(rng() % 8);
            list.push_back(score(fmt::format("s{}", i), key, at));
        }
        // In every seventh round the id is already in the list, and neither version may change
        // anything.
        const PendingScore added =
            score(round % 7 == 0 ? "s3" : "new", keys[rng() % key_count],
                  round % 3 == 0 ? std::nullopt : std::optional<int64_t>(rng() % 8));
        std::vector<PendingScore> expected = list;
        const auto expected_dropped = add_with_caps_reference(expected, added);
        const auto dropped = add_with_caps(list, added);
        EXPECT_EQ(ids_of(dropped), ids_of(expected_dropped));
        EXPECT_EQ(ids_of(list), ids_of(expected));
        // Smaller lists are left out, since they may end below the limit.
        if (size > MAX_SCORES && added.id == "new") {
            EXPECT_EQ(list.size(), MAX_SCORES);
        }
    }
}

TEST(QueueOrder, next_to_send_puts_backed_off_scores_last) {
    ScoreQueue q;
    auto with = [](std::string id, uint32_t tries, int64_t last, std::optional<int64_t> at) {
        PendingScore s = score(std::move(id), 3, at);
        s.tries = tries;
        s.last_try = last;
        return s;
    };
    // Five tries put a score behind one with two, although it was played earlier and the other has
    // no time at all.
    q.scores = {with("five-early", 5, 10, 1), with("two-untimed", 2, 99, std::nullopt),
                score("other", 4, 0)};
    EXPECT_EQ(first_score_of_person(q, 3)->id, "two-untimed");
    // Between two backed-off scores the older last_try goes first: 40 before 50, although
    // six-early was played later.
    q.scores = {with("six-late", 6, 50, 1), with("six-early", 6, 40, 9)};
    EXPECT_EQ(first_score_of_person(q, 3)->id, "six-early");
    // Equal play times leave the list's order; the lower last_try of "second" doesn't move it
    // ahead.
    q.scores = {with("first", 1, 7, 5), with("second", 3, 1, 5)};
    EXPECT_EQ(first_score_of_person(q, 3)->id, "first");
    EXPECT_EQ(first_score_of_person(q, 0), nullptr);
    EXPECT_EQ(first_score_of_person(q, 8), nullptr);
    // A settled score is passed over even while it is still in the list.
    q.settled.insert("first");
    EXPECT_EQ(first_score_of_person(q, 3)->id, "second");
}

// A batch is what picking the first score and settling it, again and again, would give.
TEST(QueueOrder, a_batch_follows_the_next_to_send_order) {
    std::mt19937 rng(23);
    for (int round = 0; round < 50; ++round) {
        ScoreQueue q;
        for (int i = 0; i < 30; ++i) {
            PendingScore s =
                score(fmt::format("s{}", i), static_cast<int64_t>(rng() % 3),
                      rng() % 4 == 0 ? std::nullopt : std::optional<int64_t>(rng() % 5));
            s.tries = rng() % 8;
            s.last_try = rng() % 3;
            q.scores.push_back(std::move(s));
            if (rng() % 6 == 0) q.settled.insert(q.scores.back().id);
        }
        const std::size_t count = rng() % 20;
        // Ids are copied out before the loop below changes q.settled, so both methods start from
        // the same queue.
        std::vector<std::string> batch;
        for (const PendingScore* s : next_scores_of_person(q, 1, count)) batch.push_back(s->id);
        std::vector<std::string> one_by_one;
        while (one_by_one.size() < count) {
            const PendingScore* next = first_score_of_person(q, 1);
            // The person may have fewer scores ready than count asks for; the batch must then be
            // just as short.
            if (!next) break;
            one_by_one.push_back(next->id);
            q.settled.insert(next->id);
        }
        EXPECT_EQ(batch, one_by_one) << round;
    }
    EXPECT_TRUE(next_scores_of_person(ScoreQueue{}, 0, 5).empty());
}

TEST(QueueChanges, claim_and_not_mine) {
    ScoreQueue q = open_queue();
    PendingScore refused = score("u2", 0);
    // u2 is unclaimed, but person 5 has already said it isn't theirs, so the claim must pass over
    // it.
    refused.not_mine = {5};
    for (auto s : {score("u1", 0), refused, score("p", 3), score("u3", 0)})
        ASSERT_TRUE(queue_add_locked(q, s).written);
    const auto claimed = queue_claim_locked(q, 5);
    ASSERT_TRUE(claimed.written);
    EXPECT_EQ(claimed.ids, (std::vector<std::string>{"u1", "u3"}));
    const auto stored = file_scores(q);
    EXPECT_EQ(stored[0].person_id, 5);
    EXPECT_EQ(stored[1].person_id, 0);
    EXPECT_EQ(stored[1].not_mine, std::vector<int64_t>{5});

    // Just u2 is still unclaimed: u1 and u3 now belong to 5, and p to 3.
    EXPECT_EQ(queue_not_mine_locked(q, 6).count, 1u);
    // With the file gone, its return shows that a call with a count of 0 still writes.
    fs::remove(q.path);
    const auto again = queue_not_mine_locked(q, 6);
    EXPECT_EQ(again.count, 0u);
    EXPECT_TRUE(again.written);
    EXPECT_TRUE(fs::exists(q.path));  // written all the same
}

TEST(QueueChanges, person_zero_claims_and_refusals_touch_no_file) {
    ScoreQueue q = open_queue();
    ASSERT_TRUE(queue_add_locked(q, score("u", 0)).written);
    fs::remove(q.path);
    write_bytes(q.path, "not json");  // a load would copy this aside
    EXPECT_TRUE(queue_claim_locked(q, 0).ids.empty());
    EXPECT_TRUE(queue_claim_locked(q, 0).written);
    EXPECT_EQ(queue_not_mine_locked(q, 0).count, 0u);
    EXPECT_EQ(read_bytes(q.path), "not json");
    // The score file and its lock file, no ".bad" copy.
    EXPECT_EQ(std::distance(fs::directory_iterator(q.path.parent_path()), fs::directory_iterator()),
              2);
}

TEST(QueueChanges, record_try_saturates_and_sets_last_try) {
    ScoreQueue q = open_queue();
    PendingScore s = score("a", 1);
    // The largest uint32_t. Adding one would wrap to 0 and make a score that has failed many times
    // look untried.
    s.tries = 4294967295u;
    ASSERT_TRUE(queue_add_locked(q, s).written);
    ASSERT_TRUE(queue_record_try_locked(q, "a", 1234));
    EXPECT_EQ(file_scores(q)[0].tries, 4294967295u);
    EXPECT_EQ(file_scores(q)[0].last_try, 1234);
}

TEST(QueueChanges, a_failed_write_keeps_the_add_in_memory_until_a_write_works) {
    ScoreQueue q = open_queue();
    ASSERT_TRUE(queue_add_locked(q, score("a", 1)).written);
    block_writes(q);
    const auto added = queue_add_locked(q, score("b", 1));
    EXPECT_FALSE(added.written);
    EXPECT_EQ(ids_of(q.scores), (std::vector<std::string>{"a", "b"}));
    // unsaved lists what the file lacks, so the next load can add it back instead of losing it.
    EXPECT_EQ(ids_of(q.unsaved), std::vector<std::string>{"b"});
    EXPECT_EQ(ids_of(file_scores(q)), std::vector<std::string>{"a"});
    // A removal of a score the file holds only lives in memory...
    EXPECT_FALSE(queue_remove_locked(q, "a"));
    EXPECT_EQ(ids_of(q.scores), std::vector<std::string>{"b"});
    allow_writes(q);
    // ...so the next cycle that reaches the file brings it back, and writes "b".
    ASSERT_TRUE(queue_record_try_locked(q, "zzz", 1));
    EXPECT_EQ(ids_of(q.scores), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(q.unsaved.empty());
    EXPECT_EQ(ids_of(file_scores(q)), (std::vector<std::string>{"a", "b"}));
}

TEST(QueueChanges, a_newer_file_is_never_written) {
    ScoreQueue q = open_queue();
    ASSERT_TRUE(queue_add_locked(q, score("a", 1)).written);
    const std::string newer = R"({"version":2,"scores":[]})";
    write_bytes(q.path, newer);
    (void)take_sync_log();
    const auto added = queue_add_locked(q, score("b", 1));
    // A newer version is treated like a failed write: the score stays in memory, the caller is
    // told so, and the file is left byte for byte.
    ASSERT_FALSE(added.written);
    EXPECT_EQ(added.written.error(), KEPT_IN_MEMORY);
    EXPECT_EQ(take_sync_log(),
              std::vector<std::string>{
                  q.path.string() +
                  " is from a newer version of the app (version 2); not writing over it"});
    EXPECT_EQ(ids_of(q.scores), (std::vector<std::string>{"a", "b"}));
    // "a" becomes unsaved too, though an earlier write had stored it, because the file now in
    // place doesn't hold it.
    EXPECT_EQ(ids_of(q.unsaved), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(read_bytes(q.path), newer);
}

TEST(QueueChanges, a_failed_sent_removal_is_logged_and_reported) {
    ScoreQueue q = open_queue();
    ASSERT_TRUE(queue_add_locked(q, score("a", 1)).written);
    ASSERT_TRUE(queue_add_locked(q, score("b", 1)).written);
    block_writes(q);
    (void)take_sync_log();
    EXPECT_FALSE(remove_sent_score(q, "a"));
    const auto lines = take_sync_log();
    ASSERT_EQ(lines.size(), 1u);
    // Checks the start of the line; what follows is the cause of the failure, which this test
    // leaves open.
    EXPECT_EQ(lines[0].rfind("queue write after sending a: ", 0), 0u);
    // "a" is settled: a reload does not offer it again, and the next cycle that
    // reaches the file takes it out.
    ASSERT_FALSE(queue_add_locked(q, score("c", 1)).written);
    EXPECT_EQ(first_score_of_person(q, 1)->id, "b");
    allow_writes(q);
    ASSERT_TRUE(queue_record_try_locked(q, "none", 5));
    EXPECT_EQ(ids_of(file_scores(q)), (std::vector<std::string>{"b", "c"}));
}

TEST(QueueChanges, several_sent_scores_leave_in_one_write) {
    ScoreQueue q = open_queue();
    for (const char* id : {"a", "b", "c"}) ASSERT_TRUE(queue_add_locked(q, score(id, 1)).written);
    int cycles = 0;
    // The callback runs once per cycle, so it counts how often the file was gone through.
    q.on_cycle_time = [&cycles](std::chrono::nanoseconds) { ++cycles; };
    ASSERT_TRUE(remove_sent_scores(q, {"a", "c"}));
    EXPECT_EQ(cycles, 1);
    EXPECT_EQ(ids_of(file_scores(q)), std::vector<std::string>{"b"});
    block_writes(q);
    (void)take_sync_log();
    // "x" isn't in the queue, yet it gets its log line like "b".
    EXPECT_FALSE(remove_sent_scores(q, {"b", "x"}));
    EXPECT_EQ(take_sync_log().size(), 2u);  // one line for each
    EXPECT_EQ(first_score_of_person(q, 1), nullptr);
}

// A cycle skips parsing only while the file holds exactly what this queue last wrote:
// another copy's write, even of the same size within the same second, is read.
TEST(QueueChanges, a_file_changed_behind_the_queue_is_read_again) {
    for (const bool by_rename : {false, true}) {
        // Clears the data folder, so the second round doesn't start with the first round's scores.
        fs::remove_all(data_path(""));
        ScoreQueue q = open_queue();
        ASSERT_TRUE(queue_add_locked(q, score("a", 1)).written);
        ScoreQueue other = open_queue();
        std::vector<PendingScore> theirs = other.scores;
        theirs[0].id = "z";  // same length: the file keeps its size
        const std::string before = read_bytes(q.path);
        if (by_rename) {
            ASSERT_TRUE(write_queue_file(other, theirs));
        } else {
            write_bytes(q.path, *render_queue_file(theirs));
        }
        // Makes sure the size can't give the change away, or the test would prove less than it
        // claims.
        ASSERT_EQ(read_bytes(q.path).size(), before.size());
        // The add must build on the other copy's "z". Had the queue trusted its memory, the file
        // would hold "a" and "b" and the other write would be lost.
        ASSERT_TRUE(queue_add_locked(q, score("b", 1)).written) << by_rename;
        EXPECT_EQ(ids_of(file_scores(q)), (std::vector<std::string>{"z", "b"})) << by_rename;
        EXPECT_EQ(ids_of(q.scores), (std::vector<std::string>{"z", "b"})) << by_rename;
        // Now the file holds what this queue last wrote, so the removal must also come out right
        // when parsing may be skipped.
        ASSERT_TRUE(queue_remove_locked(q, "z"));
        EXPECT_EQ(ids_of(file_scores(q)), std::vector<std::string>{"b"}) << by_rename;
    }
}

}  // namespace
}  // namespace vg_family::queue
