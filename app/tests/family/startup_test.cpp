// Start-up of the family side: where the queue opens, what the first lines say, and
// what a run that had to fall back leaves for the next one.
#include <gtest/gtest.h>

#include <regex>

#include "family_app.hpp"
#include "vg_base/thread_name.hpp"
#include "vg_family/queue/file.hpp"
#include "vorrel_games/crashlog/error_log.hpp"
#include "vorrel_games/family/queue_start.hpp"

using namespace family_test;
namespace queue = vg_family::queue;

namespace {

// Lays out queue files, blocked folders or a stored sign-in on disk, starts the family side, and
// checks the first log lines and the files it leaves. The queue is opened and the hub line logged
// while FamilyRun is built, so the disk has to be ready and the log capture running before that.
// The small builders make queue entries with fixed ids, so scores can be followed from one file to
// another. The test with both folders blocked calls open_family_queue directly, because that start
// is meant to end the process.
queue::PendingScore waiting(std::string id, int64_t person = 0) {
    queue::PendingScore s;
    s.id = std::move(id);
    s.person_id = person;
    s.game = "blockdrop";
    s.score = 10;
    return s;
}

// Ids count up from 1 as 32 hex digits padded with zeros, so a count of 4 gives ids ending in 1,
// 2, 3 and 4. A failed render is reported as a test failure and yields an empty string, so the
// caller can go on.
std::string queue_bytes(int count) {
    std::vector<queue::PendingScore> scores;
    for (int i = 0; i < count; ++i) scores.push_back(waiting(fmt::format("{:032x}", i + 1)));
    vg::Result<std::string> bytes = queue::render_queue_file(scores);
    EXPECT_TRUE(bytes);
    return bytes ? *bytes : std::string();
}

// The pattern has to cover the whole file name, since regex_match does not search inside it. A
// folder that cannot be opened gives an empty list, which the callers see as a wrong count.
std::vector<fs::path> matching(const fs::path& dir, const std::string& pattern) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        if (std::regex_match(e.path().filename().string(), std::regex(pattern))) {
            found.push_back(e.path());
        }
    }
    return found;
}

std::string uid() {
    return std::to_string(getuid());
}

}  // namespace

