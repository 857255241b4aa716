/*
 * Drives a word wheel game through sequences of guesses and hints and checks the outcome and the
 * play state along the way. start_level builds the play, check_guess and unfound_words change it,
 * and wordwheel_saved_record and resume_level carry it to a Saved record and back. Revealed and
 * hinted cells are tracked apart, and a word counts as found once all its cells are shown, by
 * guesses or by hints. Calls within a test share one play, so their order is part of what is
 * expected.
 */
#include "vg_core/wordwheel/play.hpp"

#include <gtest/gtest.h>

using namespace vg_core::wordwheel;

namespace {

WordwheelLevel level_from(std::string_view line) {
    auto level = parse_level_line(line);
    EXPECT_TRUE(level.ok()) << level.error();
    return *level;
}

WordwheelLevel level_one() {
    // The grid, row by row, is .c...., hurl.., .r...., .lurch, so curl crosses hurl at (1, 1) and
    // lurch at (1, 3).
    return level_from("hurlc|lurch,1,3,A;curl,1,0,D;hurl,0,1,A|churl cur");
}

// "ace" runs down through the first letters of three across words.
WordwheelLevel stacked() {
    // All nine cells of this 3 by 3 grid hold letters, and column 0 reads a, c, e.
    return level_from("acetrodx|ace,0,0,D;art,0,0,A;cod,0,1,A;ear,0,2,A|");
}

template <typename T>
T as(const GuessOutcome& outcome) {
    EXPECT_TRUE(std::holds_alternative<T>(outcome)) << format_outcome(outcome);
    // A wrong kind gives an empty T after the failure is recorded, because std::get would throw
    // and end the test.
    return std::holds_alternative<T>(outcome) ? std::get<T>(outcome) : T{};
}

}  // namespace

