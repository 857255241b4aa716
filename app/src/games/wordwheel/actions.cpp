/*
 * Applies the player's actions to a word wheel level: guesses, hints, shuffles, and moves between
 * levels and the map. Guesses and hints update the play, then queue timed cell pops and feedback
 * for the view, and end by checking whether the level is complete. Completion is marked by
 * done_at, which blocks shuffles and hints and holds back the next level for a moment. Opening a
 * level builds a fresh Play and carries over what belongs to the player and not to the level.
 */
#include "vorrel_games/games/wordwheel/actions.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

#include "engine/app/log.hpp"
#include "vg_core/wordwheel/levels.hpp"
#include "vg_core/wordwheel/progress.hpp"
#include "vorrel_games/games/wordwheel/view_rules.hpp"

namespace vorrel_games::games::wordwheel {

namespace ww = vg_core::wordwheel;

namespace {

constexpr float POP_STEP = 0.06f;
constexpr float NEXT_LEVEL_DELAY = 0.9f;

bool all_found(const ww::WordwheelPlay& play) {
    return std::all_of(play.found.begin(), play.found.end(), [](uint8_t f) { return f != 0; });
}

// The traced path is dropped even when no hint is available. Otherwise the hinted cell pops at
// once, and the cells listed in hint->cells follow from 0.15 s later, 0.06 s apart, so the third
// starts at now + 0.27. These pops must be queued before wordwheel_level_done, which reads their
// start times.
void hint_letter(Play& s, float now) {
    s.path.clear();
    std::optional<ww::LetterHint> hint = ww::reveal_hint_letter(s.play);
    if (!hint) {
        return;
    }
    engine::log::info(LOG_TARGET, "wordwheel: hint at ({}, {}), found [{}]", hint->cell.column,
                      hint->cell.row, fmt::join(hint->words, ", "));
    s.pops.push_back({hint->cell.column, hint->cell.row, now});
    for (size_t i = 0; i < hint->cells.size(); ++i) {
        s.pops.push_back({hint->cells[i].column, hint->cells[i].row,
                          now + 0.15f + POP_STEP * static_cast<float>(i)});
    }
    s.feedback = Feedback{"Here's a letter", palette::GOLD, now};
    wordwheel_level_done(s, now);
}

}  // namespace

// An index past the end gives the last level, so opening "the next one" after the final level
// still works. This needs at least one bundled level, as size() - 1 would wrap on an empty list.
Play wordwheel_level_at(uint64_t index) {
    const auto& levels = ww::bundled_levels();
    const uint64_t i = std::min<uint64_t>(index, levels.size() - 1);
    Play out;
    out.play = ww::start_level(levels[i]);
    out.wheel = levels[i].letters;
    out.level = i;
    out.shuffle_seed = vg_core::SplitMix64{0x770000 + i};
    return out;
}

uint64_t level_count() {
    return ww::bundled_levels().size();
}

// State is taken apart by moves and stays half empty until the assignment near the end, so nothing
// in between may read the moved members from it. The running shuffle_seed replaces the one
// wordwheel_level_at sets, so shuffles carry on instead of repeating.
void open_wordwheel_level(Play& state, uint64_t index) {
    Play next = wordwheel_level_at(index);
    next.player = std::move(state.player);
    next.unsaved = std::move(state.unsaved);
    next.kept = std::move(state.kept);
    next.progress = std::move(state.progress);
    next.bonus_count = state.bonus_count;
    next.shuffle_seed = state.shuffle_seed;
    // Progress has to be moved across before this comparison. The clamped next.level is used, not
    // the index that was asked for.
    next.replay = next.level != next.progress.current;
    next.rebuild = true;
    // The kept level number counts from 1 while next.level counts from 0: index 4 matches a kept
    // level of 5.
    if (next.kept && next.kept->level == next.level + 1) {
        const auto& level = ww::bundled_levels()[next.level];
        if (auto resumed = ww::resume_level(level, *next.kept);
            resumed && !all_found(resumed->first)) {
            next.play = std::move(resumed->first);
            next.wheel = std::move(resumed->second);
            next.bonus_count = std::max<uint64_t>(next.bonus_count, next.play.bonus_found.size());
        }
    }
    state = std::move(next);
    engine::log::info(LOG_TARGET, "wordwheel: level {}{}", state.level + 1,
                      state.replay ? " (again)" : "");
}

// Runs after every guess and hint, and done_at ensures that a level is completed and queued for
// saving only once.
void wordwheel_level_done(Play& state, float now) {
    if (!all_found(state.play) || state.done_at) {
        return;
    }
    // Completion is dated to the start of the last pop, not to now, so the letters finish
    // appearing first. Pops with a NaN start are passed over. A five-letter word found at 10.0 has
    // its last pop at 10.24, so NextLevel is accepted from about 11.14.
    float done = now;
    for (const CellPop& pop : state.pops) {
        if (!std::isnan(pop.start)) {
            done = std::max(done, pop.start);
        }
    }
    state.done_at = done;
    ww::next_level_index(state.progress, state.level, level_count());
    state.unsaved.push_back(state.level);
    engine::log::info(LOG_TARGET, "wordwheel: level {} complete{}", state.level + 1,
                      state.replay ? " (again)" : "");
}

void submit_wordwheel_guess(Play& state, float now) {
    // The word must be read before the path is cleared. The path is gone whatever the outcome.
    const std::string word = ww::path_word(state.path, state.wheel);
    state.path.clear();
    // A single touched letter is dropped without a message; longer attempts go to check_guess,
    // which can answer with TooShort.
    if (word.size() < 2) {
        return;
    }
    const ww::GuessOutcome outcome = ww::check_guess(state.play, word);
    engine::log::info(LOG_TARGET, "wordwheel: {} -> {}", word, ww::format_outcome(outcome));
    // Each outcome type picks its branch at compile time. The last else takes whatever type is
    // left, so a newly added outcome would silently be shown as a repeated bonus word.
    std::visit(
        [&](const auto& o) {
            using O = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<O, ww::outcome::TooShort>) {
                state.feedback = Feedback{"Words need 3 letters", palette::MUTED, now};
            } else if constexpr (std::is_same_v<O, ww::outcome::NotAWord>) {
                state.feedback =
                    Feedback{fmt::format("{} isn't one of ours", word), palette::WRONG_RED, now};
                state.shake = now;
            } else if constexpr (std::is_same_v<O, ww::outcome::Found>) {
                state.feedback = Feedback{word, palette::FOUND_GREEN, now};
                for (size_t i = 0; i < o.cells.size(); ++i) {
                    state.pops.push_back({o.cells[i].column, o.cells[i].row,
                                          now + static_cast<float>(i) * POP_STEP});
                }
            } else if constexpr (std::is_same_v<O, ww::outcome::AlreadyFound>) {
                state.feedback =
                    Feedback{fmt::format("{} is already in", word), palette::MUTED, now};
                // This outcome carries the word's index and no cells, so they are worked out from
                // its placement. The pops run at half the usual step, 0.03 s, a quicker ripple
                // than for a new word.
                const ww::PlacedWord& placed = state.play.level.words[o.word];
                for (size_t k = 0; k < placed.word.size(); ++k) {
                    const ww::Cell c = ww::letter_cell(placed, k);
                    state.pops.push_back(
                        {c.column, c.row, now + static_cast<float>(k) * POP_STEP * 0.5f});
                }
            } else if constexpr (std::is_same_v<O, ww::outcome::Bonus>) {
                state.feedback = Feedback{fmt::format("{}: bonus word!", word), palette::GOLD, now};
                state.bonus_count += 1;
                state.bonus_flash = now;
            } else {
                state.feedback = Feedback{fmt::format("{}: bonus word, already found", word),
                                          palette::MUTED, now};
            }
        },
        outcome);
    // Comes last because the pops queued above decide done_at.
    wordwheel_level_done(state, now);
}

