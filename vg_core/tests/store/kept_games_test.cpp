/*
 * Exercises a store that keeps each player's game in progress in one shared JSON file. A game set
 * for a player is pending until a save call, a switch of player or the end of the store writes it,
 * and it is not written if it matches what is known to be stored. Reads go to the file, but
 * changes that could not be written are kept aside, answer first and go out with the next write
 * that works. Many tests put the word "sentinel" into the file, so that any later write shows
 * itself by replacing it. The log is declared before the store in each test, because the hooks
 * point into it.
 */
#include "vg_core/store/kept_games.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_env.hpp"
#include "test_files.hpp"
#include "vg_core/store/game_records.hpp"

namespace fs = std::filesystem;
using namespace vg_core;
using store_test::put;
using store_test::slurp;

namespace {

using Store = KeptGames<WordwheelForm>;
// In the file these keys are the names guest, 7 and 12. They sort as text, so 12 comes before 7 in
// the expected contents.
const PlayerKey GUEST = PlayerKey::guest();
const PlayerKey P7 = PlayerKey::of_person(7);
const PlayerKey P12 = PlayerKey::of_person(12);

fs::path file() {
    return vg::testing::test_root() / "data" / "wordwheel-level.json";
}

struct Log {
    std::vector<std::string> info, warn, errors;
    // The hooks capture this Log by address, so it has to stay in place and outlive the store,
    // whose destructor may still write and report.
    KeepHooks hooks() {
        return {[this](const std::string& s) { info.push_back(s); },
                [this](const std::string& s) { warn.push_back(s); },
                [this](const std::string& s) { errors.push_back(s); }};
    }
};

// found, hinted and bonus stay empty, and the text constants below must match this record exactly.
wordwheel::Saved level(std::uint64_t n) {
    wordwheel::Saved s;
    s.level = n;
    s.letters = "abc";
    s.wheel = "cab";
    return s;
}

const std::string LEVEL3 =
    R"({"bonus":[],"found":[],"hinted":[],"letters":"abc","level":3,"wheel":"cab"})";
const std::string LEVEL4 =
    R"({"bonus":[],"found":[],"hinted":[],"letters":"abc","level":4,"wheel":"cab"})";

// `players` is a list of members without outer braces, and an empty string gives a file with no
// players. version stands before players, so the frame itself does not follow the byte order used
// inside it.
std::string frame(const std::string& players) {
    return R"({"version":1,"players":{)" + players + "}}";
}

// The folder must exist, since the iterator throws otherwise. Each match adds one, as a true
// comparison counts as 1.
int bad_copies() {
    int n = 0;
    for (const auto& e : fs::directory_iterator(file().parent_path())) {
        n += e.path().extension() == ".bad";
    }
    return n;
}

void block_writes() {
    // A directory sitting at the temporary path makes the store's write fail. The call also
    // creates the data folder if it is not there yet.
    fs::create_directories(path_with_suffix(file(), ".tmp"));
}
void allow_writes() {
    fs::remove(path_with_suffix(file(), ".tmp"));
}

}  // namespace

TEST(KeptGames, a_missing_file_opens_quietly_and_the_first_write_creates_it) {
    Log log;
    auto [store, report] = open_kept_games_at<WordwheelForm>(file(), "wordwheel", log.hooks());
    ASSERT_EQ(log.info.size(), 1u);
    EXPECT_EQ(log.info[0],
              "wordwheel: game in progress kept in " + file().string() +
                  " (LoadReport { backed_up: false, skipped: 0, newer: None, error: None })");
    // Opening reports the path but does not create the file.
    EXPECT_FALSE(fs::exists(file()));
    store.keep_set(P7, level(3));
    store.save_if_changed();
    EXPECT_EQ(slurp(file()), frame(R"("7":)" + LEVEL3));
}

