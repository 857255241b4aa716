// Each person's progress and level in progress, through the real files in the test's
// private data folder.
#include "vorrel_games/games/wordwheel/keeping.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/app/log.hpp"
#include "vg_core/json/read.hpp"
#include "vg_core/store/files.hpp"
#include "vg_core/wordwheel/wheel.hpp"
#include "vorrel_games/games/wordwheel/actions.hpp"
#include "vorrel_games/keep/keep.hpp"

namespace ww = vorrel_games::games::wordwheel;
using vg_core::PlayerKey;

namespace {

std::filesystem::path data_file(const char* name) {
    return vg_core::data_dir() / name;
}

// Opens a keeper on wordwheel.json. Progress lives here by person, apart from the level in
// progress, which has its own store and file.
ww::ProgressKeeper open_keeper() {
    return ww::ProgressKeeper(
        vorrel_games::keep::open_logged_progress_store<vg_core::WordwheelProgressStore>(
            "wordwheel.json", "wordwheel", "progress"));
}

ww::LevelStore open_levels() {
    return vorrel_games::keep::open_game_store<vg_core::WordwheelForm>();
}

// The outer result tells whether reading worked and the inner one whether there was a file. Both
// misses give an empty text, so a search that finds nothing also holds when no file was written.
std::string read_text(const std::filesystem::path& p) {
    auto r = vg_core::read_whole_file(p);
    return r && r->has_value() ? **r : std::string();
}

// The folder may not exist yet, and ofstream does not create it. The stream is a temporary, so it
// is closed and the text is on file when the statement ends.
void write_text(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Spells the word by letter on the wheel as it now stands, so it also works after a shuffle. The
// path is cleared first, or letters left from before would become part of the guess.
void guess(ww::Play& p, std::string_view word, float now) {
    p.path.clear();
    for (char c : word) vg_core::wordwheel::pick_typed_letter(p.path, p.wheel, c);
    ww::submit_wordwheel_guess(p, now);
}

}  // namespace

TEST(WordwheelKeeping, the_guests_finished_levels_are_saved_before_the_next_person_loads) {
    ww::ProgressKeeper keeper = open_keeper();
    ww::LevelStore levels = open_levels();
    ww::Play p = ww::wordwheel_level_at(0);
    ww::load_person_progress(p, keeper, levels, PlayerKey::guest());
    // Indexes of levels finished but not yet written, set by hand as if the guest had just played
    // them.
    p.unsaved = {0, 1};
    engine::LogCapture log;
    // Loading person 7 must first write the waiting levels under the guest's key. Once the player
    // has changed, they would be credited to the wrong person.
    ww::load_person_progress(p, keeper, levels, PlayerKey::of_person(7));
    EXPECT_TRUE(p.unsaved.empty());
    EXPECT_EQ(p.player, PlayerKey::of_person(7));
    EXPECT_EQ(p.progress, vg_core::wordwheel::WordwheelProgress{});
    // The log counts levels from 1, so index 0 appears as level 1.
    EXPECT_EQ(log.count_containing("wordwheel: saved level 1 finished"), 1u);
    EXPECT_EQ(
        log.count_containing("wordwheel: progress for Person(7): level 1 current, 0 finished"), 1u);
    const auto stored = vg_core::store_entry(keeper.store(), PlayerKey::guest());
    EXPECT_EQ(stored.finished, (std::set<uint64_t>{0, 1}));
    EXPECT_NE(read_text(data_file("wordwheel.json")).find("\"guest\""), std::string::npos);
}

TEST(WordwheelKeeping, the_kept_level_opens_only_where_the_person_may_play) {
    struct Case {
        const char* what;
        uint64_t kept_level;  // index
        uint64_t current;
        std::set<uint64_t> finished;
        uint64_t opened;
        bool resumed, replay;
    };
    // Indexes count from 0. Level 8 is neither current nor finished, so its record is passed over
    // and the current level 4 opens fresh. Level 2 is finished, so its record resumes as a replay
    // although 4 is current. A current level of 500 is brought back to 239, the last index, and
    // the record for level 0 does not fit it.
    const Case cases[] = {
        {"the current level", 4, 4, {}, 4, true, false},
        {"a level not open yet", 8, 4, {}, 4, false, false},
        {"a finished level", 2, 4, {2}, 2, true, true},
        {"a current level beyond the list", 0, 500, {}, 239, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without files, so no record or progress of the case before can decide
        // the result.
        std::filesystem::remove_all(vg_core::data_dir());
        ww::ProgressKeeper keeper = open_keeper();
        {
            // This store ends with its block, before the one under test is opened, so the record
            // passes between them through the file.
            ww::LevelStore seed = open_levels();
            const auto& level = vg_core::wordwheel::bundled_levels()[c.kept_level];
            ww::Play lp = ww::wordwheel_level_at(c.kept_level);
            // One found word is enough to tell a resumed level from a fresh one, which has none;
            // the check on found below relies on it.
            guess(lp, level.words.back().word, 1.0f);
            ASSERT_TRUE(seed.keep_write(
                PlayerKey::guest(),
                vg_core::wordwheel::wordwheel_saved_record(lp.play, c.kept_level, lp.wheel)));
        }
        vg_core::wordwheel::WordwheelProgress stored;
        stored.current = c.current;
        stored.finished = c.finished;
        // Put straight into the keeper's memory under the guest's key as text. Loading takes the
        // progress from this store, so nothing has to be written first.
        keeper.store().players["guest"] = stored;
        ww::LevelStore levels = open_levels();
        ww::Play p = ww::wordwheel_level_at(0);
        ww::load_person_progress(p, keeper, levels, PlayerKey::guest());
        EXPECT_EQ(p.level, c.opened);
        EXPECT_EQ(p.replay, c.replay);
        EXPECT_FALSE(p.rebuild);
        ASSERT_TRUE(p.kept);
        // The record is held even when its level was not opened. It counts levels from 1, hence
        // the index plus one.
        EXPECT_EQ(p.kept->level, c.kept_level + 1);
        const bool any_found =
            std::any_of(p.play.found.begin(), p.play.found.end(), [](uint8_t f) { return f; });
        EXPECT_EQ(any_found, c.resumed);
    }
}

TEST(WordwheelKeeping, the_level_in_progress_is_written_on_each_change_and_removed_when_done) {
    ww::ProgressKeeper keeper = open_keeper();
    ww::LevelStore levels = open_levels();
    ww::Play p = ww::wordwheel_level_at(0);
    ww::load_person_progress(p, keeper, levels, PlayerKey::guest());
    const auto file = data_file("wordwheel-level.json");

    // Untouched, and a shuffle alone on an untouched level: nothing kept.
    ww::autosave_level(p, levels);
    const std::vector<ww::WordwheelIntent> shuffle{{ww::IntentKind::Shuffle}};
    ww::apply_wordwheel_intents(p, shuffle, 1.0f);
    ww::autosave_level(p, levels);
    // A guest entry would show that a record was written; the file may also not exist at all.
    EXPECT_EQ(read_text(file).find("guest"), std::string::npos);

    guess(p, "curl", 1.0f);
    ww::autosave_level(p, levels);
    EXPECT_NE(read_text(file).find("\"curl\""), std::string::npos);
    // The text is kept to compare whole: the record must stay the same through a wrong guess and a
    // picked path, then change with the wheel order.
    const std::string after_word = read_text(file);
    // A wrong guess or a picked path is no change of the record.
    guess(p, "luc", 2.0f);
    p.path = {0, 1};
    ww::autosave_level(p, levels);
    EXPECT_EQ(read_text(file), after_word);
    // A shuffle changes the wheel order: written again.
    ww::apply_wordwheel_intents(p, shuffle, 3.0f);
    ww::autosave_level(p, levels);
    EXPECT_NE(read_text(file), after_word);
    EXPECT_NE(read_text(file).find(p.wheel), std::string::npos);

    // With curl already found, these two words complete level 1. The next autosave then removes
    // the record from memory and from the file instead of writing a finished level.
    guess(p, "hurl", 4.0f);
    guess(p, "lurch", 4.0f);
    ww::autosave_level(p, levels);
    EXPECT_FALSE(p.kept);
    EXPECT_EQ(read_text(file).find("guest"), std::string::npos);
}

TEST(WordwheelKeeping, a_replay_does_not_replace_the_current_levels_record) {
    ww::ProgressKeeper keeper = open_keeper();
    ww::LevelStore levels = open_levels();
    ww::Play p = ww::wordwheel_level_at(0);
    ww::load_person_progress(p, keeper, levels, PlayerKey::guest());
    // Set by hand: index 0 is finished and index 1 is current, so opening 1 is normal play and
    // opening 0 is a replay.
    p.progress.current = 1;
    p.progress.finished = {0};
    ww::open_wordwheel_level(p, 1);
    guess(p, "tempt", 1.0f);
    ww::autosave_level(p, levels);
    ASSERT_TRUE(p.kept);
    EXPECT_EQ(p.kept->level, 2u);

    ww::open_wordwheel_level(p, 0);
    ASSERT_TRUE(p.replay);
    guess(p, "curl", 2.0f);
    // The replay has a found word, which in normal play would be written. There is one kept record
    // for the person, so writing it would lose the half-done current level.
    ww::autosave_level(p, levels);
    EXPECT_EQ(p.kept->level, 2u);
    EXPECT_NE(read_text(data_file("wordwheel-level.json")).find("tempt"), std::string::npos);
    ww::open_wordwheel_level(p, 1);
    EXPECT_TRUE(p.play.found[0]);  // the half-done level is still there
}

TEST(WordwheelKeeping, a_newer_progress_file_is_never_written) {
    const auto file = data_file("wordwheel.json");
    const std::string newer = R"({"version":2,"players":{"guest":{"current":3}}})";
    write_text(file, newer);
    {
        // Declared before the keeper and so destroyed after it, which means the keeper's last
        // attempt on closing still happens while the log is captured.
        engine::LogCapture log;
        ww::ProgressKeeper keeper = open_keeper();
        // Two levels are saved one by one, so the refusal is logged twice. 240 is the number of
        // levels, with 239 as the last index.
        ww::save_wordwheel_progress(keeper, PlayerKey::guest(), std::vector<uint64_t>{0, 1}, 240);
        EXPECT_EQ(log.count_containing("wordwheel: progress not saved: "), 2u);
        EXPECT_EQ(log.count_containing("is from a newer version of the app (version 2)"), 2u);
        // In memory the levels still count.
        EXPECT_EQ(vg_core::store_entry(keeper.store(), PlayerKey::guest()).finished,
                  (std::set<uint64_t>{0, 1}));
        // Refused levels stay waiting, so the flush and the closing keeper try again. Neither may
        // touch the file, which is compared with its first text below.
        EXPECT_TRUE(keeper.has_unwritten());
        keeper.flush();
    }  // dropped: tried once more
    EXPECT_EQ(read_text(file), newer);
}

TEST(WordwheelKeeping, a_failed_write_goes_out_with_the_next_flush) {
    ww::ProgressKeeper keeper = open_keeper();
    const auto file = data_file("wordwheel.json");
    // A folder where the temporary file must go makes the write fail.
    std::filesystem::create_directories(vg_core::path_with_suffix(file, ".tmp"));
    ww::save_wordwheel_progress(keeper, PlayerKey::guest(), std::vector<uint64_t>{0}, 240);
    EXPECT_TRUE(keeper.has_unwritten());
    // Nothing reached the real file, so it reads as empty.
    EXPECT_EQ(read_text(file), "");
    std::filesystem::remove_all(vg_core::path_with_suffix(file, ".tmp"));
    // With the folder gone, the waiting level is written by the flush alone, without being saved
    // again.
    keeper.flush();
    EXPECT_FALSE(keeper.has_unwritten());
    EXPECT_NE(read_text(file).find("\"guest\""), std::string::npos);
}

TEST(WordwheelKeeping, another_copys_levels_are_merged_and_picked_up) {
    ww::ProgressKeeper keeper = open_keeper();
    ww::LevelStore levels = open_levels();
    ww::Play p = ww::wordwheel_level_at(0);
    ww::load_person_progress(p, keeper, levels, PlayerKey::of_person(7));
    // Meanwhile another copy of the program finished level 6 for person 7.
    write_text(data_file("wordwheel.json"),
               R"({"version":1,"players":{"7":{"current":1,"finished":[6]},)"
               R"("guest":{"current":3,"finished":[1,2]}}})");
    // These three words finish level 1, which puts index 0 among the unsaved levels. The keeper
    // loaded person 7 before the file was changed.
    guess(p, "curl", 1.0f);
    guess(p, "hurl", 1.0f);
    guess(p, "lurch", 1.0f);
    ww::save_unsaved_levels(p, keeper);
    // Saving joins this copy's index 0 with level 6 from the file, which is index 5. The result
    // also goes back into the progress in play, not just to the file.
    EXPECT_EQ(p.progress.finished, (std::set<uint64_t>{0, 5}));
    EXPECT_EQ(p.progress.current, 1u);
    const std::string text = read_text(data_file("wordwheel.json"));
    // The guest's entry came from the other copy as well. Writing out just what was loaded at the
    // start would have dropped it.
    EXPECT_NE(text.find("\"guest\""), std::string::npos);
    // The file counts from 1, so the set {0, 5} is stored as [1,6].
    EXPECT_NE(text.find("\"finished\":[1,6]"), std::string::npos) << text;
}
