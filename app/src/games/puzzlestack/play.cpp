/*
 * Advances one falling-block game a frame at a time, turning queued intents and held controls into
 * calls on the rules library. tick applies the queue first, then runs the timers, and calls run
 * for repeat, spawning and gravity when the game is not over, paused or counting down. Lock
 * outcomes pass through clear_popup, which sets the popup and the row flash and leads to
 * record_game_over when the game has ended. State between frames lives in Play, Controls and Best.
 */
#include "vorrel_games/games/puzzlestack/play.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "engine/app/log.hpp"
#include "vg_base/clock.hpp"
#include "vg_core/puzzlestack/falling.hpp"
#include "vg_core/puzzlestack/pieces.hpp"
#include "vg_core/puzzlestack/rotation.hpp"

namespace vorrel_games::games::puzzlestack {

namespace rules = vg_core::puzzlestack;

Play new_play(uint32_t seed) {
    Play play;
    play.game = rules::new_puzzlestack_game(seed);
    return play;
}

// Keeps the low 32 bits of the nanosecond count, so the seed runs through its whole range about
// every 4.3 seconds (2^32 ns).
uint32_t clock_seed(uint64_t wall_ticks) {
    return static_cast<uint32_t>(vg::unix_nanos_from_ticks(wall_ticks) & 0xFFFFFFFFu);
}

std::string clear_title(const rules::LockOutcome& outcome) {
    // An emptied well outranks the row count. The default case would also take 0, which is why
    // clear_popup checks for cleared rows first.
    if (outcome.empty_well) return "Clean sweep!";
    switch (outcome.cleared) {
        case 1:
            return "Single";
        case 2:
            return "Double";
        case 3:
            return "Triple";
        default:
            return "Four rows!";
    }
}

std::string clear_detail(const rules::LockOutcome& outcome) {
    if (outcome.combo >= 1) {
        // A restored combo may be the largest 32-bit value.
        return fmt::format("Combo \u00D7{}  +{}", static_cast<int64_t>(outcome.combo) + 1,
                           outcome.points);
    }
    return fmt::format("+{}", outcome.points);
}

void record_game_over(Play& play, Best& best, const HandOver& hand_over) {
    // over_for doubles as the mark that the end was recorded. It stays set until Play is replaced,
    // so a second call for the same game hands over nothing.
    if (play.over_for) return;
    play.over_for = 0.0f;
    const rules::PuzzleStackGame& game = play.game;
    // Compared before best is raised; afterwards the test could not be true. An equal score is no
    // new best.
    play.new_best = game.score > best.score;
    best.score = std::max(best.score, game.score);
    engine::log::info(LOG_TARGET, "puzzlestack: game over, score {}, rows {}, best {}", game.score,
                      game.lines, best.score);
    if (game.score == 0) {
        play.notice = std::string(ZERO_SCORE_NOTICE);
        return;
    }
    play.notice =
        hand_over ? hand_over(FinishedScore{game.score, game.lines, game.level}) : std::string();
}

void clear_popup(Play& play, Best& best, rules::LockOutcome outcome, const HandOver& hand_over) {
    const rules::PuzzleStackGame& game = play.game;
    if (outcome.cleared > 0) {
        engine::log::info(LOG_TARGET,
                          "puzzlestack: cleared {} rows (+{} points), score {}, rows {}, level {}",
                          outcome.cleared, outcome.points, game.score, game.lines, game.level);
        play.popup = PopupText{clear_title(outcome), clear_detail(outcome), 0.0f};
        play.clearing = Clearing{std::move(outcome.rows), outcome.board_before, 0.0f};
    }
    if (outcome.level_up) {
        engine::log::info(LOG_TARGET, "puzzlestack: level up to {}", game.level);
        // Replaces a clear popup set just above, so a clear that also raises the level shows the
        // level alone.
        play.popup = PopupText{fmt::format("Level {}", game.level), "Faster!", 0.0f};
    }
    if (game.over) record_game_over(play, best, hand_over);
}

namespace {

bool moves_apply(const Play& play) {
    return play.countdown <= 0.0f && !play.paused && !play.clearing && !play.game.over &&
           play.game.active.has_value();
}

void start_repeat(Controls& controls, int32_t dir) {
    controls.repeat_dir = dir;
    controls.repeat_wait = 0.0f;
    controls.repeat_step = 0.0f;
}

void apply_intent(Play& play, Controls& controls, Best& best, uint8_t c, uint32_t clock_part,
                  const HandOver& hand_over) {
    // These three work while moves do not apply, such as when paused or over, so they come before
    // moves_apply is asked.
    switch (static_cast<Intent>(c)) {
        case Intent::Pause:
            if (play.game.over) return;
            play.paused = !play.paused;
            engine::log::info(LOG_TARGET, "puzzlestack: paused {}", play.paused);
            return;
        case Intent::KeepPlaying:
            play.paused = false;
            return;
        case Intent::PlayAgain: {
            if (!play.game.over) return;
            // Mixes in the old seed, which must be read before Play is replaced. For example,
            // 4294967290 + 10 gives 4.
            const uint32_t seed = clock_part + play.game.seed;  // wraps at 2^32
            play = new_play(seed);
            engine::log::info(LOG_TARGET, "puzzlestack: play again, seed {}", seed);
            return;
        }
        default:
            break;
    }
    if (c >= code(Intent::Pause) || !moves_apply(play)) return;
    rules::PuzzleStackGame& game = play.game;
    switch (static_cast<Intent>(c)) {
        case Intent::Left:
        case Intent::Right: {
            const int32_t dir = c == code(Intent::Left) ? -1 : 1;
            rules::shift_piece(game, dir);
            start_repeat(controls, dir);
            break;
        }
        // No step of its own: run passes the held flag to gravity_step.
        case Intent::Down:
            break;
        case Intent::TurnLeft:
            rules::rotate_piece(game, true);
            break;
        case Intent::TurnRight:
        case Intent::WellTap:
            rules::rotate_piece(game, false);
            break;
        case Intent::Drop:
            if (std::optional<rules::LockOutcome> locked = rules::hard_drop(game)) {
                clear_popup(play, best, std::move(*locked), hand_over);
            }
            break;
        case Intent::Hold:
            rules::hold_piece(game);
            break;
        default:
            break;
    }
}

// The repeat follows the held controls: it stops with neither, changes side when only
// the other one is held.
void follow_held(Controls& controls) {
    if (controls.repeat_dir == 0) return;
    const bool left = controls.held[code(Intent::Left)];
    const bool right = controls.held[code(Intent::Right)];
    if (!left && !right) {
        controls.repeat_dir = 0;
        return;
    }
    // With both held the current side stays. Press Right while holding Left, then let Right go,
    // and the direction returns to left with a fresh wait.
    const bool current_held = controls.repeat_dir < 0 ? left : right;
    if (!current_held) start_repeat(controls, controls.repeat_dir < 0 ? 1 : -1);
}

void auto_repeat(Play& play, Controls& controls, float dt) {
    if (!play.game.active || play.game.over || controls.repeat_dir == 0) return;
    controls.repeat_wait += dt;
    if (controls.repeat_wait < REPEAT_DELAY_SECS) return;
    // The excess over the wait is not carried in; steps build up from dt alone. A total of 2.5
    // steps gives two shifts and keeps half a step, while a blocked shift ends the loop early.
    controls.repeat_step += dt;
    while (controls.repeat_step >= REPEAT_STEP_SECS) {
        controls.repeat_step -= REPEAT_STEP_SECS;
        if (!rules::shift_piece(play.game, controls.repeat_dir)) break;
    }
}

void run(Play& play, Controls& controls, Best& best, float dt, const HandOver& hand_over) {
    play.since_go += dt;
    if (play.clearing) {
        play.clearing->t += dt;
        if (play.clearing->t >= CLEAR_FLASH_SECS) play.clearing.reset();
        return;
    }
    rules::PuzzleStackGame& game = play.game;
    if (!game.active && !game.over) rules::spawn_piece(game, std::nullopt);
    auto_repeat(play, controls, dt);
    if (std::optional<rules::LockOutcome> locked = rules::gravity_step(
            game, static_cast<double>(dt) * 1000.0, controls.held[code(Intent::Down)])) {
        clear_popup(play, best, std::move(*locked), hand_over);
    }
    // Catches a game that ended without a lock outcome; one recorded by clear_popup already has
    // over_for set.
    if (game.over && !play.over_for) record_game_over(play, best, hand_over);
}

}  // namespace

void tick(Play& play, Controls& controls, Best& best, float frame_secs, uint32_t clock_part,
          const HandOver& hand_over) {
    // A long stall counts as MAX_FRAME_SECS at most, so gravity and timers do not jump by the
    // whole gap.
    const float dt = std::min(frame_secs, MAX_FRAME_SECS);
    for (float& f : controls.flash) f = std::max(f - dt, 0.0f);

    // Taking the queue leaves it empty, so each intent is applied once, in order, against the
    // state the one before it left.
    std::vector<uint8_t> intents = std::exchange(controls.intents, {});
    for (uint8_t c : intents) apply_intent(play, controls, best, c, clock_part, hand_over);

    // Has to follow the intents: a press already released by now still shifts once, and the repeat
    // it started is stopped here.
    follow_held(controls);

    if (play.popup) {
        play.popup->age += dt;
        if (play.popup->age > POPUP_SECS) play.popup.reset();
    }

    // The order of the branches matters: once over_for is set only that timer runs here, even if
    // paused is set too. The popup and flash timers above go on in every case.
    if (play.over_for) {
        *play.over_for += dt;
    } else if (play.paused) {
        // nothing advances
    } else if (play.countdown > 0.0f) {
        play.countdown -= dt;
        if (play.countdown <= 0.0f) {
            if (!play.game.active) rules::spawn_piece(play.game, std::nullopt);
            engine::log::info(LOG_TARGET, "puzzlestack: go");
        }
    } else {
        run(play, controls, best, dt, hand_over);
    }
}

}  // namespace vorrel_games::games::puzzlestack