TEST(KeptGames, an_unchanged_state_is_written_once_and_a_restored_one_never) {
    Log log;
    auto [store, report] = open_kept_games_at<WordwheelForm>(file(), "wordwheel", log.hooks());
    for (int frame_no = 0; frame_no < 5; ++frame_no) {
        // Sets the same state again and again, as a game loop would. The first round writes it,
        // and the other four must leave the sentinel alone.
        store.keep_set(GUEST, level(3));
        store.save_if_changed();
        if (frame_no == 0) {
            put(file(), "sentinel");  // a second write would replace it
        }
    }
    EXPECT_EQ(slurp(file()), "sentinel");
    store.save_if_changed();  // nothing pending: nothing happens
    EXPECT_EQ(slurp(file()), "sentinel");

    put(file(), frame(R"("7":)" + LEVEL4));
    // This read is what tells the store that level 4 is already in the file. Without it the set
    // that follows would be written, as another test shows for a state the store has not seen.
    EXPECT_EQ(store.keep_get(P7), level(4));
    store.keep_set(P7, level(4));
    put(file(), "sentinel");
    store.save_if_changed();
    EXPECT_EQ(slurp(file()), "sentinel");
}

TEST(KeptGames, none_removes_the_entry_and_keeps_others_as_they_were) {
    fs::create_directories(file().parent_path());
    put(file(), frame(R"("7":)" + LEVEL3 + R"(,"guest":{"level":"unreadable by us"})"));
    Log log;
    auto [store, report] = open_kept_games_at<WordwheelForm>(file(), "wordwheel", log.hooks());
    EXPECT_EQ(report.skipped, 1u);  // the guest's entry is refused and dropped at opening
    // Replaces the file after opening, with loose spacing and an entry for player 9 that is no
    // valid game.
    put(file(), R"({ "version" : 1, "players" : { "7" : )" + LEVEL3 +
                    R"(, "9" : {"b":1, "a":[1.50, 2e0]} } })");
    store.keep_set(P7, level(3));
    store.save_if_changed();  // not in `stored`: written even though the file holds it
    store.keep_set(P7, std::nullopt);
    store.save_if_changed();
    // Player 9's entry survives by value, not by its bytes: the names are sorted, 1.50 becomes 1.5
    // and 2e0 becomes 2.0. A write must not drop what it cannot read as a game.
    EXPECT_EQ(slurp(file()), frame(R"("9":{"a":[1.5,2.0],"b":1})"));
    store.keep_set(P7, std::nullopt);
    put(file(), "sentinel");
    store.save_if_changed();  // none after none: nothing written
    EXPECT_EQ(slurp(file()), "sentinel");
}

TEST(KeptGames, a_failed_write_is_reported_once_and_carried_by_the_next_success) {
    Log log;
    auto [store, report] = open_kept_games_at<WordwheelForm>(file(), "wordwheel", log.hooks());
    block_writes();
    store.keep_set(GUEST, level(3));
    store.save_if_changed();
    ASSERT_EQ(log.warn.size(), 1u);
    EXPECT_EQ(log.warn[0].rfind("wordwheel: game in progress not saved: ", 0), 0u);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0].rfind("wordwheel game in progress: ", 0), 0u);
    // A state that has just failed counts as tried, so a loop calling this every frame does not
    // repeat the failing write.
    store.keep_set(GUEST, level(3));
    store.save_if_changed();  // the same state is not tried again
    store.keep_set(P7, level(4));
    store.save_if_changed();  // fails again, silently
    EXPECT_EQ(log.warn.size(), 1u);
    EXPECT_EQ(log.errors.size(), 1u);
    // This flag keeps the second failure quiet, so a lasting problem does not fill the log.
    EXPECT_TRUE(store.failure_logged());
    allow_writes();
    // Only player 12 is set here, yet the file must end up with all three games, because the two
    // that failed earlier are added to this write.
    store.keep_set(P12, level(3));
    store.save_if_changed();
    EXPECT_EQ(slurp(file()),
              frame(R"("12":)" + LEVEL3 + R"(,"7":)" + LEVEL4 + R"(,"guest":)" + LEVEL3));
    EXPECT_TRUE(store.unwritten().empty());
}