TEST(FamilyStart, the_queue_state_at_start_shows_in_the_first_lines) {
    struct Case {
        std::string name;
        // Runs once the folders are chosen but before the program starts. check runs while the
        // program is still up, so it can hand over scores as well as look at files.
        std::function<void(const Folders&)> before;
        std::string info_tail;  // after ", data <data folder>, "
        bool data_folder_error = false;
        std::function<void(const Folders&, FamilyRun&)> check;
    };
    const Case cases[] = {
        {"no file", [](const Folders&) {}, "0 scores waiting", false,
         [](const Folders& f, FamilyRun&) { EXPECT_FALSE(fs::exists(f.data / "scores.json")); }},
        {"four scores and two entries that are not",
         [](const Folders& f) {
             std::string bytes = queue_bytes(4);
             // Puts a number and a string in front of the real entries, just after the first
             // bracket, which opens the score list. The list then has six entries: two are skipped
             // and four kept.
             bytes.insert(bytes.find('[') + 1, "7,\"junk\",");
             write_bytes(f.data / "scores.json", bytes);
         },
         "4 scores waiting (queue file was damaged: kept as .bad, 2 entries skipped)", false,
         [](const Folders& f, FamilyRun&) {
             // The number in the middle of the name is not known beforehand, hence the pattern.
             // Exactly one copy of the damaged file may be left.
             EXPECT_EQ(matching(f.data, R"(scores\.json\.\d+\.bad)").size(), 1u);
             const queue::ParsedQueueFile now =
                 queue::parse_queue_file(read_bytes(f.data / "scores.json"));
             // The queue file itself has been written anew from the four good entries, so the next
             // start would not find damage again.
             EXPECT_FALSE(now.damaged);
             EXPECT_EQ(now.scores.size(), 4u);
         }},
        {"empty file", [](const Folders& f) { write_bytes(f.data / "scores.json", ""); },
         "0 scores waiting (queue file was damaged: kept as .bad, 0 entries skipped)", false,
         [](const Folders& f, FamilyRun&) {
             // An existing file of zero bytes counts as damaged and is set aside, unlike a missing
             // file, which simply means that no scores are waiting.
             EXPECT_EQ(matching(f.data, R"(scores\.json\.\d+\.bad)").size(), 1u);
         }},
        {"newer version",
         [](const Folders& f) {
             // A file with a higher version is neither damaged nor readable here. It has to stay
             // byte for byte as it was, so a new score cannot be written and the hand-over reports
             // NotSaved.
             write_bytes(f.data / "scores.json", R"({"version":2,"scores":[{"id":"x"}]})");
         },
         "0 scores waiting", false,
         [](const Folders& f, FamilyRun& run) {
             const ScoreSaveStatus status = run.hand_over("blockdrop", 5);
             ASSERT_TRUE(std::holds_alternative<NotSaved>(status));
             EXPECT_EQ(score_notice_text(status),
                       "This device couldn't save the score. It's kept only while the app stays "
                       "open, for whoever signs in.");
             EXPECT_EQ(read_bytes(f.data / "scores.json"),
                       R"({"version":2,"scores":[{"id":"x"}]})");
         }},
        {"a file where the data folder goes",
         [](const Folders& f) { write_bytes(f.data, "not a folder"); }, "0 scores waiting", true,
         [](const Folders& f, FamilyRun& run) {
             // With a plain file in the place of the data folder, the queue opens in the private
             // temporary folder. The score still counts as kept on the device, because it is on
             // disk there.
             const ScoreSaveStatus status = run.hand_over("blockdrop", 5);
             EXPECT_TRUE(std::holds_alternative<KeptOnDevice>(status));
             const queue::ParsedQueueFile kept =
                 queue::parse_queue_file(read_bytes(f.private_tmp() / "vorrel-games-scores.json"));
             ASSERT_EQ(kept.scores.size(), 1u);
             EXPECT_EQ(kept.scores[0].score, 5u);
         }},
        {"and the private temporary folder refused",
         [](const Folders& f) {
             // Both usual places are now plain files, so the queue needs a third one.
             write_bytes(f.data, "not a folder");
             write_bytes(f.private_tmp(), "another user's");
         },
         "0 scores waiting", true,
         [](const Folders& f, FamilyRun& run) {
             (void)run.hand_over("blockdrop", 6);
             // The new folder's name starts with the user id and ends in a part that differs
             // between runs, so it has to be found by pattern. Exactly one may exist, and the
             // score must be inside it.
             const std::vector<fs::path> fresh = matching(f.tmp, "vorrel-games-" + uid() + "-.+");
             ASSERT_EQ(fresh.size(), 1u);
             const queue::ParsedQueueFile kept =
                 queue::parse_queue_file(read_bytes(fresh[0] / "vorrel-games-scores.json"));
             ASSERT_EQ(kept.scores.size(), 1u);
             EXPECT_EQ(kept.scores[0].score, 6u);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Folders folders(fmt::format("start-{}", ++n));
        c.before(folders);
        engine::LogCapture log;
        FamilyRun run;
        std::vector<std::string> expected;
        if (c.data_folder_error) {
            // Only the start of the line is fixed: the folder's path and a colon. What follows is
            // the reason, which is not compared. Calling rfind with position 0 tests for a prefix,
            // so 0 means that the line begins with it.
            const std::vector<std::string> errors = lines_starting(log, "family: data folder ");
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(
                errors[0].rfind(fmt::format("family: data folder {}: ", folders.data.string()), 0),
                0u)
                << errors[0];
            // lines_starting gives text without levels, so the record is looked up again by its
            // message to check that it was logged as an error.
            for (const engine::LogRecord& r : log.records()) {
                if (r.message == errors[0]) {
                    EXPECT_EQ(r.level, engine::LogLevel::Error);
                }
            }
        }
        // The line names the normal data folder even when the queue had to open somewhere else.
        EXPECT_EQ(lines_starting(log, "family: hub "),
                  std::vector<std::string>{fmt::format("family: hub {}, data {}, {}", NO_SERVER,
                                                       folders.data.string(), c.info_tail)});
        c.check(folders, run);
    }
}

TEST(FamilyStart, scores_kept_in_the_fallback_join_the_data_folder_queue_at_the_next_start) {
    const Folders folders("leftover");
    const fs::path fallback = folders.private_tmp() / "vorrel-games-scores.json";
    write_bytes(folders.data, "not a folder");
    std::string kept_id;
    {
        FamilyRun first;
        const ScoreSaveStatus status = first.hand_over("puzzlestack", 40);
        ASSERT_TRUE(std::holds_alternative<KeptOnDevice>(status));
        kept_id = std::get<KeptOnDevice>(status).id;
    }
    ASSERT_TRUE(fs::exists(fallback));
    // With the blocking file gone, the second start can use the data folder again.
    fs::remove(folders.data);
    // One score already made it into the data folder (by id), one did not.
    std::vector<queue::PendingScore> both = queue::parse_queue_file(read_bytes(fallback)).scores;
    // Entry 99 goes into both files, so the join has to recognise it by id: two entries in the
    // fallback and one in the data folder make 2 waiting scores, not 3.
    both.push_back(waiting(fmt::format("{:032x}", 99)));
    write_bytes(fallback, *queue::render_queue_file(both));
    write_bytes(folders.data / "scores.json",
                *queue::render_queue_file({waiting(fmt::format("{:032x}", 99))}));

    engine::LogCapture log;
    FamilyRun second;
    EXPECT_EQ(lines_starting(log, "family: hub "),
              std::vector<std::string>{fmt::format("family: hub {}, data {}, 2 scores waiting",
                                                   NO_SERVER, folders.data.string())});
    const queue::ParsedQueueFile now =
        queue::parse_queue_file(read_bytes(folders.data / "scores.json"));
    ASSERT_EQ(now.scores.size(), 2u);
    // Entries already in the data folder come first, and the ones joined from the fallback follow.
    EXPECT_EQ(now.scores[0].id, fmt::format("{:032x}", 99));
    EXPECT_EQ(now.scores[1].id, kept_id);
    // The fallback has to go once its scores are in the data folder, so that later starts have
    // nothing left to join.
    EXPECT_FALSE(fs::exists(fallback));
}

TEST(FamilyStart, with_both_folders_blocked_start_up_stops_with_a_crash_line) {
    const Folders folders("blocked");
    write_bytes(folders.data, "not a folder");
    // This path lies below a plain file, so no folder can be made for it.
    const fs::path blocked = folders.data / "tmp" / "vorrel-games-scores.json";
    EXPECT_DEATH(
        {
            vg::mark_main_thread();
            vorrel_games::crashlog::install_crash_hook();
            (void)open_family_queue(
                folders.data, [&] { return vg::Result<fs::path>(blocked); },
                vg::system_wall_clock());
        },
        "a temp folder for the score queue: ");
    const std::string text = read_bytes(vorrel_games::crashlog::error_log_path());
    EXPECT_NE(text.find("CRASH on thread main at "), std::string::npos) << text;
    EXPECT_NE(text.find(": a temp folder for the score queue: "), std::string::npos) << text;
}

TEST(FamilyStart, an_unreadable_stored_sign_in_starts_signed_out_and_keeps_the_scores) {
    const Folders folders("unreadable-sign-in");
    write_bytes(folders.data / "scores.json", queue_bytes(2));
    // Sealed by something the test sealer cannot open.
    const vg_family::Sealer other{
        [](std::string_view plain) -> vg::Result<std::string> { return "X" + std::string(plain); },
        [](std::string_view) -> vg::Result<std::string> { return vg::error("not ours"); }};
    ASSERT_TRUE(vg_family::save_account(vg_family::open_account_store(folders.data, other),
                                        {7, "Ada", "secret-token-1"}));
    engine::LogCapture log;
    FamilyRun run;
    run.h->steps(2);
    EXPECT_TRUE(signed_in_person_id(run.handle()).is_guest());
    const std::vector<std::string> lines = lines_starting(log, "family: sign-in couldn't be read");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("; signed out"), std::string::npos) << lines[0];
    // Both stored scores belong to person 0, so they count as unclaimed. Losing the sign-in must
    // not touch them.
    EXPECT_EQ(run.handle()->sync->family_status().unclaimed_waiting, 2u);
    // The stored token must not appear in any family line, including the one that reports the
    // failed read.
    for (const std::string& line : family_lines(log)) {
        EXPECT_EQ(line.find("secret-token-1"), std::string::npos) << line;
    }
}
