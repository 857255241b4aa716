// The Puzzle Stack tick on fixture wells: time, intents, auto-repeat, clears and the
// game over.
#include <gtest/gtest.h>

#include <limits>

#include "engine/app/log.hpp"
#include "fixtures.hpp"
#include "vg_base/clock.hpp"
#include "vg_core/puzzlestack/pieces.hpp"

using namespace vorrel_games::games::puzzlestack;
using namespace puzzlestack_fixtures;

namespace {

// Steps the tick frame by frame on prepared wells and checks the state it leaves in Play, Controls
// and Best. push queues an intent and sets its held flag, because a single move comes from the
// intent while auto-repeat follows the flag; leaving held at false also clears a flag set earlier.
// Ticker keeps the state between frames, so a later frame carries on from the one before. A frame
// of zero seconds lets an intent act without time passing, which keeps the timers exact.
void push(Controls& c, Intent i, bool held = false) {
    c.intents.push_back(static_cast<uint8_t>(i));
    c.held[code(i)] = held;
}

// Holds what one tick needs, with a fixed clock part so that seeds are repeatable. handed supplies
// the callback that takes a finished score and records it for the test. x() reads the falling
// piece and needs one to be active.
struct Ticker {
    Play play;
    Controls controls;
    Best best;
    Handed handed;
    void frame(float secs = 1.0f / 60.0f, uint32_t clock_part = 1000) {
        tick(play, controls, best, secs, clock_part, handed.hand_over());
    }
    int32_t x() const { return play.game.active->x; }
};

TEST(PuzzleStackTick, a_long_frame_advances_everything_by_a_tenth_of_a_second) {
    Ticker t;
    t.play = new_play(3);
    t.controls.flash[0] = 0.12f;
    // Half a second counts as 0.1 s: the countdown goes from 3.0 to 2.9 and the key flash from
    // 0.12 to 0.02.
    t.frame(0.5f);
    EXPECT_FLOAT_EQ(t.play.countdown, 2.9f);
    EXPECT_FLOAT_EQ(t.controls.flash[0], 0.02f);

    Ticker r;
    r.play = running({4, 5, 0, T});
    r.play.popup = PopupText{"Single", "+100", 0.0f};
    r.play.clearing = Clearing{{21}, {}, 0.0f};
    // Taken in full, half a second would end the 0.35 s row flash at once. With the limit the
    // flash has run for 0.1 s and is still there to check.
    r.frame(0.5f);
    EXPECT_FLOAT_EQ(r.play.popup->age, 0.1f);
    EXPECT_FLOAT_EQ(r.play.clearing->t, 0.1f);
    EXPECT_FLOAT_EQ(r.play.since_go, 5.1f);

    Ticker g;
    g.play = running({4, 5, 0, T});
    push(g.controls, Intent::Right, true);
    g.frame(0.5f);
    g.frame(0.5f);
    // Two limited frames give 0.2 s. The frame in which the push arrives already counts towards
    // the wait.
    EXPECT_FLOAT_EQ(g.controls.repeat_wait, 0.2f);
    EXPECT_NEAR(g.play.game.fall_ms, 200.0, 1e-3);  // level 1 needs far more for a row
    EXPECT_EQ(g.play.game.active->y, 5);
}

TEST(PuzzleStackTick, moves_are_ignored_in_the_countdown_the_flash_a_pause_and_after_the_end) {
    struct Case {
        const char* name;
        void (*set)(Play&);
    };
    const Case cases[] = {
        {"countdown", [](Play& p) { p.countdown = 2.0f; }},
        {"flash",
         [](Play& p) {
             p.clearing = Clearing{{21}, {}, 0.0f};
         }},
        {"paused", [](Play& p) { p.paused = true; }},
        {"over",
         [](Play& p) {
             p.game.over = true;
             p.over_for = 1.0f;
         }},
    };
    for (const Case& c : cases) {
        Ticker t;
        t.play = running({4, 5, 0, T});
        c.set(t.play);
        const auto before = t.play.game;
        for (Intent i :
             {Intent::Left, Intent::TurnLeft, Intent::WellTap, Intent::Drop, Intent::Hold}) {
            // Only Left is held, so that a repeat would start if the push were accepted.
            push(t.controls, i, i == Intent::Left);
        }
        t.frame();
        EXPECT_EQ(t.play.game.active, before.active) << c.name;
        EXPECT_EQ(t.play.game.hold, before.hold) << c.name;
        EXPECT_EQ(t.play.game.score, before.score) << c.name;
        EXPECT_EQ(t.controls.repeat_dir, 0) << c.name;
        // Ignored intents are still used up. Otherwise a drop pressed during the countdown would
        // act once play began.
        EXPECT_TRUE(t.controls.intents.empty()) << c.name;
    }
}

TEST(PuzzleStackTick, a_push_against_the_wall_still_repeats_and_spends_each_failed_step) {
    Ticker t;
    t.play = running({0, 5, 0, T});  // T at rotation 0 covers columns 0 to 2
    push(t.controls, Intent::Left, true);
    // The move fails at the wall, but the direction is still taken, so the repeat is already
    // running if the way opens.
    t.frame(0.0f);
    EXPECT_EQ(t.x(), 0);
    EXPECT_EQ(t.controls.repeat_dir, -1);
    t.frame(0.1f);
    t.frame(0.07f);  // 0.17 s held: the repeat has started with 0.07 s gathered
    EXPECT_EQ(t.x(), 0);
    // The 0.07 s gathered pays for one step of 0.045 s even though the piece could not move,
    // leaving 0.025 s.
    EXPECT_NEAR(t.controls.repeat_step, 0.07f - 0.045f, 1e-6);
    t.frame(0.1f);  // 0.125 s gathered: the first failed step ends the loop
    // 0.025 s left over plus 0.1 s makes 0.125 s, enough for two steps. The first one fails and
    // ends the loop, so one step is spent and 0.08 s stays.
    EXPECT_NEAR(t.controls.repeat_step, 0.125f - 0.045f, 1e-6);

    // Away from the wall the same timing moves one column per 0.045 s.
    Ticker m;
    m.play = running({5, 5, 0, T});
    push(m.controls, Intent::Left, true);
    m.frame(0.0f);
    EXPECT_EQ(m.x(), 4);
    m.frame(0.1f);
    m.frame(0.07f);
    EXPECT_EQ(m.x(), 3);
    m.frame(0.1f);
    // The same 0.125 s pays for two steps when both succeed, from column 3 to column 1.
    EXPECT_EQ(m.x(), 1);
}

TEST(PuzzleStackTick, the_repeat_follows_the_held_side_from_left_to_right_and_back) {
    Ticker t;
    t.play = running({4, 5, 0, T});
    push(t.controls, Intent::Left, true);
    t.frame(0.0f);
    t.frame(0.1f);
    push(t.controls, Intent::Right, true);
    // Left is still held here, so the newer push decides the direction.
    t.frame(0.0f);
    EXPECT_EQ(t.controls.repeat_dir, 1);
    t.frame(0.05f);
    t.controls.held[code(Intent::Right)] = false;
    // No intent is pushed on a release; the held flags alone turn the repeat back to Left. Its
    // wait starts again from zero, so the 0.1 s Left was held before does not count.
    t.frame(0.0f);
    EXPECT_EQ(t.controls.repeat_dir, -1);
    EXPECT_FLOAT_EQ(t.controls.repeat_wait, 0.0f);
    EXPECT_FLOAT_EQ(t.controls.repeat_step, 0.0f);
    t.controls.held[code(Intent::Left)] = false;
    t.frame(0.0f);
    EXPECT_EQ(t.controls.repeat_dir, 0);
}

TEST(PuzzleStackTick, a_drop_then_left_in_one_frame_moves_the_next_piece_only_without_a_clear) {
    Ticker clear;
    clear.play = line_over_gap();
    push(clear.controls, Intent::Drop);
    push(clear.controls, Intent::Left);
    clear.frame();
    ASSERT_TRUE(clear.play.clearing);
    // The next piece is already in the well, but the flash started by the drop makes the tick
    // ignore the Left queued behind it.
    EXPECT_EQ(clear.play.game.active->x, vg_core::puzzlestack::SPAWN_X);
    EXPECT_EQ(clear.controls.repeat_dir, 0);

    Ticker plain;
    plain.play = running({4, 0, 0, T});
    push(plain.controls, Intent::Drop);
    push(plain.controls, Intent::Left);
    plain.frame();
    EXPECT_FALSE(plain.play.clearing);
    EXPECT_EQ(plain.play.game.active->x, vg_core::puzzlestack::SPAWN_X - 1);
}

TEST(PuzzleStackTick, a_clear_shows_its_words) {
    struct Case {
        const char* name;
        Play play;
        std::string title;
        std::string detail_start;
    };
    Play single = line_over_gap();
    // Index 209 is row 20, column 9 in a well ten columns wide. Without this block the clear would
    // empty the well and the title would be "Clean sweep!", as in the sweep case.
    single.game.board[209] = 1;  // a block left over after the clear
    Play combo = single;
    combo.game.combo = 0;
    Play four = running({-2, 16, 1, LINE});  // upright in column 0
    fill_rows(four.game, 18, 0, 1);
    // Six lines and the four cleared make ten, which reaches level 2. The words for the new level
    // then replace those for the clear.
    four.game.lines = 6;
    Play sweep = line_over_gap();
    Play big_combo = single;
    // The popup shows two more than the combo before the drop: 0 gives 2, and 2147483646 gives
    // 2147483648. That is one past the largest int32_t, so the shown number must be worked out in
    // a wider type.
    big_combo.game.combo = std::numeric_limits<int32_t>::max() - 1;
    const Case cases[] = {
        {"single", single, "Single", "+"},
        {"combo", combo, "Single", "Combo \u00D72  +"},
        {"four rows to level 2", four, "Level 2", "Faster!"},
        {"clean sweep", sweep, "Clean sweep!", "+"},
        {"largest combo", big_combo, "Single", "Combo \u00D72147483648  +"},
    };
    for (const Case& c : cases) {
        Ticker t;
        t.play = c.play;
        push(t.controls, Intent::Drop);
        t.frame();
        ASSERT_TRUE(t.play.popup) << c.name;
        EXPECT_EQ(t.play.popup->title, c.title) << c.name;
        // rfind with position 0 looks only at the start of the text, so this is a prefix test that
        // leaves the points after it open.
        EXPECT_EQ(t.play.popup->detail.rfind(c.detail_start, 0), 0u)
            << c.name << ": " << t.play.popup->detail;
        ASSERT_TRUE(t.play.clearing) << c.name;
    }
}

TEST(PuzzleStackTick, the_popup_lasts_one_point_four_seconds_and_the_flash_point_three_five) {
    Ticker t;
    t.play = running({4, 5, 0, T});
    t.play.popup = PopupText{"Single", "+100", 1.3f};
    t.play.clearing = Clearing{{21}, {}, 0.25f};
    t.frame(0.1f);
    EXPECT_TRUE(t.play.popup);
    EXPECT_FALSE(t.play.clearing);  // 0.25 + 0.1 reaches 0.35
    // Sets the age directly, because adding 0.1f to 1.3f need not give exactly 1.4f. The popup
    // outlasts its limit when equal to it, while the flash ends on reaching its own.
    t.play.popup->age = 1.4f;
    t.frame(0.0f);
    EXPECT_TRUE(t.play.popup);  // exactly 1.4 s
    t.frame(0.001f);
    EXPECT_FALSE(t.play.popup);
}

TEST(PuzzleStackTick, a_game_over_is_recorded_once_with_its_best_and_notice) {
    // From a hold, at score 0: not handed over.
    Ticker zero;
    zero.play = topping_out();
    zero.best.score = 50;
    push(zero.controls, Intent::Hold);
    zero.frame();
    ASSERT_TRUE(zero.play.over_for);
    EXPECT_EQ(zero.play.notice, ZERO_SCORE_NOTICE);
    EXPECT_FALSE(zero.play.new_best);
    EXPECT_EQ(zero.best.score, 50u);
    EXPECT_TRUE(zero.handed.scores.empty());

    // A score equal to the best is no new best, and is handed over once.
    Ticker equal;
    equal.play = topping_out();
    equal.play.game.score = 50;
    equal.play.game.lines = 3;
    equal.best.score = 50;
    push(equal.controls, Intent::Hold);
    equal.frame();
    // The game is still over in this second frame, which must not hand the score over again.
    equal.frame();
    EXPECT_FALSE(equal.play.new_best);
    EXPECT_EQ(equal.play.notice, "handed");
    ASSERT_EQ(equal.handed.scores.size(), 1u);
    EXPECT_EQ(equal.handed.scores[0].score, 50u);
    EXPECT_EQ(equal.handed.scores[0].lines, 3u);

    // Above the best: a new best. Then Pause does nothing and Play again starts over.
    Ticker higher;
    higher.play = topping_out();
    higher.play.game.score = 51;
    higher.best.score = 50;
    push(higher.controls, Intent::Hold);
    higher.frame();
    EXPECT_TRUE(higher.play.new_best);
    EXPECT_EQ(higher.best.score, 51u);
    engine::LogCapture log;
    push(higher.controls, Intent::Pause);
    higher.frame();
    EXPECT_FALSE(higher.play.paused);
    EXPECT_EQ(log.count_containing("paused"), 0u);
    const uint32_t old_seed = higher.play.game.seed;
    push(higher.controls, Intent::PlayAgain);
    // The new seed is the old one plus the clock part, modulo 2^32, so adding 0xFFFFFFFF takes one
    // away. The zero-length frame leaves the new countdown at exactly 3.
    higher.frame(0.0f, 0xFFFFFFFFu);
    EXPECT_EQ(higher.play.game.seed, old_seed - 1);  // wraps at 2^32
    EXPECT_FLOAT_EQ(higher.play.countdown, 3.0f);
    EXPECT_FALSE(higher.play.over_for);
    EXPECT_EQ(log.count_containing("puzzlestack: play again, seed"), 1u);
}

TEST(PuzzleStackTick, pause_keep_playing_and_play_again_fit_only_their_states) {
    Ticker t;
    t.play = running({4, 5, 0, T});
    push(t.controls, Intent::KeepPlaying);
    push(t.controls, Intent::PlayAgain);
    t.frame();
    EXPECT_FALSE(t.play.paused);
    EXPECT_EQ(t.play.game.pieces, 1u);
    push(t.controls, Intent::Pause);
    t.frame(0.1f);
    EXPECT_TRUE(t.play.paused);
    const double fall = t.play.game.fall_ms;
    t.frame(0.1f);
    EXPECT_EQ(t.play.game.fall_ms, fall);
    push(t.controls, Intent::KeepPlaying);
    t.frame(0.1f);
    EXPECT_FALSE(t.play.paused);
    // The frame that ends the pause also lets the piece fall, so its 0.1 s already shows.
    EXPECT_GT(t.play.game.fall_ms, fall);
}

TEST(PuzzleStackTick, the_countdown_deals_the_first_bag_piece_and_logs_go) {
    engine::LogCapture log;
    Ticker t;
    t.play = new_play(99);
    // Thirty frames make 3 s on paper. The extra one covers what rounding may leave of the
    // countdown.
    for (int i = 0; i < 31; ++i) t.frame(0.1f);
    ASSERT_TRUE(t.play.game.active);
    EXPECT_EQ(t.play.game.active->kind, vg_core::puzzlestack::bag_piece(99, 0));
    EXPECT_EQ(log.count_containing("puzzlestack: go"), 1u);
}

TEST(PuzzleStackTick, the_seed_takes_the_low_bits_of_the_clock_and_one_before_1970) {
    EXPECT_EQ(clock_seed(vg::UNIX_EPOCH_TICKS - 5), 1u);
    // 0x123456789 ticks are 4886718345, or 488671834500 ns. The low 32 bits of that are
    // 3340530052, which is 0xC71C7184.
    EXPECT_EQ(clock_seed(vg::UNIX_EPOCH_TICKS + 0x1'2345'6789ull), 0xC71C'7184u);  // 100 ns ticks
}

}  // namespace