TEST(KeptGames, switching_players_flushes_the_previous_players_game) {
    Log log;
    auto [store, report] = open_kept_games_at<WordwheelForm>(file(), "wordwheel", log.hooks());
    store.keep_set(P7, level(3));
    store.keep_set(P7, level(4));  // same player: replaced, not written
    EXPECT_FALSE(fs::exists(file()));
    // One game is pending at a time, so setting the guest's first writes player 7's. The guest's
    // own game is not in the file yet.
    store.keep_set(GUEST, level(3));
    EXPECT_EQ(slurp(file()), frame(R"("7":)" + LEVEL4));
}

TEST(KeptGames, dropping_the_store_writes_what_is_pending_and_what_failed) {
    Log log;
    {
        auto [store, report] = open_kept_games_at<WordwheelForm>(file(), "wordwheel", log.hooks());
        block_writes();
        store.keep_set(P7, level(4));
        store.save_if_changed();
        allow_writes();
        // When the block ends, player 7's game is waiting as a failed write and the guest's as
        // pending. The destructor has to write both.
        store.keep_set(GUEST, level(3));
    }
    EXPECT_EQ(slurp(file()), frame(R"("7":)" + LEVEL4 + R"(,"guest":)" + LEVEL3));
    {
        auto [store, report] = open_kept_games_at<WordwheelForm>(file(), "wordwheel", log.hooks());
        block_writes();
        // A removal that failed must be retried too. Nothing is pending at the end of this block,
        // so the destructor acts on the failed change alone.
        store.keep_set(P7, std::nullopt);
        store.save_if_changed();
        allow_writes();
    }
    EXPECT_EQ(slurp(file()), frame(R"("guest":)" + LEVEL3));
}

TEST(KeptGames, a_newer_file_blocks_writes_and_keep_get_answers_from_unwritten) {
    fs::create_directories(file().parent_path());
    const std::string newer = R"({"version":2,"players":{"7":)" + LEVEL3 + "}}";
    put(file(), newer);
    Log log;
    auto [store, report] = open_kept_games_at<WordwheelForm>(file(), "wordwheel", log.hooks());
    EXPECT_EQ(report.newer, 2u);
    EXPECT_TRUE(log.errors.empty());
    // The file does hold an entry for player 7, but nothing is taken from a newer version, even
    // when it looks readable.
    EXPECT_EQ(store.keep_get(P7), std::nullopt);
    const vg::Status s = store.keep_write(GUEST, level(4));
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(
        s.error(),
        file().string() + " is from a newer version of the app (version 2); not writing over it");
    // The refused write is still remembered, so the player can go on with the game while the store
    // lives, and the newer file stays untouched.
    EXPECT_EQ(store.keep_get(GUEST), level(4));
    EXPECT_EQ(slurp(file()), newer);
}

TEST(KeptGames, opening_sets_damaged_files_aside) {
    struct Case {
        std::string text;
        std::uint64_t skipped;
        bool backed_up;
        std::string after;
    };
    // An empty file is left alone without a copy, but one holding white space counts as damaged.
    // The version must be a whole number, not negative, present and not repeated. One bad player
    // costs that entry alone, and the file is rewritten with the rest. The array form of the frame
    // is accepted as it is. In the last case 2 levels of frame and 126 arrays make 128, so the
    // file still parses and the entry is what gets skipped.
    const std::vector<Case> cases = {
        {"", 0, false, ""},
        {" \n", 0, true, frame("")},
        {R"({"version":1.5,"players":{}})", 0, true, frame("")},
        {R"({"version":-1,"players":{}})", 0, true, frame("")},
        {R"({"players":{}})", 0, true, frame("")},
        {R"({"version":1,"players":{}} x)", 0, true, frame("")},
        {R"({"version":1,"version":1,"players":{}})", 0, true, frame("")},
        {frame(R"("7":)" + LEVEL3 + R"(,"8":{"level":-1})"), 1, true, frame(R"("7":)" + LEVEL3)},
        {R"([1,{"7":)" + LEVEL3 + "}]", 0, false, R"([1,{"7":)" + LEVEL3 + "}]"},
        {R"({"version":1,"players":{"7":)" + std::string(126, '[') + std::string(126, ']') + "}}",
         1, true, frame("")},
    };
    for (const Case& c : cases) {
        // Clears the folder so that a .bad copy from one case is not counted in the next.
        fs::remove_all(file().parent_path());
        fs::create_directories(file().parent_path());
        put(file(), c.text);
        Log log;
        auto [store, report] = open_kept_games_at<WordwheelForm>(file(), "wordwheel", log.hooks());
        EXPECT_EQ(report.skipped, c.skipped) << c.text;
        EXPECT_EQ(report.backed_up, c.backed_up) << c.text;
        EXPECT_FALSE(report.error) << c.text;
        EXPECT_EQ(bad_copies(), c.backed_up ? 1 : 0) << c.text;
        EXPECT_EQ(slurp(file()), c.after) << c.text;
    }
}

