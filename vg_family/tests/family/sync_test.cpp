/*
 * Runs the sync thread against the test server and checks what each cycle does: which requests go
 * out, which wait it picks, what it logs and what status the handle shows. A test sets up the
 * fixture, starts the thread, sends commands through the handle and waits for cycles to finish
 * before it looks at results. Retry times follow the fixture's clock, so long delays cost no real
 * time. The closing tests check the log escaping and the delay formula directly, without a thread.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>

#include "sync_fixture.hpp"

namespace vg_family::sync {
namespace {

namespace fs = std::filesystem;
using testing::score;
using testing::SyncFixture;

// With nobody signed in the first cycle makes no session request and settles on the idle wait; the
// sign-in command then ends that wait early.
TEST(SyncThread, signed_out_it_waits_a_minute_and_signs_in_on_command) {
    SyncFixture f;
    f.start();
    EXPECT_EQ(f.wait_for_cycles(1), std::vector<int64_t>{IDLE_WAIT_MS});
    EXPECT_EQ(f.cycles->thread_name, "family-sync");
    EXPECT_EQ(f.wakes(), 1);
    EXPECT_EQ(f.server.stats()["sessionRequests"], 0);
    // The name is wrapped in a space, a tab and a no-break space (the bytes C2 A0); all of them
    // must be gone from the request and the status.
    f.handle->sign_in(" \tAda\xc2\xa0 ", "1234");
    f.wait_for_cycles(2);
    const FamilyStatus status = f.handle->family_status();
    ASSERT_TRUE(status.signed_in);
    EXPECT_EQ(status.signed_in->person_id, 7);
    EXPECT_EQ(status.signed_in->name, "Ada");
    EXPECT_FALSE(status.busy);
    // Compared as text, so key order counts too; this is the server's first request, as nothing
    // was signed in beforehand.
    EXPECT_EQ(f.server.stats()["requests"][0]["body"], R"({"app":true,"name":"Ada","pin":"1234"})");
    // Read back from disk: the sign-in must be stored, not just held in memory.
    EXPECT_EQ(load_account(f.store).account->person_id, 7);
    EXPECT_EQ(f.logged_with("signed in as "), std::vector<std::string>{"signed in as Ada (id 7)"});
    // One wake for the starting cycle and one for the sign-in cycle.
    EXPECT_EQ(f.wakes(), 2);
}

// Three sends still share one cycle and one wake. The score of person 8 stays in the queue, since
// Ada has id 7.
TEST(SyncThread, sends_every_waiting_score_in_one_cycle_with_one_wake) {
    SyncFixture f;
    f.stored_sign_in();
    f.add_waiting(score("s1", 7, 30));
    f.add_waiting(score("s2", 7, 10));
    f.add_waiting(score("s3", 7, std::nullopt));
    f.add_waiting(score("other", 8, 1));
    f.start();
    EXPECT_EQ(f.wait_for_cycles(1), std::vector<int64_t>{IDLE_WAIT_MS});
    EXPECT_EQ(f.wakes(), 1);
    const auto requests = f.server.stats()["requests"];
    ASSERT_EQ(requests.size(), 4u);  // the stored sign-in, then three scores
    // Added second but played earliest (10 against 30), so it must be the first to go out.
    EXPECT_NE(requests[1]["body"].get<std::string>().find("\"s2\""), std::string::npos);
    EXPECT_EQ(f.logged_with("sent ").size(), 3u);
    const FamilyStatus status = f.handle->family_status();
    EXPECT_EQ(status.mine_waiting, 0u);
    // The score left behind is reported as somebody else's, not as waiting for Ada.
    EXPECT_EQ(status.others_waiting, 1u);
    EXPECT_EQ(f.logged_with("signed in as Ada (id 7), from file ").size(), 1u);
}

// A long backlog goes out in one step, each score once, with far fewer file writes
// than scores: the removals of a batch share one.
TEST(SyncThread, a_backlog_leaves_the_file_in_batches) {
    SyncFixture f;
    f.stored_sign_in();
    // The two-digit ids b00 to b39 have rising times, so the expected sending order is also the
    // order of the ids.
    for (int i = 0; i < 40; ++i) f.add_waiting(score(fmt::format("b{:02}", i), 7, i));
    auto cycles = std::make_shared<std::atomic<int>>(0);
    // Set before start(), which moves the queue away; the shared counter outlives that move.
    f.queue.on_cycle_time = [cycles](std::chrono::nanoseconds) { ++*cycles; };
    f.start();
    EXPECT_EQ(f.wait_for_cycles(1), std::vector<int64_t>{IDLE_WAIT_MS});
    std::vector<std::string> sent;
    const auto requests = f.server.stats()["requests"];
    for (const auto& r : requests) {
        // The stored sign-in is in the request list too and has no client id.
        if (r["path"].get<std::string>() == "/api/scores")
            sent.push_back(
                nlohmann::json::parse(r["body"].get<std::string>())["clientId"].get<std::string>());
    }
    ASSERT_EQ(sent.size(), 40u);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(sent[i], fmt::format("b{:02}", i));
    // Forty single removals would give 40 write cycles; at most 10 shows that they are grouped.
    EXPECT_LE(cycles->load(), 10);
    // However the batches fall, the last one must have been written when the cycle ends.
    EXPECT_EQ(testing::read_bytes(f.data_dir / "scores.json"), R"({"version":1,"scores":[]})");
}

// SendNow tries again in spite of the running delay, so nine failures follow each other without
// moving the clock.
TEST(SyncThread, failures_back_off_from_five_seconds_doubling_to_ten_minutes) {
    SyncFixture f;
    f.stored_sign_in();
    f.add_waiting(score("s1", 7, 30));
    // A body that isn't the expected JSON leaves the error text empty, hence Server(500, "") in
    // the log.
    f.server.control({{"reply", {{"status", 500}, {"body", "<html>oops</html>"}}}});
    f.start();
    std::vector<int64_t> waits = f.wait_for_cycles(1);
    for (int i = 0; i < 8; ++i) waits = f.command_and_wait(SendNow{});
    // The thread never blocks longer than a minute; the delays are in the log.
    EXPECT_EQ(waits, (std::vector<int64_t>{5'000, 10'000, 20'000, 40'000, 60'000, 60'000, 60'000,
                                           60'000, 60'000}));
    const auto lines = f.logged_with("couldn't send ");
    ASSERT_EQ(lines.size(), 9u);
    // Each delay is twice the one before until 320 would become 640, which is held at 600.
    const std::vector<int> delays = {5, 10, 20, 40, 80, 160, 320, 600, 600};
    for (std::size_t i = 0; i < delays.size(); ++i) {
        EXPECT_EQ(lines[i],
                  fmt::format("couldn't send blockdrop 10: Server(500, \"\"); next try in {} s",
                              delays[i]));
    }
    EXPECT_EQ(
        f.handle->family_status().status_message,
        hub::Hub(f.server.base_address()).host_name() + " had a problem. Try again in a minute.");
    // One failed try per cycle, the first one plus eight SendNow commands.
    EXPECT_EQ(f.handle->shared().data.queue.scores[0].tries, 9u);

    // Time passing takes the wait down; once the server answers again all is reset.
    f.now_ms += 100'000;
    // Signing out leaves nobody to send for, so the pending retry no longer shortens the wait.
    EXPECT_EQ(f.command_and_wait(SignOut{}).back(), IDLE_WAIT_MS);
    // A null reply returns the server to its normal answers.
    f.server.control({{"reply", nullptr}});
    f.handle->sign_in("Ada", "1234");
    // Nine cycles of failure and one for the sign-out make ten, so the sign-in is the eleventh.
    f.wait_for_cycles(11);
    // Nine failed posts and the one that got through after signing in.
    EXPECT_EQ(f.score_requests(), 10);
    EXPECT_EQ(f.handle->shared().data.failures, 0u);
    EXPECT_FALSE(f.handle->family_status().status_message);
}

// After failures, either a score the server took or a new sign-in starts the delays
// from five seconds again.
TEST(SyncThread, a_sent_score_and_a_sign_in_each_reset_the_back_off) {
    // Runs the same three failures twice and differs just in what should clear them, so each cause
    // is tested alone.
    for (const bool by_sign_in : {false, true}) {
        SCOPED_TRACE(by_sign_in ? "a sign-in" : "a sent score");
        SyncFixture f;
        f.stored_sign_in();
        f.add_waiting(score("s1", 7, 30));
        f.server.control({{"reply", {{"status", 500}, {"body", "oops"}}}});
        f.start();
        f.wait_for_cycles(1);
        f.command_and_wait(SendNow{});
        f.command_and_wait(SendNow{});
        ASSERT_EQ(f.logged_with("couldn't send ").size(), 3u);  // 5, 10 and 20 s
        f.server.control({{"reply", nullptr}});
        if (by_sign_in) {
            // Bo has no waiting score, so nothing is sent: only the sign-in resets.
            const std::size_t done = f.cycle_count();
            // Another person than the stored Ada: her score stays queued and can't clear the
            // failures by being sent.
            f.handle->sign_in("Bo", "0000");
            f.wait_for_cycles(done + 1);
            ASSERT_EQ(f.handle->family_status().signed_in->person_id, 8);
            EXPECT_TRUE(f.logged_with("sent ").empty());
        } else {
            // The server answers normally again, so this attempt sends s1 and clears the count.
            f.command_and_wait(SendNow{});
            ASSERT_EQ(f.logged_with("sent ").size(), 1u);
        }
        // One more failure is provoked, because the delay it logs shows whether the count began
        // anew.
        f.server.control({{"reply", {{"status", 500}, {"body", "oops"}}}});
        (void)f.handle->queue_score("blockdrop", 20, {}, f.now_ms.load());
        f.command_and_wait(SendNow{});
        const auto lines = f.logged_with("couldn't send ");
        // At least four, not exactly four: queueing the score and SendNow may each lead to an
        // attempt.
        ASSERT_GE(lines.size(), 4u);
        // Index 3 is the first failure after the reset; without a reset it would say 40 s.
        EXPECT_TRUE(lines[3].ends_with("; next try in 5 s")) << lines[3];
    }
}

// The retry time counts from the start of the send step, so an exchange that used up
// its whole time limit has already waited out a short delay.
TEST(SyncThread, the_delay_counts_from_the_start_of_the_step) {
    // Uses both clocks: the exchange limit runs in real time, while the retry delay is reckoned on
    // the fixture's clock.
    SyncFixture f;
    f.stored_sign_in();
    f.add_waiting(score("s1", 7, 30));
    f.server.control({{"behaviour", "hang"}});
    // Must be set before start(), where the hub is built from these options. Three real seconds
    // leave time to move the clock during the exchange.
    f.hub_options.exchange_limit = std::chrono::milliseconds(3000);
    f.start();
    while (f.score_requests() == 0) std::this_thread::yield();
    // Done while the first request is hanging, so it falls between the start of the step and its
    // failure.
    f.now_ms += 20'000;  // the exchange "took" 20 s
    const auto waits = f.wait_for_cycles(2);
    // First failure: the retry was due 5 s after the start and 20 s have passed, so the wait is 0.
    // The second try starts and fails at the same clock time, so its full 10 s remain.
    EXPECT_EQ(waits, (std::vector<int64_t>{0, 10'000}));
    EXPECT_EQ(f.logged_with("couldn't send ").size(), 2u);
}

TEST(SyncThread, a_time_refused_as_too_old_is_sent_again_without_it) {
    // This server refuses scores that carry a time but accepts the same score without one.
    SyncFixture f({"--person", "Ada:1234:7", "--too-old"});
    f.stored_sign_in();
    f.add_waiting(score("s1", 7, 1234));
    f.start();
    f.wait_for_cycles(1);
    const auto requests = f.server.stats()["requests"];
    // Both posts belong to one cycle: the second try follows at once, without any back-off.
    ASSERT_EQ(requests.size(), 3u);  // the sign-in, then the score twice
    EXPECT_NE(requests[1]["body"].get<std::string>().find("playedAt"), std::string::npos);
    EXPECT_EQ(requests[2]["body"].get<std::string>().find("playedAt"), std::string::npos);
    // The loss of the time is logged on its own line, apart from the later line for the successful
    // send.
    EXPECT_EQ(f.logged_with("board refused the time of blockdrop 10 (s1): 422 ").size(), 1u);
    EXPECT_EQ(f.logged_with("sent blockdrop 10 (s1)").size(), 1u);
    EXPECT_TRUE(f.handle->shared().data.queue.scores.empty());
}

// A 422 answer is final, so the score is dropped and not retried. The exception is a refusal for
// age while the score has a time: then it gets one more try without it.
TEST(SyncThread, refusals_drop_scores_and_too_old_is_matched_exactly) {
    SyncFixture f;
    f.stored_sign_in();
    f.add_waiting(score("timed", 7, 5));
    f.add_waiting(score("capital", 7, 6));
    f.add_waiting(score("untimed", 7, std::nullopt));
    f.start();
    f.wait_for_cycles(1);  // nothing refused yet: all three sent
    ASSERT_EQ(f.score_requests(), 3);

    // In the JSON text \n is an escape, so the message holds a real line break after "too old"; it
    // still counts as a refusal for age.
    f.server.control({{"reply", {{"status", 422}, {"body", R"({"error":"too old\nreally"})"}}}});
    // Taken before the scores are queued, as queueing may already set the thread going.
    const std::size_t done = f.cycle_count();
    (void)f.handle->queue_score("blockdrop", 1, {}, 99);
    (void)f.handle->queue_score("blockdrop", 2, {}, std::nullopt);
    f.handle->send_command(SendNow{});
    f.wait_for_cycles(done + 1);
    // The timed one: refused, re-sent without its time, refused and dropped. The
    // untimed one: dropped at once.
    EXPECT_EQ(f.score_requests(), 6);
    // Two posts for the timed score and one for the other, on top of the three before. Just the
    // timed one had a time to lose.
    EXPECT_EQ(f.logged_with("board refused the time of ").size(), 1u);
    const auto dropped = f.logged_with("board refused blockdrop ");
    ASSERT_EQ(dropped.size(), 2u);
    EXPECT_NE(dropped[0].find(": 422 too old\\nreally; dropped"), std::string::npos) << dropped[0];
    EXPECT_TRUE(f.handle->shared().data.queue.scores.empty());

    // With a capital T the text doesn't match, so this timed score is dropped after a single post,
    // which brings the count from 6 to 7.
    f.server.control({{"reply", {{"status", 422}, {"body", R"({"error":"Too old"})"}}}});
    (void)f.handle->queue_score("blockdrop", 3, {}, 99);
    f.command_and_wait(SendNow{});
    EXPECT_EQ(f.score_requests(), 7);
    EXPECT_TRUE(f.handle->shared().data.queue.scores.empty());
}

// Covers a score that the board took earlier while the client didn't get to record it: the answer
// 200 with duplicate set removes it from the queue like a fresh send.
TEST(SyncThread, a_duplicate_counts_as_sent) {
    SyncFixture f;
    f.stored_sign_in();
    f.add_waiting(score("s1", 7, 5));
    f.server.control({{"reply", {{"status", 200}, {"body", R"({"ok":true,"duplicate":true})"}}}});
    f.start();
    f.wait_for_cycles(1);
    EXPECT_EQ(f.logged_with("sent "),
              std::vector<std::string>{"sent blockdrop 10 (s1), the board already had it"});
    EXPECT_TRUE(f.handle->shared().data.queue.scores.empty());
}

// A refused token says nothing against the scores, so they stay queued for the next sign-in.
TEST(SyncThread, a_refused_token_signs_out_and_keeps_the_scores) {
    SyncFixture f;
    f.stored_sign_in();
    for (const char* id : {"a", "b", "c"}) f.add_waiting(score(id, 7, 5));
    f.server.control({{"expire_tokens", true}});
    f.start();
    f.wait_for_cycles(1);
    // The step stops at the first refusal: b and c would be sent with the same token and fail too.
    EXPECT_EQ(f.score_requests(), 1);
    const FamilyStatus status = f.handle->family_status();
    EXPECT_FALSE(status.signed_in);
    // With nobody signed in, no score counts as mine, so the three move to this number.
    EXPECT_EQ(status.others_waiting, 3u);
    EXPECT_EQ(status.status_message, "Your sign-in ran out. Sign in again to send your scores.");
    // The stored sign-in is removed as well, or the next start would use the refused token again.
    EXPECT_FALSE(fs::exists(f.store.path));
    EXPECT_EQ(f.logged_with("token refused ("),
              std::vector<std::string>{
                  "token refused (Your sign-in has run out.); signed out, scores kept"});
}

// A removal that cannot be written must not make the client post the same scores
// again and again: each accepted score reaches the server once in this run.
TEST(SyncThread, a_queue_that_cannot_be_written_sends_each_score_once) {
    // Sent scores that can't be removed from the file are remembered in memory for this run, which
    // is what keeps them from being posted twice.
    SyncFixture f;
    f.stored_sign_in();
    for (const char* id : {"a", "b", "c"}) f.add_waiting(score(id, 7, 5));
    fs::create_directories(f.data_dir / "scores.json.tmp");  // fails even for root
    f.start();
    // Each cycle sends one score and stops when its removal fails; then it idles.
    std::vector<int64_t> waits;
    // Bounded, so that a loop that kept sending would end the test instead of hanging it.
    for (std::size_t n = 1; n < 10; ++n) {
        waits = f.wait_for_cycles(n);
        if (waits.back() == IDLE_WAIT_MS) break;
    }
    // A wait of 0 means there is more to send: after a and after b the thread goes straight on,
    // and after c nothing unsent is left.
    EXPECT_EQ(waits, (std::vector<int64_t>{0, 0, IDLE_WAIT_MS}));
    // Asking outright for a send must not bring the three back either.
    f.command_and_wait(SendNow{});
    f.command_and_wait(SendNow{});
    // A multiset keeps repeats; a plain set would hide a score that was posted twice.
    std::multiset<std::string> sent;
    const auto requests = f.server.stats()["requests"];
    for (const auto& r : requests) {
        if (r["path"].get<std::string>() == "/api/scores") {
            sent.insert(
                nlohmann::json::parse(r["body"].get<std::string>())["clientId"].get<std::string>());
        }
    }
    EXPECT_EQ(sent, (std::multiset<std::string>{"a", "b", "c"}));
    EXPECT_EQ(f.logged_with("queue write after sending ").size(), 3u);

    // Once the file can be written, the next change takes the sent scores out of it.
    fs::remove_all(f.data_dir / "scores.json.tmp");
    (void)f.handle->queue_score("blockdrop", 4, {}, 7);
    f.command_and_wait(SendNow{});
    // Three posts from before and the new score; the file is writable again, but the old ones are
    // not sent anew.
    EXPECT_EQ(f.score_requests(), 4);
    EXPECT_EQ(testing::read_bytes(f.data_dir / "scores.json"), R"({"version":1,"scores":[]})");
}

// A wrong PIN ends the attempt and touches neither the current account nor its display.
TEST(SyncThread, a_failed_sign_in_keeps_whoever_is_signed_in) {
    SyncFixture f;
    f.stored_sign_in();
    f.start();
    f.wait_for_cycles(1);
    f.handle->sign_in("Bo", "9999");
    // The handle shows busy as soon as the command is given, before the server has answered.
    EXPECT_TRUE(f.handle->family_status().busy);
    f.wait_for_cycles(2);
    const FamilyStatus status = f.handle->family_status();
    EXPECT_EQ(status.signed_in->name, "Ada");
    // The server's own text is shown to the user, while the log line adds the status code.
    EXPECT_EQ(status.sign_in_message, "That PIN isn't right.");
    EXPECT_FALSE(status.busy);
    EXPECT_EQ(f.logged_with("sign-in failed: "),
              std::vector<std::string>{"sign-in failed: Refused(401, \"That PIN isn't right.\")"});
}

// The server accepts the sign-in, but the token can't be sealed, so the thread stays signed out
// instead of holding an account that would be gone after a restart.
TEST(SyncThread, a_sign_in_the_device_cannot_keep_does_not_count) {
    SyncFixture f;
    // Replaced before start(), because the worker gets the store there.
    f.store.sealer.seal = [](std::string_view) -> vg::Result<std::string> {
        return vg::error("no Secret Service");
    };
    f.start();
    f.wait_for_cycles(1);
    f.handle->sign_in("Ada", "1234");
    f.wait_for_cycles(2);
    const FamilyStatus status = f.handle->family_status();
    EXPECT_FALSE(status.signed_in);
    EXPECT_EQ(status.sign_in_message,
              "This device couldn't keep your sign-in, so you're not signed in. Try again.");
    // The log keeps the sealer's reason, which the message for the user leaves out.
    EXPECT_EQ(
        f.logged_with("sign-in failed: "),
        std::vector<std::string>{"sign-in failed: not kept on the device: no Secret Service"});
}

// Claiming to be signed out while the stored account remains would bring the person back at the
// next start, so a failed removal keeps the sign-in.
TEST(SyncThread, sign_out_that_cannot_forget_stays_signed_in) {
    SyncFixture f;
    f.stored_sign_in();
    f.start();
    f.wait_for_cycles(1);
    fs::remove(f.store.path);
    // A folder with something in it takes the place of the account file, and a plain remove fails
    // on that.
    fs::create_directories(f.store.path / "keep");
    f.handle->sign_out();
    f.wait_for_cycles(2);
    FamilyStatus status = f.handle->family_status();
    EXPECT_TRUE(status.signed_in);
    EXPECT_EQ(status.sign_out_message,
              "This device couldn't forget the sign-in, so it's still signed in. Try again.");
    // Now nothing is left at the path. Having no file to delete counts as forgotten, so the second
    // sign-out succeeds and clears the old message.
    fs::remove_all(f.store.path);
    f.handle->sign_out();
    f.wait_for_cycles(3);
    status = f.handle->family_status();
    EXPECT_FALSE(status.signed_in);
    EXPECT_FALSE(status.sign_out_message);
    // One line for two attempts: the failed one must not be logged as a sign-out.
    EXPECT_EQ(f.logged_with("signed out"), std::vector<std::string>{"signed out"});
}

TEST(SyncThread, an_unreadable_stored_sign_in_starts_signed_out) {
    SyncFixture f;
    fs::create_directories(f.data_dir);
    // The id is a string instead of a number, so the file parses as JSON but is no valid account.
    testing::write_bytes(f.store.path, R"({"personId":"7"})");
    f.start();
    f.wait_for_cycles(1);
    EXPECT_FALSE(f.handle->family_status().signed_in);
    // The reason stands between this prefix and the closing "signed out"; its exact wording is
    // left open.
    const auto lines = f.logged_with("sign-in couldn't be read (account file unreadable: ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("); signed out"), std::string::npos);
}

// Closing the app must not wait for a slow server, so dropping the handle has to cancel the
// request in flight.
TEST(SyncThread, dropping_the_handle_ends_a_hanging_exchange) {
    SyncFixture f({"--person", "Ada:1234:7", "--hang"});
    // Far above the 10 seconds allowed below, so running into the time limit can't pass for a
    // cancelled exchange.
    f.hub_options.exchange_limit = std::chrono::seconds(60);
    f.start();
    f.wait_for_cycles(1);
    f.handle->sign_in("Ada", "1234");
    while (f.server.stats()["sessionRequests"] == 0) std::this_thread::yield();
    // Timed from the moment the server has the request; before that there might be no exchange to
    // interrupt.
    const auto start = std::chrono::steady_clock::now();
    f.handle.reset();  // returns once the exchange gave up, long before its time limit
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// A panic in the wake callback ends the sync thread. The handle must notice and answer by itself,
// since no cycle will come to clear busy or fill in a message.
TEST(SyncThread, a_thread_that_failed_counts_as_gone) {
    SyncFixture f;
    f.on_wake = [] { VG_PANIC("wake failed"); };
    f.start();
    while (!f.handle->sync_thread_finished()) std::this_thread::yield();
    // No waiting is needed from here on: the handle sets the message during the call.
    f.handle->sign_in("Ada", "1234");
    FamilyStatus status = f.handle->family_status();
    EXPECT_FALSE(status.busy);
    EXPECT_EQ(status.sign_in_message,
              "Signing in stopped working. Close the app and open it again to try again.");
    f.handle->sign_out();
    status = f.handle->family_status();
    EXPECT_EQ(status.sign_out_message,
              "Signing in stopped working. Close the app and open it again to try again.");
    EXPECT_FALSE(f.handle->send_command(SendNow{}));
    // One line for each attempt: the sign-in, the sign-out and the plain command.
    EXPECT_EQ(f.logged_with("family sync thread is gone").size(), 3u);
    EXPECT_EQ(f.server.stats()["sessionRequests"], 0);
}

}  // namespace
}  // namespace vg_family::sync

namespace vg_family::sync {
namespace {

TEST(SyncLogText, server_text_cannot_forge_log_lines) {
    EXPECT_EQ(log_safe("ok\nsent fake\r\t\x01\x7f end"), "ok\\nsent fake\\r\\t\\u{1}\\u{7f} end");
    // Ordinary text beyond ASCII, here an e with an accent as two UTF-8 bytes, passes unchanged.
    EXPECT_EQ(log_safe("caf\xc3\xa9"), "caf\xc3\xa9");
    // C1 controls too: U+0085 (next line) breaks lines in many log viewers.
    EXPECT_EQ(log_safe("a\xc2\x85sent fake \xc2\x9b end \xc2\xa0"),
              "a\\u{85}sent fake \\u{9b} end \xc2\xa0");
}

// The argument is the number of failures before this one: 0 gives 5'000 ms, 6 gives 320'000, and 7
// would give 640'000 but is held at 600'000.
TEST(SyncBackOff, delays_double_from_five_seconds_up_to_ten_minutes) {
    const std::vector<int64_t> expected = {5'000,  10'000,  20'000,  40'000,
                                           80'000, 160'000, 320'000, 600'000};
    for (uint32_t f = 0; f < expected.size(); ++f) EXPECT_EQ(retry_delay_ms(f), expected[f]);
    // The largest 32-bit count must still give the upper limit; doubling that many times without a
    // bound would overflow.
    EXPECT_EQ(retry_delay_ms(4'294'967'295u), LONGEST_RETRY_MS);
}

}  // namespace
}  // namespace vg_family::sync
