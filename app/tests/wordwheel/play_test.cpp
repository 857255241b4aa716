// The level in play: guesses and their outcomes, hints, completion and the intents.
#include <gtest/gtest.h>

#include "vg_core/wordwheel/levels.hpp"
#include "vg_core/wordwheel/wheel.hpp"
#include "vorrel_games/games/wordwheel/actions.hpp"
#include "vorrel_games/games/wordwheel/view_rules.hpp"

namespace ww = vorrel_games::games::wordwheel;
using ww::IntentKind;
using ww::WordwheelIntent;

namespace {

// Level 1: wheel "hurlc", grid words lurch (1,3 across), curl (1,0 down), hurl (0,1
// across), bonus words churl and cur.
void spell(ww::Play& p, std::string_view word) {
    p.path.clear();
    for (char c : word) ASSERT_TRUE(vg_core::wordwheel::pick_typed_letter(p.path, p.wheel, c));
}

void guess(ww::Play& p, std::string_view word, float now) {
    spell(p, word);
    ww::submit_wordwheel_guess(p, now);
}

void apply(ww::Play& p, std::initializer_list<WordwheelIntent> intents, float now) {
    const std::vector<WordwheelIntent> list(intents);
    ww::apply_wordwheel_intents(p, list, now);
}

}  // namespace

TEST(WordwheelGuess, each_outcome_has_its_sentence_colour_and_effect) {
    ww::Play p = ww::wordwheel_level_at(0);
    struct Case {
        const char* word;
        std::string text;
        engine::Color colour;
        size_t new_pops;
        float pop_step;
        bool shake, flash;
        uint64_t bonus;
    };
    const Case cases[] = {
        {"cu", "Words need 3 letters", ww::palette::MUTED, 0, 0, false, false, 0},
        {"luc", "LUC isn't one of ours", ww::palette::WRONG_RED, 0, 0, true, false, 0},
        {"curl", "CURL", ww::palette::FOUND_GREEN, 4, 0.06f, false, false, 0},
        {"curl", "CURL is already in", ww::palette::MUTED, 4, 0.03f, false, false, 0},
        {"cur", "CUR: bonus word!", ww::palette::GOLD, 0, 0, false, true, 1},
        {"cur", "CUR: bonus word, already found", ww::palette::MUTED, 0, 0, false, false, 1},
    };
    float now = 10.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        p.pops.clear();
        p.shake.reset();
        p.bonus_flash.reset();
        guess(p, c.word, now);
        EXPECT_TRUE(p.path.empty());
        ASSERT_TRUE(p.feedback);
        EXPECT_EQ(p.feedback->text, c.text);
        EXPECT_EQ(p.feedback->color, c.colour);
        EXPECT_EQ(p.feedback->shown_at, now);
        ASSERT_EQ(p.pops.size(), c.new_pops);
        for (size_t i = 0; i < p.pops.size(); ++i) {
            EXPECT_FLOAT_EQ(p.pops[i].start, now + c.pop_step * static_cast<float>(i));
        }
        EXPECT_EQ(p.shake.has_value(), c.shake);
        EXPECT_EQ(p.bonus_flash.has_value(), c.flash);
        EXPECT_EQ(p.bonus_count, c.bonus);
        now += 1.0f;
    }
    // One letter is dropped without a word.
    p.feedback.reset();
    guess(p, "c", now);
    EXPECT_FALSE(p.feedback);
}

TEST(WordwheelGuess, the_last_word_finishes_the_level_once_its_last_pop_begins) {
    ww::Play p = ww::wordwheel_level_at(0);
    p.player = vg_core::PlayerKey::guest();
    guess(p, "curl", 1.0f);
    guess(p, "hurl", 2.0f);
    EXPECT_FALSE(p.done_at);
    guess(p, "lurch", 3.0f);
    ASSERT_TRUE(p.done_at);
    // lurch shares its u with curl: four new cells, the last popping at 3.18.
    EXPECT_FLOAT_EQ(*p.done_at, 3.0f + 3 * 0.06f);
    EXPECT_EQ(p.progress.current, 1u);
    EXPECT_EQ(p.progress.finished, (std::set<uint64_t>{0}));
    EXPECT_EQ(p.unsaved, (std::vector<uint64_t>{0}));
    // Done once: a repeated word changes nothing of it.
    guess(p, "curl", 5.0f);
    EXPECT_FLOAT_EQ(*p.done_at, 3.18f);
    EXPECT_EQ(p.unsaved.size(), 1u);
}

