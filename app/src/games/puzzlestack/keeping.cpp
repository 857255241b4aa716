/*
 * Moves a running game in and out of a player's store. restore_game records the player in Whose,
 * then carries on their kept game or deals a new one; keep_game and keep_on_exit rely on that
 * record to put the current state back, so restore_game has to run first. Without a store or a
 * player nothing is kept.
 */
#include "vorrel_games/games/puzzlestack/keeping.hpp"

#include "engine/app/log.hpp"
#include "vg_core/puzzlestack/record.hpp"

namespace vorrel_games::games::puzzlestack {

namespace rules = vg_core::puzzlestack;

// A finished game, or one with no pieces counted yet, becomes nullopt, so there is nothing to
// carry on.
std::optional<rules::Saved> kept_value(const Play& play) {
    if (play.game.over || play.game.pieces == 0) return std::nullopt;
    return rules::puzzlestack_saved_clone(play.game);
}

// Compares deals, not boards: score and position may differ while pieces and hold match. A missing
// value on either side, or on both, makes it false.
bool same_deal(const std::optional<rules::Saved>& written,
               const std::optional<rules::Saved>& pending) {
    return written && pending && written->pieces == pending->pieces &&
           written->hold == pending->hold;
}

void restore_game(Play& play, Controls& controls, Whose& whose, KeptPuzzleStack* store,
                  const vg_core::PlayerKey& player, uint32_t clock_part) {
    whose.player = player;
    controls = Controls{};
    if (store) {
        store->save_if_changed();
        if (std::optional<rules::Saved> kept = store->keep_get(player)) {
            // A kept value that cannot be restored falls through to a new game, just as a missing
            // one does.
            if (std::optional<rules::PuzzleStackGame> game = rules::restore_puzzlestack(*kept)) {
                play = Play{};
                play.game = std::move(*game);
                play.countdown = 0.0f;
                play.since_go = 10.0f;  // no "Go!" for a game carried on
                // With the countdown skipped, this is what keeps tick from advancing the game
                // before the player resumes.
                play.paused = true;
                engine::log::info(LOG_TARGET,
                                  "puzzlestack: carrying on {}'s game, paused: score {}, rows {}, "
                                  "level {}",
                                  player, play.game.score, play.game.lines, play.game.level);
                return;
            }
        }
    }
    play = new_play(clock_part);
    controls = Controls{};
    engine::log::info(LOG_TARGET, "puzzlestack: new game, seed {}", clock_part);
}

void keep_game(const Whose& whose, const Play& play, KeptPuzzleStack* store, bool backgrounded) {
    if (!store || !whose.player) return;
    store->keep_set(*whose.player, kept_value(play));
    if (backgrounded || play.paused) {
        store->save_if_changed();
    } else {
        store->save_if_changed_loosely(same_deal);
    }
}

void keep_on_exit(const Whose& whose, const Play& play, KeptPuzzleStack* store) {
    if (!store || !whose.player) return;
    store->keep_set(*whose.player, kept_value(play));
    store->save_if_changed();
}

}  // namespace vorrel_games::games::puzzlestack