void apply_wordwheel_intents(Play& s, std::span<const WordwheelIntent> intents, float now) {
    for (const WordwheelIntent& intent : intents) {
        switch (intent.kind) {
            case IntentKind::Shuffle:
                if (s.on_map || s.done_at) break;
                s.path.clear();
                ww::shuffle_wheel(s.wheel, s.shuffle_seed);
                engine::log::info(LOG_TARGET, "wordwheel: shuffled to {}", s.wheel);
                break;
            case IntentKind::Hint:
                if (s.on_map || s.done_at) break;
                hint_letter(s, now);
                break;
            case IntentKind::NextLevel:
                // Requests that arrive too early are dropped, not postponed, so the player has to
                // ask again once the delay is over.
                if (!s.done_at || now < *s.done_at + NEXT_LEVEL_DELAY) break;
                open_wordwheel_level(s, s.progress.current);
                break;
            case IntentKind::LevelMap:
                if (s.on_map) break;
                s.path.clear();
                s.drag.reset();
                s.on_map = true;
                s.rebuild = true;
                engine::log::info(LOG_TARGET, "wordwheel: level map");
                break;
            case IntentKind::BackToLevel:
                if (!s.on_map) break;
                s.on_map = false;
                s.scroll_map = false;
                s.rebuild = true;
                engine::log::info(LOG_TARGET, "wordwheel: back to level {}", s.level + 1);
                break;
            case IntentKind::OpenLevel: {
                if (!s.on_map) break;
                const uint64_t n = intent.level;
                // Only the current level and finished ones can be opened; for others the map stays
                // up.
                if (n != s.progress.current && !s.progress.finished.contains(n)) break;
                s.on_map = false;
                s.scroll_map = false;
                // Choosing the level already in progress only redraws it, which keeps the words
                // found so far. A different level, or the same one after completion, goes through
                // a full open.
                if (n != s.level || s.done_at) {
                    open_wordwheel_level(s, n);
                } else {
                    s.rebuild = true;
                    engine::log::info(LOG_TARGET, "wordwheel: back to level {}", n + 1);
                }
                break;
            }
        }
    }
}

}  // namespace vorrel_games::games::wordwheel