TEST(KeptGames, nesting_of_128_levels_reads_and_129_does_not) {
    fs::create_directories(file().parent_path());
    // The frame is 2 levels, the player's object 3, so 125 more arrays make 128.
    auto nested = [](int n) {
        return frame(R"("7":{"x":)" + std::string(n, '[') + std::string(n, ']') + "}");
    };
    // 2 levels for the frame, 1 for the player's object and 125 arrays reach the limit of 128
    // exactly; one more array goes over it.
    EXPECT_TRUE(game_file_from_json(nested(125)).ok());
    EXPECT_FALSE(game_file_from_json(nested(126)).ok());
}

TEST(KeptGames, when_the_folder_cannot_be_made_the_store_works_in_memory) {
    // A plain file takes the name of the data folder, so the folder cannot be created.
    put(vg::testing::test_root() / "data", "a file");
    Log log;
    auto [store, report] = open_kept_games_at<WordwheelForm>(file(), "wordwheel", log.hooks());
    ASSERT_TRUE(report.error);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0], "wordwheel game in progress: " + *report.error);
    EXPECT_EQ(store.keep_get(GUEST), std::nullopt);
    store.keep_set(GUEST, level(3));
    store.save_if_changed();
    store.keep_set(GUEST, level(4));
    store.save_if_changed();
    // Two saves fail but one warning is given. The error count is 2 because opening had already
    // reported one.
    EXPECT_EQ(log.warn.size(), 1u);
    EXPECT_EQ(log.errors.size(), 2u);
    // Served from the changes that could not be written, with the newer state replacing level 3.
    EXPECT_EQ(store.keep_get(GUEST), level(4));
}

TEST(KeptGames, the_looser_test_defers_small_changes) {
    Log log;
    auto [store, report] = open_kept_games_at<WordwheelForm>(file(), "wordwheel", log.hooks());
    // Two missing games do not count as the same, and neither does a missing one beside a present
    // one.
    auto same_level = [](const Store::Game& a, const Store::Game& b) {
        return a && b && a->level == b->level;
    };
    store.keep_set(GUEST, level(3));
    // Nothing has been written for the guest yet, so the looser test has nothing to match and the
    // game goes out.
    store.save_if_changed_loosely(same_level);
    put(file(), "sentinel");
    wordwheel::Saved moved = level(3);
    // Changes the wheel but not the level, so the records differ while same_level calls them
    // equal.
    moved.wheel = "bca";
    store.keep_set(GUEST, moved);
    store.save_if_changed_loosely(same_level);  // passes the looser test: kept pending
    EXPECT_EQ(slurp(file()), "sentinel");
    store.save_if_changed();  // the plain flush writes it
    EXPECT_NE(slurp(file()), "sentinel");
    store.keep_set(GUEST, moved);
    store.save_if_changed_loosely(same_level);  // equal to what was written: dropped
    put(file(), "sentinel");
    store.save_if_changed();  // nothing pending
    EXPECT_EQ(slurp(file()), "sentinel");
}