TEST(WordwheelHint, reveals_the_shortest_word_first_and_can_finish_the_level) {
    ww::Play p = ww::wordwheel_level_at(0);
    guess(p, "curl", 1.0f);
    spell(p, "hu");
    apply(p, {{IntentKind::Hint}}, 2.0f);
    EXPECT_TRUE(p.path.empty());
    ASSERT_EQ(p.pops.size(), 4u + 1u);
    EXPECT_EQ(p.pops.back(), (ww::CellPop{0, 1, 2.0f}));
    ASSERT_TRUE(p.feedback);
    EXPECT_EQ(p.feedback->text, "Here's a letter");
    EXPECT_EQ(p.feedback->color, ww::palette::GOLD);

    guess(p, "hurl", 3.0f);
    // Hints fill lurch one letter after another; the last one completes it.
    float now = 4.0f;
    for (int i = 0; i < 10 && !p.done_at; ++i, now += 1.0f) {
        p.pops.clear();
        apply(p, {{IntentKind::Hint}}, now);
    }
    ASSERT_TRUE(p.done_at);
    const float last = now - 1.0f;
    // The completing letter pops first; the word's other new cells follow from 0.15 s.
    ASSERT_GE(p.pops.size(), 2u);
    EXPECT_EQ(p.pops[0].start, last);
    EXPECT_FLOAT_EQ(p.pops[1].start, last + 0.15f);
    EXPECT_FLOAT_EQ(*p.done_at, p.pops.back().start);
    EXPECT_EQ(p.unsaved, (std::vector<uint64_t>{0}));
    // Nothing left to hint, and a finished level refuses hints anyway.
    const auto before = p.play;
    apply(p, {{IntentKind::Hint}}, now + 1.0f);
    EXPECT_EQ(p.play, before);
}

TEST(WordwheelIntents, requests_apply_only_where_they_make_sense) {
    ww::Play p = ww::wordwheel_level_at(0);
    p.progress.current = 0;
    p.progress.finished = {3};

    // On the map, Shuffle and Hint change nothing, the path included.
    apply(p, {{IntentKind::LevelMap}}, 1.0f);
    EXPECT_TRUE(p.on_map);
    EXPECT_TRUE(p.rebuild);
    p.path = {1, 2};
    const std::string wheel = p.wheel;
    apply(p, {{IntentKind::Shuffle}, {IntentKind::Hint}, {IntentKind::LevelMap}}, 1.0f);
    EXPECT_EQ(p.wheel, wheel);
    EXPECT_EQ(p.path, (vg_core::wordwheel::WheelPath{1, 2}));
    EXPECT_TRUE(p.pops.empty());

    // A level that is not open yet is dropped; the map stays.
    apply(p, {WordwheelIntent::open_level(7)}, 1.0f);
    EXPECT_TRUE(p.on_map);
    EXPECT_EQ(p.level, 0u);

    // The level in play, unfinished: back to it as it was.
    p.rebuild = false;
    apply(p, {WordwheelIntent::open_level(0)}, 1.0f);
    EXPECT_FALSE(p.on_map);
    EXPECT_TRUE(p.rebuild);
    EXPECT_EQ(p.path, (vg_core::wordwheel::WheelPath{1, 2}));

    // Map and back in one frame: the level view again, no path, no drag.
    p.drag = ww::Drag{ww::DragPointer::mouse(), {1, 1}};
    apply(p, {{IntentKind::LevelMap}, {IntentKind::BackToLevel}}, 1.0f);
    EXPECT_FALSE(p.on_map);
    EXPECT_TRUE(p.path.empty());
    EXPECT_FALSE(p.drag);

    // A finished level opens as a replay.
    apply(p, {{IntentKind::LevelMap}, WordwheelIntent::open_level(3)}, 1.0f);
    EXPECT_EQ(p.level, 3u);
    EXPECT_TRUE(p.replay);
    EXPECT_FALSE(p.on_map);

    // Shuffles advance the generator, so two in a row differ.
    const std::string first = p.wheel;
    apply(p, {{IntentKind::Shuffle}}, 1.0f);
    const std::string second = p.wheel;
    apply(p, {{IntentKind::Shuffle}}, 1.0f);
    EXPECT_NE(second, first);
    EXPECT_NE(p.wheel, second);
}

