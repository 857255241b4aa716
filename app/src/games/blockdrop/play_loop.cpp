// Carrying out what the player asked for: the queued intents, the placement of a
// shape with everything it shows, the second chance, restarts and the game over.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/app/log.hpp"
#include "systems.hpp"
#include "vg_core/blockdrop/rules.hpp"
#include "vorrel_games/family/hand_over.hpp"
#include "vorrel_games/shell/builders.hpp"

namespace vorrel_games::games::blockdrop {

namespace bd = vg_core::blockdrop;

// An injected clock takes precedence. The system clock is used when there is no Clocks resource or
// its wall_ticks is unset.
uint64_t wall_nanos(const Clocks* clocks) {
    const uint64_t ticks =
        clocks && clocks->wall_ticks ? clocks->wall_ticks() : vg::system_precise_wall_ticks();
    return vg::unix_nanos_from_ticks(ticks);
}

// Turns an optional resource into a plain pointer, null when absent. The pointer is borrowed, so
// it is for use within the current system run.
const family::FamilyHandle* handle_of(const Handle& handle) {
    return handle ? &handle.get() : nullptr;
}

const Clocks* clocks_of(const ClocksRes& clocks) {
    return clocks ? &clocks.get() : nullptr;
}

// Does nothing when no shape is held, so callers need not check. The ghost's entity is copied out
// before the reset destroys the held state, and the despawn is queued because the world is not at
// hand here.
void release_held(engine::Commands& commands, Play& play) {
    if (!play.held) return;
    const engine::Entity ghost = play.held->ghost;
    play.held.reset();
    // The ghost is gone already when the screen was left while it was held.
    commands.push([ghost](engine::World& w) -> vg::Status {
        if (w.contains(ghost)) w.despawn(ghost);
        return vg::success();
    });
}

// Takes the board as it was before clearing, since the colours of the vanishing cells are read
// from it. Returns every cell of the given lines, blank ones included, and adds the coloured ones
// to the clearing animation.
std::vector<RowCol> blockdrop_board_spots(Play& play, const bd::Board& board,
                                          std::span<const uint32_t> rows,
                                          std::span<const uint32_t> cols, float centre_row,
                                          float centre_col, float now) {
    std::vector<RowCol> cells;
    for (uint32_t r : rows) {
        for (int32_t c = 0; c < 8; ++c) cells.push_back({static_cast<int32_t>(r), c});
    }
    for (uint32_t c : cols) {
        for (int32_t r = 0; r < 7; ++r) {
            // A cell where a row and a column cross is already listed with the row. One row and
            // one column give 8 + 6 = 14 cells, not 15.
            if (std::find(rows.begin(), rows.end(), static_cast<uint32_t>(r)) != rows.end())
                continue;
            cells.push_back({r, static_cast<int32_t>(c)});
        }
    }
    for (const RowCol& rc : cells) {
        const uint8_t color = board[static_cast<size_t>(rc.row * 8 + rc.col)];
        // Lines taken by the second chance need not be full, and a blank cell has nothing to
        // animate.
        if (color == 0) continue;
        const float dr = static_cast<float>(rc.row) - centre_row;
        const float dc = static_cast<float>(rc.col) - centre_col;
        // The clearing spreads outwards from the centre at 0.032 s per cell of distance: a cell 3
        // rows and 4 columns away starts 0.16 s later.
        play.clearing.push_back({static_cast<uint32_t>(rc.row), static_cast<uint32_t>(rc.col),
                                 now + 0.032f * std::sqrt(dr * dr + dc * dc), color});
    }
    return cells;
}

// The Popup component keeps the start, duration and size flag for the later animation, and Fade
// keeps each line's full colour to fade from. Ignoring picking lets the pointer reach the board
// beneath.
void blockdrop_spawn_popup(engine::Commands& commands, engine::Entity popup_layer,
                           const Fonts& fonts, const std::vector<PopupLine>& lines, float now,
                           bool big, float duration) {
    engine::Node node;
    node.position_type = engine::PositionType::Absolute;
    node.flex_direction = engine::FlexDirection::Column;
    node.align_items = engine::AlignItems::Center;
    engine::ChildSpawner in_layer(commands, popup_layer);
    engine::EntityCommands popup = in_layer.spawn(node, Popup{now, duration, big},
                                                  engine::UiTransform{}, engine::Pickable::IGNORE);
    engine::ChildSpawner in_popup(commands, popup.id());
    for (const PopupLine& line : lines) {
        spawn_text(in_popup, text_node(line.text, fonts.bold, line.size, line.color),
                   Fade{line.color},
                   engine::TextShadow{{0.0f, 2.0f}, engine::Color::srgba(0, 0, 0, 0.5f)});
    }
}

// Safe to call on any path that ends a game: it acts only on a stuck game and only once, because
// the saved status set at the end blocks a second run. new_game clears that status.
void blockdrop_record_game_over(Play& play, const family::FamilyHandle* handle) {
    if (play.saved_status || !play.game.stuck) return;
    const BlockdropGame& g = play.game;
    // The old best must be copied before it is raised. With a best of 900 and a score of 1200,
    // best_before stays 900 and best becomes 1200.
    play.best_before = play.best;
    play.best = std::max(play.best, g.score);
    engine::log::info(LOG_TARGET, "blockdrop: game over, score {} (best {})", g.score, play.best);
    family::Detail detail = family::score_detail_map({{"lines", g.lines},
                                                      {"placed", g.placed},
                                                      {"bestCombo", g.best_combo},
                                                      {"perfects", g.perfects},
                                                      {"secondChance", g.second_chance ? 1 : 0},
                                                      {"from", "app"}});
    play.saved_status =
        family::record_finished_score(handle, "blockdrop", g.score, std::move(detail));
}

// Replaces the game and clears what belonged to the last one. The player and the best scores carry
// over. A finished game has to be recorded before this call, because its score is gone afterwards.
void new_game(Play& play, float now, uint64_t unix_nanos) {
    play.game = blockdrop_new_run(unix_nanos);
    play.shown_score = 0.0f;
    play.roll.reset();
    play.held.reset();
    play.clearing.clear();
    play.landed.clear();
    play.words.clear();
    play.wave_at.reset();
    play.panel_at.reset();
    play.dealt_at = {now, now, now};
    play.confirm_restart = false;
    play.over = OVER_NONE;
    play.saved_status.reset();
}

// An empty tray slot, a slot past the third or a refused placement returns before any effect is
// set up, so the picture changes only with a placement that went through.
void blockdrop_place_shape(engine::Commands& commands, Play& play, uint32_t slot, int32_t row,
                           int32_t col, float now, engine::Entity popup_layer, const Fonts& fonts) {
    if (slot >= 3 || !play.game.tray[slot]) return;
    const bd::TrayPiece piece = *play.game.tray[slot];
    // The piece, the number of filled slots and the board are taken before place_piece, which
    // changes the game. The effects below need the state from before the move.
    size_t filled = 0;
    for (const auto& s : play.game.tray) filled += s.has_value() ? 1 : 0;
    bd::Board before = play.game.board;
    const std::optional<bd::PlaceOutcome> outcome = bd::place_piece(play.game, slot, row, col);
    if (!outcome) return;
    const bd::Shape& shape = *piece.shape;
    engine::log::info(LOG_TARGET, "{}",
                      placed_log_line(shape, row, col, *outcome, play.game.score));

    // The copied board lacks the new shape, so it is painted in. Otherwise its cells in a
    // completed line would count as blank and vanish without an animation.
    for (const bd::Cell& c : shape.cells()) {
        before[static_cast<size_t>((row + c.row) * 8 + col + c.col)] = piece.color;
    }
    // The middle of the shape, as a fraction where needed: row 2 with height 3 gives 3.0, and
    // column 4 with width 2 gives 4.5.
    const float centre_row = static_cast<float>(row) + static_cast<float>(shape.height - 1) / 2.0f;
    const float centre_col = static_cast<float>(col) + static_cast<float>(shape.width - 1) / 2.0f;
    const std::vector<RowCol> cleared = blockdrop_board_spots(
        play, before, outcome->lines.rows, outcome->lines.cols, centre_row, centre_col, now);
    for (const bd::Cell& c : shape.cells()) {
        const RowCol at{row + c.row, col + c.col};
        // Cells that are being cleared get that animation alone, not the landing squash as well.
        if (std::find(cleared.begin(), cleared.end(), at) != cleared.end()) continue;
        play.landed.push_back({static_cast<uint32_t>(at.row), static_cast<uint32_t>(at.col), now});
    }

    const auto lines_cleared =
        static_cast<uint32_t>(outcome->lines.rows.size() + outcome->lines.cols.size());
    const uint32_t combo = outcome->combo;
    // Each combo step past the first counts like an extra line, and the test for zero keeps the
    // unsigned subtraction from wrapping. Two lines at combo 1 give 2 and a shake of 1. Three
    // lines at combo 3 give 5, capped to 4, and a shake of 3.
    const uint32_t strength = lines_cleared + (combo > 0 ? combo - 1 : 0);
    if (strength >= 2) {
        play.shake = Shake{now, static_cast<float>(std::min<uint32_t>(strength, 4) - 1)};
    }

    const auto queue_word = [&](uint8_t kind) {
        // Words queue one after another instead of overlapping. With an idle queue at time 10,
        // three words start at 10.9, 12.15 and 13.4.
        const float start = std::max(play.words_until, now + 0.9f);
        play.words.push_back({start, kind});
        play.words_until = start + 1.25f;
    };
    if (outcome->cross) queue_word(WORD_CROSS);
    if (outcome->perfect) queue_word(WORD_PERFECT);
    if (outcome->cleared_board) queue_word(WORD_CLEARED);

    if (lines_cleared > 0) {
        // The bonuses are part of the outcome's points but not of the line points, so each one
        // that applied is taken off before the popup shows the number.
        uint32_t line_points = outcome->points;
        if (outcome->perfect) line_points -= bd::PERFECT_BONUS;
        if (outcome->cleared_board) line_points -= bd::CLEARED_BOARD_BONUS;
        if (outcome->cross) line_points -= bd::CROSS_BONUS;
        const bool big = lines_cleared >= 2 || combo >= 2;
        blockdrop_spawn_popup(commands, popup_layer, fonts,
                              placement_popup(line_points, lines_cleared, combo), now, big, 1.1f);
        const float from = play.shown_score;
        const auto to = static_cast<float>(play.game.score);
        // The roll starts from the number on display, which may still trail the real score. A gain
        // of 50 takes 0.45 s, and gains from 112.5 up take the full 0.7 s.
        play.roll = Roll{from, to, now, std::min((to - from) * 0.004f + 0.25f, 0.7f)};
    } else {
        play.shown_score = static_cast<float>(play.game.score);
    }
    // The last shape of the tray was just placed, so the new three come in 0.06 s apart.
    if (filled == 1) play.dealt_at = {now, now + 0.06f, now + 0.12f};
    if (play.game.stuck) {
        // The wave waits longer when cells are vanishing. With lines cleared at time 10 it starts
        // at 10.7, and the panel is due at 11.54.
        play.wave_at = now + (cleared.empty() ? 0.25f : 0.7f);
        play.panel_at = *play.wave_at + 0.49f + 0.35f;
    }
}

namespace {

// Borrowed pointers for a single call. The handle and the clocks may be null, while the fonts must
// be set because the second chance dereferences them.
struct ButtonContext {
    float now = 0.0f;
    engine::Entity layer;
    const Fonts* fonts = nullptr;
    const family::FamilyHandle* handle = nullptr;
    const Clocks* clocks = nullptr;
};

void apply_button(engine::Commands& commands, Play& play, BlockdropAction action,
                  const ButtonContext& ctx) {
    const float now = ctx.now;
    engine::log::info(LOG_TARGET, "blockdrop: button {}", action_name(action));
    // A held shape is let go before any button acts, since the action may replace the tray it came
    // from.
    release_held(commands, play);
    switch (action) {
        case BlockdropAction::SecondChance: {
            // The board is copied first because the cleared cells' colours are gone afterwards. If
            // the second chance is refused, the function returns with the phase and timers
            // untouched. The clearing spreads from 3.0 and 3.5, the middle of the 7 by 8 board.
            const bd::Board before = play.game.board;
            const std::optional<bd::ClearedLines> lines = bd::use_second_chance(play.game);
            if (!lines) return;
            play.over = OVER_NONE;
            play.wave_at.reset();
            play.panel_at.reset();
            (void)blockdrop_board_spots(play, before, lines->rows, lines->cols, 3.0f, 3.5f, now);
            play.dealt_at = {now, now + 0.06f, now + 0.12f};
            blockdrop_spawn_popup(commands, ctx.layer, *ctx.fonts, second_chance_popup(), now, true,
                                  1.5f);
            // The new shapes may not fit either, in which case the wave and panel are timed again.
            if (play.game.stuck) {
                play.wave_at = now + 0.7f;
                play.panel_at = now + 0.7f + 0.49f + 0.35f;
            }
            return;
        }
        case BlockdropAction::EndGame:
            // Accepted only while the offer is open, so a repeated press has no effect. The score
            // is recorded before the phase changes because the game-over card reads the result.
            if (play.over != OVER_NO_ROOM) return;
            blockdrop_record_game_over(play, ctx.handle);
            play.over = OVER_GAME_OVER;
            return;
        case BlockdropAction::Restart:
            // A stuck game is recorded and replaced without asking, and one with no shape placed
            // is replaced at once. Only a game under way raises the question.
            if (play.game.stuck) {
                blockdrop_record_game_over(play, ctx.handle);
                new_game(play, now, wall_nanos(ctx.clocks));
            } else if (play.game.placed > 0) {
                play.confirm_restart = true;
            } else {
                new_game(play, now, wall_nanos(ctx.clocks));
            }
            return;
        case BlockdropAction::PlayAgain:
        // Both answers share this path because recording sorts them out: a game in progress is not
        // stuck and goes unrecorded, and one already recorded is skipped.
        case BlockdropAction::RestartYes:
            blockdrop_record_game_over(play, ctx.handle);
            new_game(play, now, wall_nanos(ctx.clocks));
            return;
        case BlockdropAction::RestartNo:
            play.confirm_restart = false;
            return;
    }
}

}  // namespace

void blockdrop_apply_intents(engine::Commands commands, engine::ResMut<Intents> intents,
                             engine::ResMut<Play> play_res, engine::Res<Metrics> metrics,
                             engine::Res<engine::Time> time, PopupLayerNode layer,
                             engine::Res<Fonts> fonts, Handle handle, ClocksRes clocks) {
    if (intents.get().queue.empty()) return;
    // The queue is moved out and handled in order, so a pick-up, move and drop from the same frame
    // work together. The clear is needed because a moved-from vector has no guaranteed content.
    std::vector<Intent> queue = std::move(intents->queue);
    intents->queue.clear();
    Play& play = *play_res;
    const float now = time->elapsed_secs();
    const engine::Entity popup_layer = *layer;
    for (const Intent& intent : queue) {
        if (const auto* pick = std::get_if<intent::PickUp>(&intent)) {
            (void)blockdrop_pick_up_shape(commands, play, pick->slot, pick->touch, pick->at,
                                          metrics->cell);
        } else if (const auto* move = std::get_if<intent::Move>(&intent)) {
            // A shape held with a cursor ignores pointer moves, drops and put-backs alike, so the
            // two ways of holding do not disturb each other.
            if (play.held && !play.held->cursor) {
                play.held->pointer = move->at;
                play.held->moved = true;
            }
        } else if (std::holds_alternative<intent::Drop>(intent)) {
            if (!play.held || play.held->cursor) continue;
            // The copy is needed because release_held resets the held state, while the slot and
            // spot are still used below.
            const Held held = *play.held;
            release_held(commands, play);
            // A touch that never moved was a tap: the lifted shape goes back.
            if (held.touch && !held.moved) continue;
            // Without a spot nothing is placed, and the shape remains in its tray slot, where
            // blockdrop_place_shape expects to find it.
            if (held.spot) {
                blockdrop_place_shape(commands, play, held.slot, held.spot->row, held.spot->col,
                                      now, popup_layer, *fonts);
            }
        } else if (std::holds_alternative<intent::PutBack>(intent)) {
            if (play.held && !play.held->cursor) release_held(commands, play);
        } else if (const auto* button = std::get_if<intent::Button>(&intent)) {
            apply_button(commands, play, button->action,
                         {now, popup_layer, &*fonts, handle_of(handle), clocks_of(clocks)});
        }
    }
}

}  // namespace vorrel_games::games::blockdrop