TEST(KeptGames, keep_get_reads_the_file_and_leaves_damage_to_the_next_write) {
    Log log;
    auto [store, report] = open_kept_games_at<WordwheelForm>(file(), "wordwheel", log.hooks());
    put(file(), frame(R"("7":)" + LEVEL4 + R"(,"guest":{"level":"x"})"));
    EXPECT_EQ(store.keep_get(P7), level(4));
    EXPECT_EQ(store.keep_get(GUEST), std::nullopt);  // refused silently
    put(file(), "{damaged");
    // Player 7's game was read a moment ago, but the store answers from the file as it is now and
    // does not fall back on what it saw before.
    EXPECT_EQ(store.keep_get(P7), std::nullopt);
    EXPECT_EQ(bad_copies(), 0);
    // Setting a damaged file aside is left to writing, so reads have no side effects on disk. The
    // new file holds player 12 alone, as nothing could be recovered from the damaged text.
    EXPECT_TRUE(store.keep_write(P12, level(3)).ok());
    EXPECT_EQ(bad_copies(), 1);
    EXPECT_EQ(slurp(file()), frame(R"("12":)" + LEVEL3));
    EXPECT_TRUE(log.warn.empty());
}

TEST(KeptGames, a_file_that_turns_newer_blocks_the_store_from_then_on) {
    Log log;
    auto [store, report] = open_kept_games_at<WordwheelForm>(file(), "wordwheel", log.hooks());
    // The file was absent at opening, so the store learns of the newer version when it reads the
    // file for this write.
    put(file(), R"({"version":5})");
    EXPECT_FALSE(store.keep_write(P7, level(3)).ok());
    EXPECT_EQ(store.blocked(), 5u);
    // Even an ordinary file put back in its place does not lift the block, which lasts as long as
    // this store.
    put(file(), frame(""));
    EXPECT_FALSE(store.keep_write(P7, level(3)).ok());
    EXPECT_EQ(slurp(file()), frame(""));
    EXPECT_EQ(store.keep_get(P7), level(3));  // from the unwritten changes
    EXPECT_EQ(store.keep_get(GUEST), std::nullopt);
}

// A write works from what the store itself last wrote only while the file still holds
// exactly those bytes: a change behind its back, even one of the same size within the
// same second, is read and kept.
TEST(KeptGames, a_file_changed_behind_the_store_is_read_again_before_the_next_write) {
    // Differs from the store's own first write in a single digit, so the file size gives no hint
    // that it changed.
    const std::string theirs = frame(R"("7":)" + LEVEL4);
    struct Case {
        const char* how;
        // The lambdas below capture nothing, which is what lets them convert to plain function
        // pointers.
        void (*change)(const std::string&);
    };
    const Case cases[] = {
        {"rewritten in place", [](const std::string& bytes) { put(file(), bytes); }},
        {"replaced by a rename",
         [](const std::string& bytes) {
             // A rename puts a different file at the path, while rewriting in place keeps the same
             // one. A check based on file identity would notice only the rename.
             put(path_with_suffix(file(), ".other"), bytes);
             fs::rename(path_with_suffix(file(), ".other"), file());
         }},
    };
    for (const Case& c : cases) {
        fs::remove_all(file().parent_path());
        Log log;
        auto [store, report] = open_kept_games_at<WordwheelForm>(file(), "wordwheel", log.hooks());
        ASSERT_TRUE(store.keep_write(P7, level(3)).ok()) << c.how;
        ASSERT_EQ(slurp(file()).size(), theirs.size()) << c.how;
        c.change(theirs);
        // Reading must see the outside change at once, not the level 3 that the store wrote
        // itself.
        EXPECT_EQ(store.keep_get(P7), level(4)) << c.how;
        ASSERT_TRUE(store.keep_write(P12, level(3)).ok()) << c.how;
        // Player 7 keeps level 4. Had the write been built from the store's own last text, level 3
        // would have come back.
        EXPECT_EQ(slurp(file()), frame(R"("12":)" + LEVEL3 + R"(,"7":)" + LEVEL4)) << c.how;
        // And once more from the store's own write: nothing of the other's is lost.
        ASSERT_TRUE(store.keep_write(GUEST, level(4)).ok()) << c.how;
        EXPECT_EQ(slurp(file()),
                  frame(R"("12":)" + LEVEL3 + R"(,"7":)" + LEVEL4 + R"(,"guest":)" + LEVEL4))
            << c.how;
    }
}