TEST(WordwheelIntents, next_level_waits_for_the_panel) {
    ww::Play p = ww::wordwheel_level_at(0);
    guess(p, "curl", 1.0f);
    guess(p, "hurl", 1.0f);
    guess(p, "lurch", 1.0f);
    const float done = *p.done_at;
    apply(p, {{IntentKind::NextLevel}}, done + 0.5f);
    EXPECT_EQ(p.level, 0u);
    // Shuffle and hint are refused on a finished level.
    const std::string wheel = p.wheel;
    apply(p, {{IntentKind::Shuffle}}, done + 0.6f);
    EXPECT_EQ(p.wheel, wheel);
    apply(p, {{IntentKind::NextLevel}}, done + 0.9f);
    EXPECT_EQ(p.level, 1u);
    EXPECT_FALSE(p.done_at);
    EXPECT_FALSE(p.replay);
    EXPECT_EQ(p.shuffle_seed.state, 0x770000u);  // kept from the run, not the level's
}

TEST(WordwheelProgressStep, finishing_moves_to_the_next_unfinished_level) {
    struct Case {
        const char* what;
        uint64_t level, current;
        std::set<uint64_t> finished;
        uint64_t next;
    };
    const Case cases[] = {
        {"skips finished levels", 4, 4, {5, 6, 7, 8, 9}, 10},
        {"wraps past the end", 239, 239, {}, 0},
        {"a replay keeps the current level", 2, 7, {2}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ww::Play p = ww::wordwheel_level_at(c.level);
        p.progress.current = c.current;
        p.progress.finished = c.finished;
        p.replay = c.level != c.current;
        std::fill(p.play.found.begin(), p.play.found.end(), uint8_t{1});
        ww::wordwheel_level_done(p, 1.0f);
        EXPECT_EQ(p.progress.current, c.next);
        EXPECT_TRUE(p.progress.finished.contains(c.level));
    }
}

TEST(WordwheelOpen, a_kept_record_resumes_only_its_own_unfinished_level) {
    ww::Play base = ww::wordwheel_level_at(0);
    base.progress.current = 0;
    base.bonus_count = 5;
    ww::Play played = base;
    guess(played, "curl", 1.0f);
    guess(played, "cur", 1.0f);
    guess(played, "churl", 1.0f);
    apply(played, {{IntentKind::Shuffle}}, 1.0f);
    const vg_core::wordwheel::Saved record =
        vg_core::wordwheel::wordwheel_saved_record(played.play, 0, played.wheel);

    struct Case {
        const char* what;
        vg_core::wordwheel::Saved kept;
        bool resumed;
    };
    vg_core::wordwheel::Saved other_level = record;
    other_level.level = 2;
    vg_core::wordwheel::Saved wrong_letters = record;
    wrong_letters.letters = "abcde";
    vg_core::wordwheel::Saved complete = record;
    complete.found = {"lurch", "curl", "hurl"};
    const Case cases[] = {
        {"its own level", record, true},
        {"another level", other_level, false},
        {"letters that do not fit", wrong_letters, false},
        {"every word found", complete, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ww::Play p = base;
        p.kept = c.kept;
        ww::open_wordwheel_level(p, 0);
        EXPECT_EQ(p.kept, c.kept);  // opening never changes the kept record
        EXPECT_TRUE(p.rebuild);
        if (c.resumed) {
            EXPECT_EQ(p.play, played.play);
            EXPECT_EQ(p.wheel, played.wheel);
        } else {
            EXPECT_EQ(p.play, base.play);
            EXPECT_EQ(p.wheel, "hurlc");
        }
        // The larger of the two counts, not their sum.
        EXPECT_EQ(p.bonus_count, 5u);
    }
    ww::Play few = base;
    few.bonus_count = 1;
    few.kept = record;
    ww::open_wordwheel_level(few, 0);
    EXPECT_EQ(few.bonus_count, 2u);
    // An index beyond the list opens the last level.
    ww::open_wordwheel_level(few, 500);
    EXPECT_EQ(few.level, 239u);
    EXPECT_EQ(ww::wordwheel_level_at(500).shuffle_seed.state, 0x770000u + 239u);
}
