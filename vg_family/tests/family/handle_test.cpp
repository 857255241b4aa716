/*
 * Checks where a finished score goes, who may claim scores played while nobody was signed in, and
 * what the published status shows. The tests with a SyncFixture prepare files and server replies,
 * start the sync thread and wait for a cycle before they act, so that work done at the start does
 * not disturb the counts and generations they compare. A server reply of 503 keeps scores waiting
 * where a test needs to see them in the queue. The score id and snapshot tests need neither server
 * nor sync thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>
#include <thread>

#include "sync_fixture.hpp"

namespace vg_family::sync {
namespace {

namespace fs = std::filesystem;
using testing::score;
using testing::SyncFixture;

TEST(FamilyHandle, queue_score_answers_where_the_score_went) {
    SyncFixture f;
    f.start();
    f.wait_for_cycles(1);
    // Taken after the first cycle, so the step in generation further down comes from the new score
    // alone.
    const FamilyStatus before = f.handle->family_status();
    queue::Detail detail;
    detail.set("lines", 4);
    const ScoreSaveStatus kept = f.handle->queue_score("blockdrop", 120, detail, 55);
    ASSERT_TRUE(std::holds_alternative<KeptOnDevice>(kept));
    const std::string id = std::get<KeptOnDevice>(kept).id;
    EXPECT_EQ(f.logged_with("blockdrop score 120"),
              std::vector<std::string>{"blockdrop score 120 kept on the device as " + id +
                                       ": nobody signed in"});
    const FamilyStatus after = f.handle->family_status();
    EXPECT_EQ(after.unclaimed_waiting, 1u);
    EXPECT_EQ(after.generation, before.generation + 1);
    const auto& stored = f.handle->shared().data.queue.scores.at(0);
    // Person 0 marks a score that belongs to nobody yet.
    EXPECT_EQ(stored.person_id, 0);
    EXPECT_EQ(stored.detail, detail);
    EXPECT_EQ(stored.played_at, 55);

    // A folder under the temporary name makes the next write of the queue file fail.
    fs::create_directories(f.data_dir / "scores.json.tmp");
    const ScoreSaveStatus lost = f.handle->queue_score("puzzlestack", 9, {}, std::nullopt);
    ASSERT_TRUE(std::holds_alternative<NotSaved>(lost));
    // Nobody is signed in, so there is no name to report.
    EXPECT_FALSE(std::get<NotSaved>(lost).name);
    const auto lines = f.logged_with("puzzlestack score 9 (");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(") couldn't be written ("), std::string::npos);
    EXPECT_TRUE(lines[0].ends_with("); kept in memory")) << lines[0];
    EXPECT_EQ(f.handle->family_status().unclaimed_waiting, 2u);  // still offered from memory
}

TEST(FamilyHandle, a_signed_in_score_is_queued_for_that_person) {
    SyncFixture f;
    f.stored_sign_in();
    f.server.control({{"reply", {{"status", 503}, {"body", ""}}}});  // keep it waiting
    f.start();
    f.wait_for_cycles(1);
    // With a stored sign-in the same call answers Queued and names the person, where it answered
    // KeptOnDevice without one.
    const ScoreSaveStatus queued = f.handle->queue_score("blockdrop", 7, {}, 1);
    ASSERT_TRUE(std::holds_alternative<Queued>(queued));
    EXPECT_EQ(std::get<Queued>(queued).name, "Ada");
    EXPECT_EQ(f.handle->family_status().mine_waiting, 1u);
    EXPECT_EQ(f.logged_with("blockdrop score 7 queued as ").size(), 1u);
}

TEST(FamilyHandle, a_full_queue_logs_each_dropped_score) {
    SyncFixture f;
    // A file written elsewhere already holds 1001 scores.
    std::vector<queue::PendingScore> full;
    // u0 and u3 get no played time and the others get their index, so u1 and u2 are the oldest
    // scores with a known time.
    for (int i = 0; i < 1000; ++i) {
        full.push_back(
            score(fmt::format("u{}", i), 0, i == 0 || i == 3 ? std::optional<int64_t>() : i));
    }
    full.push_back(score("extra", 0, std::nullopt));
    ASSERT_TRUE(queue::write_queue_file(f.queue, full));
    f.start();
    f.wait_for_cycles(1);
    (void)f.handle->queue_score("blockdrop", 1, {}, 5000);
    // 1001 scores and the new one make 1002, two above the 1000 that remain. u1 and u2 go, while
    // u0, u3 and extra stay although they stand without a time; the new score has the latest time
    // and stays too.
    EXPECT_EQ(
        f.logged_with("queue full: "),
        (std::vector<std::string>{
            "queue full: dropped the oldest score of person 0 (blockdrop 10 from Some(1), id u1)",
            "queue full: dropped the oldest score of person 0 (blockdrop 10 from Some(2), id "
            "u2)"}));
    EXPECT_EQ(f.handle->family_status().unclaimed_waiting, 1000u);
}

TEST(FamilyHandle, claiming_and_not_mine) {
    SyncFixture f;
    // All four belong to person 0 and share one played time. Comparing with a std::string compares
    // the text of the id, not the pointers.
    for (const char* id : {"a", "b", "c", "d"})
        f.add_waiting(score(id, 0, 5, id == std::string("c") ? "sudoku" : "blockdrop"));
    f.stored_sign_in("Bo", "0000");  // person 8
    f.server.control({{"reply", {{"status", 503}, {"body", ""}}}});
    f.start();
    f.wait_for_cycles(1);
    // The caller says for whom it claims, so a claim for 7 is refused while 8 is signed in and no
    // score moves.
    EXPECT_EQ(f.handle->claim_unclaimed_scores(7),
              (std::variant<uint64_t, std::string>{"Someone else is signed in now."}));
    f.handle->disown_unclaimed_scores(8);
    EXPECT_EQ(f.logged_with("person 8 said "),
              std::vector<std::string>{"person 8 said 4 unclaimed score(s) aren't theirs"});
    EXPECT_TRUE(f.handle->family_status().unclaimed_by_game.empty());
    // With everything disowned a claim succeeds with 0 and, as checked next, leaves no message to
    // show.
    EXPECT_EQ(f.handle->claim_unclaimed_scores(8),
              (std::variant<uint64_t, std::string>{uint64_t{0}}));
    EXPECT_FALSE(f.handle->family_status().claim_message);

    // Someone else still sees them and claims them.
    f.command_and_wait(SignOut{});
    // A null reply ends the forced 503, so that the sign-in can succeed.
    f.server.control({{"reply", nullptr}});
    // Counted before the sign-in, so the wait cannot be satisfied by a cycle that ran earlier.
    const std::size_t cycles_before_1 = f.cycle_count();
    f.handle->sign_in("Ada", "1234");
    f.wait_for_cycles(cycles_before_1 + 1);
    const FamilyStatus status = f.handle->family_status();
    // Bo's answer hid the scores from Bo only, so Ada is offered all four.
    EXPECT_EQ(status.unclaimed_by_game, (std::vector<GameCount>{{"blockdrop", 3}, {"sudoku", 1}}));
    EXPECT_EQ(f.handle->claim_unclaimed_scores(7),
              (std::variant<uint64_t, std::string>{uint64_t{4}}));
    EXPECT_EQ(f.handle->family_status().claim_message, "Added 4 scores to Ada's.");
    EXPECT_EQ(f.logged_with("Ada (id 7) added "),
              std::vector<std::string>{"Ada (id 7) added 4 unclaimed score(s): a, b, c, d"});
    (void)f.handle->queue_score("blockdrop", 1, {}, 1);
    // The score before this sign-out is already Ada's and the one after it is nobody's, so the
    // next claim adds 1, not 2, which also checks the singular wording.
    f.command_and_wait(SignOut{});
    (void)f.handle->queue_score("blockdrop", 2, {}, 1);
    const std::size_t cycles_before_2 = f.cycle_count();
    f.handle->sign_in("Ada", "1234");
    f.wait_for_cycles(cycles_before_2 + 1);
    EXPECT_EQ(f.handle->claim_unclaimed_scores(7),
              (std::variant<uint64_t, std::string>{uint64_t{1}}));
    EXPECT_EQ(f.handle->family_status().claim_message, "Added 1 score to Ada's.");

    // All unclaimed scores have been claimed by now, and the call for person 0 still logs its
    // count of 0.
    f.handle->disown_unclaimed_scores(0);
    EXPECT_EQ(f.logged_with("person 0 said "),
              std::vector<std::string>{"person 0 said 0 unclaimed score(s) aren't theirs"});
}

TEST(FamilyHandle, mark_sync_thread_gone_only_ends_a_sign_in_under_way) {
    // The --hang switch leaves the sign-in without an answer, which holds the thread in the middle
    // of it.
    SyncFixture f({"--person", "Ada:1234:7", "--hang"});
    f.start();
    f.wait_for_cycles(1);
    const uint64_t generation = f.handle->family_status().generation;
    f.handle->mark_sync_thread_gone();
    // With no sign-in under way the call changes nothing, not even the generation.
    EXPECT_EQ(f.handle->family_status().generation, generation);
    f.handle->sign_in("Ada", "1234");  // hangs at the server
    // Once the server holds the request, the thread has taken the sign-in up and
    // will not mark it busy again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (f.server.stats()["sessionRequests"].get<int>() < 1) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline)
            << "the sign-in never reached the server";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    f.handle->mark_sync_thread_gone();
    const FamilyStatus status = f.handle->family_status();
    EXPECT_FALSE(status.busy);
    EXPECT_EQ(status.sign_in_message,
              "Signing in stopped working. Close the app and open it again to try again.");
    // Only the status was changed: the thread itself is still waiting for the server.
    EXPECT_FALSE(f.handle->sync_thread_finished());
}

TEST(FamilyHandle, score_ids_are_32_hex_digits_and_differ_across_threads) {
    const std::regex form("[0-9a-f]{32}");
    std::vector<std::string> ids[4];
    std::vector<std::thread> makers;
    // Each thread fills its own list, so no lock is needed. The lists are captured by reference
    // and outlive the threads, which are joined before anything is read.
    for (auto& list : ids) {
        makers.emplace_back([&list] {
            for (int i = 0; i < 500; ++i) list.push_back(new_score_id());
        });
    }
    for (auto& t : makers) t.join();
    std::set<std::string> unique;
    for (const auto& list : ids) {
        for (const auto& id : list) {
            EXPECT_TRUE(std::regex_match(id, form)) << id;
            unique.insert(id);
        }
    }
    // Four threads with 500 ids each; a single repeat would make the set smaller.
    EXPECT_EQ(unique.size(), 2000u);
}

TEST(FamilyStatusSnapshot, counts_and_unclaimed_games_in_played_order) {
    SyncShared s;
    s.queue.scores = {score("u1", 0, std::nullopt, "sudoku"), score("u2", 0, 50, "blockdrop"),
                      score("u3", 0, 10, "sudoku"), score("m", 7), score("o", 8)};
    // Index 2 is u3, which person 9 has disowned.
    s.queue.scores[2].not_mine = {9};
    FamilyStatus status = build_status(s);
    EXPECT_EQ(status.unclaimed_waiting, 3u);
    EXPECT_EQ(status.mine_waiting, 0u);
    EXPECT_EQ(status.others_waiting, 2u);
    // The count covers all three unclaimed scores, but the list by game stays empty while nobody
    // is signed in to claim them.
    EXPECT_TRUE(status.unclaimed_by_game.empty());
    s.account = Account{9, "Cy", "t"};
    status = build_status(s);
    // Person 9 does not see u3. What is left is u2, played at 50, and u1 without a time, which
    // sorts last, so blockdrop comes first.
    EXPECT_EQ(status.unclaimed_by_game, (std::vector<GameCount>{{"blockdrop", 1}, {"sudoku", 1}}));
    s.account = Account{7, "Ada", "t"};
    status = build_status(s);
    // For person 7 u3 counts again. Its time of 10 puts sudoku ahead of blockdrop at 50, and u1
    // joins the same game to make 2.
    EXPECT_EQ(status.unclaimed_by_game, (std::vector<GameCount>{{"sudoku", 2}, {"blockdrop", 1}}));
    EXPECT_EQ(status.mine_waiting, 1u);
    EXPECT_EQ(status.others_waiting, 1u);

    // Changes that do not show leave the generation alone.
    const FamilyStatus before = build_status(s);
    // Index 3 is the score of person 7. Its tries, the next try and the failures are not part of
    // the status, so publishing finds no difference.
    s.queue.scores[3].tries = 3;
    s.next_try_ms = 99;
    s.failures = 4;
    publish_status(s, before);
    EXPECT_EQ(s.generation, 1u);
    s.status_message = "x";
    // The message does show, so comparing with the same earlier status now raises the generation
    // by one.
    publish_status(s, before);
    EXPECT_EQ(s.generation, 2u);
}

}  // namespace
}  // namespace vg_family::sync