TEST(WordwheelPlay, start_is_fresh) {
    const WordwheelPlay play = start_level(level_one());
    EXPECT_EQ(play.width, 6u);
    EXPECT_EQ(play.height, 4u);
    EXPECT_EQ(play.grid.size(), 24u);
    EXPECT_EQ(play.found, (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(std::count(play.revealed.begin(), play.revealed.end(), 1), 0);
    EXPECT_EQ(std::count(play.hinted.begin(), play.hinted.end(), 1), 0);
    EXPECT_TRUE(play.bonus_found.empty());
    EXPECT_FALSE(level_complete(play));
}

TEST(WordwheelPlayDeath, starting_a_level_that_fails_the_grid_check_stops) {
    EXPECT_DEATH((void)start_level(level_from("catdog|cat,0,0,A;dog,0,0,D|")), "a checked level");
}

TEST(WordwheelPlay, level_one_guesses) {
    WordwheelPlay play = start_level(level_one());
    as<outcome::TooShort>(check_guess(play, "cu"));
    as<outcome::Bonus>(check_guess(play, "cur"));
    // Guesses are matched without regard to case, and the bonus word is kept once, in lower case.
    as<outcome::BonusAgain>(check_guess(play, "CUR"));
    EXPECT_EQ(play.bonus_found, (std::vector<std::string>{"cur"}));
    const auto found = as<outcome::Found>(check_guess(play, "HURL"));
    EXPECT_EQ(found.words, (std::vector<size_t>{2}));
    EXPECT_EQ(found.cells, (std::vector<Cell>{{0, 1}, {1, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(as<outcome::AlreadyFound>(check_guess(play, "hurl")).word, 2u);
    as<outcome::NotAWord>(check_guess(play, "lurc"));
    as<outcome::NotAWord>(check_guess(play, "hurls"));
    // curl's u was filled by hurl: only its three other cells are new.
    const auto curl = as<outcome::Found>(check_guess(play, "curl"));
    EXPECT_EQ(curl.cells, (std::vector<Cell>{{1, 0}, {1, 2}, {1, 3}}));
    EXPECT_FALSE(level_complete(play));
    as<outcome::Found>(check_guess(play, "Lurch"));
    EXPECT_TRUE(level_complete(play));
    as<outcome::Bonus>(check_guess(play, "churl"));
}

TEST(WordwheelPlay, outcome_log_form) {
    WordwheelPlay play = start_level(level_one());
    EXPECT_EQ(format_outcome(check_guess(play, "hurl")),
              "Found { words: [2], cells: [(0, 1), (1, 1), (2, 1), (3, 1)] }");
    EXPECT_EQ(format_outcome(check_guess(play, "hurl")), "AlreadyFound(2)");
    EXPECT_EQ(format_outcome(check_guess(play, "hu")), "TooShort");
    EXPECT_EQ(format_outcome(check_guess(play, "xyz")), "NotAWord");
}

TEST(WordwheelPlay, a_guess_that_completes_a_crossing_word_finds_both) {
    WordwheelPlay play = start_level(stacked());
    as<outcome::Found>(check_guess(play, "art"));
    as<outcome::Found>(check_guess(play, "cod"));
    const auto found = as<outcome::Found>(check_guess(play, "ear"));
    // ear brings the e that ace was missing below a and c. The guessed word comes first and the
    // word it completed after it, so the order is 3, 0 and not by index.
    EXPECT_EQ(found.words, (std::vector<size_t>{3, 0}));
    EXPECT_EQ(found.cells, (std::vector<Cell>{{0, 2}, {1, 2}, {2, 2}}));
    EXPECT_TRUE(level_complete(play));
}

TEST(WordwheelPlay, hint_fills_the_shortest_unfound_word_first_letter_first) {
    // Each call to unfound_words places one letter and changes the play, so a call added or
    // dropped here moves every later expectation.
    WordwheelPlay play = start_level(level_one());
    // curl and hurl tie on length; curl has the lower index.
    auto hint = unfound_words(play);
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->cell, (Cell{1, 0}));
    EXPECT_TRUE(hint->words.empty());
    // Cell (1, 0) has index 1 + 6 * 0 = 1. A hinted letter is not marked revealed until a word
    // through it is found.
    EXPECT_TRUE(play.hinted[1]);
    EXPECT_FALSE(play.revealed[1]);

    as<outcome::Found>(check_guess(play, "hurl"));  // fills curl's u
    EXPECT_EQ(unfound_words(play)->cell, (Cell{1, 2}));
    // The last missing letter completes curl: its hinted-only cells are revealed too.
    hint = unfound_words(play);
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->cell, (Cell{1, 3}));
    EXPECT_EQ(hint->words, (std::vector<size_t>{1}));
    EXPECT_EQ(hint->cells, (std::vector<Cell>{{1, 0}, {1, 2}, {1, 3}}));
    EXPECT_TRUE(play.found[1]);
    // Now only lurch is left, its l already shown.
    EXPECT_EQ(unfound_words(play)->cell, (Cell{2, 3}));
    as<outcome::Found>(check_guess(play, "lurch"));
    // With every word found there is no cell left to hint, so the result is empty.
    EXPECT_FALSE(reveal_hint_letter(play));
}

TEST(WordwheelPlay, hints_alone_can_finish_a_level) {
    WordwheelPlay play = start_level(stacked());
    // The loop below ends when a call has no letter left to place.
    int hints = 0;
    while (unfound_words(play)) ++hints;
    EXPECT_TRUE(level_complete(play));
    EXPECT_EQ(hints, 9);  // one hint per letter cell
    EXPECT_EQ(play.revealed, (std::vector<uint8_t>(9, 1)));
}

TEST(WordwheelResume, saved_record_round_trips) {
    const WordwheelLevel level = level_one();
    WordwheelPlay play = start_level(level);
    as<outcome::Bonus>(check_guess(play, "churl"));
    as<outcome::Bonus>(check_guess(play, "cur"));
    as<outcome::Found>(check_guess(play, "lurch"));
    (void)unfound_words(play);  // (1, 0) of curl
    (void)unfound_words(play);  // (1, 1)
    // Index 0 becomes level number 1 in the record. Found words are stored as text and hints as
    // column and row pairs.
    const Saved saved = wordwheel_saved_record(play, 0, "chlru");
    EXPECT_EQ(saved, (Saved{1, "hurlc", {"lurch"}, {{1, 0}, {1, 1}}, {"churl", "cur"}, "chlru"}));

    auto resumed = resume_level(level, saved);
    ASSERT_TRUE(resumed);
    EXPECT_EQ(resumed->first, play);
    EXPECT_EQ(resumed->second, "chlru");
}

TEST(WordwheelResume, hints_in_the_record_can_complete_words) {
    const WordwheelLevel level = level_one();
    const Saved saved{1, "hurlc", {"hurl"}, {{1, 0}, {1, 2}, {1, 3}}, {}, "hurlc"};
    auto resumed = resume_level(level, saved);
    ASSERT_TRUE(resumed);
    // hurl gives the u at (1, 1) and the three hints give c, r and l, so curl counts as found
    // although the record does not name it.
    EXPECT_EQ(resumed->first.found, (std::vector<uint8_t>{0, 1, 1}));
}

TEST(WordwheelResume, refusals_and_the_wheel_fallback) {
    const WordwheelLevel level = level_one();
    const Saved good{1, "hurlc", {"curl"}, {{2, 3}}, {"cur"}, "lurch"};
    ASSERT_TRUE(resume_level(level, good));
    EXPECT_EQ(resume_level(level, good)->second, "lurch");

    auto with = [&](auto edit) {
        Saved s = good;
        edit(s);
        return resume_level(level, s);
    };
    // The letters must match in order too: lurch uses the same five as hurlc and is still refused.
    EXPECT_FALSE(with([](Saved& s) { s.letters = "lurch"; }));
    // Column 6 and row 4 are the first ones outside the 6 by 4 grid.
    EXPECT_FALSE(with([](Saved& s) { s.hinted.push_back({6, 0}); }));
    EXPECT_FALSE(with([](Saved& s) { s.hinted.push_back({0, 4}); }));
    EXPECT_FALSE(with([](Saved& s) { s.hinted.push_back({0, 0}); }));  // no letter there
    // A bonus word is not accepted as a found grid word, nor a grid word as a bonus.
    EXPECT_FALSE(with([](Saved& s) { s.found.push_back("cur"); }));
    EXPECT_FALSE(with([](Saved& s) { s.bonus.push_back("hurl"); }));
    EXPECT_FALSE(
        resume_level(level_from("abc|cab,0,0,A|"), Saved{1, "abc", {}, {}, {"cab"}, "abc"}));

    // A wheel that is not these letters falls back to the stored order.
    EXPECT_EQ(with([](Saved& s) { s.wheel = "lurcc"; })->second, "hurlc");
    EXPECT_EQ(with([](Saved& s) { s.wheel = ""; })->second, "hurlc");
    // Repeats in the record are kept once; the level number is not checked here.
    auto repeated = with([](Saved& s) {
        s.bonus = {"cur", "churl", "cur"};
        s.found = {"curl", "curl"};
        s.level = 99;
    });
    ASSERT_TRUE(repeated);
    EXPECT_EQ(repeated->first.bonus_found, (std::vector<std::string>{"cur", "churl"}));
    EXPECT_EQ(repeated->first.found, (std::vector<uint8_t>{0, 1, 0}));
}
