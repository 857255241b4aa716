/*
 * Keeps each player's best Sudoku points and times: reads them from JSON, updates them after a
 * solve, merges two records and writes them back. A bad value fails its whole record, but
 * from_parsed then drops only that player and counts it in skipped. Members that are not
 * difficulty keys travel in extra, so reading and then writing a record keeps them. Points and
 * seconds are judged apart from each other, so one slot may hold the points of one solve and the
 * time of another.
 */
#include "vg_core/store/sudoku_store.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "vg_core/json/read.hpp"

namespace vg_core::sudoku {

namespace {

// null or missing reads as absent.
template <typename T>
bool read_optional_uint(const json::Value* v, std::optional<T>& out) {
    if (v == nullptr || v->is_null()) {
        out.reset();
        return true;
    }
    const auto n = v->as_u64();
    // The range test comes before the cast. With a 32-bit T, 4294967296 fails here, where the cast
    // alone would turn it into 0.
    if (!n || *n > std::numeric_limits<T>::max()) {
        return false;
    }
    out = static_cast<T>(*n);
    return true;
}

}  // namespace

std::string level_best_debug(const LevelBest& best) {
    // The doubled braces are fmt's escape for a single one, so a slot with 500 points and no time
    // prints as LevelBest { points: Some(500), secs: None }.
    return fmt::format("LevelBest {{ points: {}, secs: {} }}",
                       best.points ? fmt::format("Some({})", *best.points) : "None",
                       best.secs ? fmt::format("Some({})", *best.secs) : "None");
}

vg::Result<LevelBest> level_best_from_value(const json::Value& value) {
    LevelBest out;
    const json::Value* points = nullptr;
    const json::Value* secs = nullptr;
    if (const json::Object* obj = value.if_object()) {
        points = obj->find("points");
        secs = obj->find("secs");
    } else if (const json::Array* arr = value.if_array()) {
        // The array form goes by position, points first. [500, 90] gives both values, [500] gives
        // points alone and [] gives neither; a third value is an error.
        if (arr->size() > 2) {
            return vg::error("a best holds more than two values");
        }
        points = arr->size() > 0 ? &(*arr)[0] : nullptr;
        secs = arr->size() > 1 ? &(*arr)[1] : nullptr;
    } else {
        return vg::error("a best is neither an object nor an array");
    }
    if (!read_optional_uint(points, out.points)) {
        return vg::error("\"points\" is not an unsigned 32-bit integer");
    }
    if (!read_optional_uint(secs, out.secs)) {
        return vg::error("\"secs\" is not an unsigned 64-bit integer");
    }
    return out;
}

vg::Result<SudokuBests> sudoku_bests_from_value(const json::Value& value) {
    const json::Object* obj = value.if_object();
    if (obj == nullptr) {
        return vg::error("the record is not an object");
    }
    // Works on a copy because each difficulty is taken out of it; whatever is left after the loop
    // goes to extra.
    json::Object rest = *obj;
    SudokuBests out;
    for (Difficulty d : DIFFICULTIES) {
        if (std::optional<json::Value> member = rest.take(difficulty_key(d))) {
            vg::Result<LevelBest> best = level_best_from_value(*member);
            if (!best) {
                return vg::error(best.error());
            }
            out.bests[difficulty_index(d)] = *best;
        }
    }
    for (auto& [name, member] : rest) {
        out.extra.emplace(name, std::move(member));
    }
    return out;
}

json::Value sudoku_bests_to_value(const SudokuBests& bests) {
    json::Object obj;
    // Extras go in before the difficulties, so the loop below has the last word on its own keys.
    for (const auto& [name, member] : bests.extra) {
        obj.set(name, member);
    }
    for (Difficulty d : DIFFICULTIES) {
        const LevelBest& best = bests.bests[difficulty_index(d)];
        // A level with neither value is left out of the record instead of being written as an
        // empty object.
        if (!best.points && !best.secs) {
            // An extra member can never carry a difficulty's name.
            obj.erase(difficulty_key(d));
            continue;
        }
        json::Object slot;
        if (best.points) {
            slot.set("points", *best.points);
        }
        if (best.secs) {
            slot.set("secs", *best.secs);
        }
        obj.set(difficulty_key(d), std::move(slot));
    }
    return obj;
}

// Copies the old slot and sets both flags before writing, since the flags compare against the old
// values. A first solve is new in both. With a slot of 500 points and 90 seconds, a solve of 600
// points in 120 seconds sets new_points only and leaves 600 points and 90 seconds.
Solve record_solve(LevelBest& slot, std::uint32_t points, std::uint64_t secs) {
    Solve out;
    out.before = slot;
    out.new_points = !slot.points || points > *slot.points;
    out.new_time = !slot.secs || secs < *slot.secs;
    // Equal points pass this test but not the one for new_points, so tying the best is not
    // reported as a new one.
    if (!slot.points || points >= *slot.points) {
        slot.points = points;
    }
    if (out.new_time) {
        slot.secs = secs;
    }
    return out;
}

ParsedPlayers<SudokuBests> SudokuBestsFile::parse(std::string_view bytes) {
    return from_parsed(json::parse(bytes, {.max_depth = json::PROGRESS_MAX_DEPTH}));
}

ParsedPlayers<SudokuBests> SudokuBestsFile::from_parsed(const vg::Result<json::Value>& parsed) {
    ParsedPlayers<SudokuBests> out;
    if (!parsed) {
        out.clean = false;
        return out;
    }
    // The flag reflects the frame alone. A frame that fails does not stop the search for players
    // below, and skipped records do not change the flag.
    out.clean = frame_from_value(*parsed).ok();
    const json::Object* players = nullptr;
    if (const json::Object* top = parsed->if_object()) {
        if (const json::Value* p = top->find("players")) {
            players = p->if_object();
        }
    } else if (const json::Array* top = parsed->if_array(); top && top->size() == 2) {
        // In the array form the players are the second of exactly two elements.
        players = (*top)[1].if_object();
    }
    if (players == nullptr) {
        return out;
    }
    for (const auto& [key, value] : *players) {
        vg::Result<SudokuBests> record = sudoku_bests_from_value(value);
        if (record) {
            out.players.insert_or_assign(key, std::move(*record));
        } else {
            ++out.skipped;
        }
    }
    return out;
}

// Takes the higher points and the lower seconds for each level: 500 points in 90 seconds merged
// with 400 in 60 gives 500 and 60. A value missing in `from` changes nothing, one missing in
// `into` is filled in. Merging the same record again has no further effect.
void SudokuBestsFile::merge(SudokuBests& into, const SudokuBests& from) {
    for (std::size_t i = 0; i < into.bests.size(); ++i) {
        LevelBest& a = into.bests[i];
        const LevelBest& b = from.bests[i];
        if (b.points && (!a.points || *b.points > *a.points)) {
            a.points = b.points;
        }
        if (b.secs && (!a.secs || *b.secs < *a.secs)) {
            a.secs = b.secs;
        }
    }
    for (const auto& [name, member] : from.extra) {
        // try_emplace leaves a member that `into` already has, so on a shared name `into` wins.
        into.extra.try_emplace(name, member);
    }
}

}  // namespace vg_core::sudoku

namespace vg_core {

std::array<sudoku::LevelBest, 4> store_get(const SudokuBestsStore& store, const PlayerKey& player) {
    const auto it = store.players.find(player_key_string(player));
    // A player who is not in the store gets four empty slots, and no entry is created for them.
    return it == store.players.end() ? std::array<sudoku::LevelBest, 4>{} : it->second.bests;
}

SudokuPut store_put(SudokuBestsStore& store, const PlayerKey& player, sudoku::Difficulty difficulty,
                    std::uint32_t points, std::uint64_t secs) {
    SudokuPut out;
    // out.solve is set inside the callback, so it compares against the record merging_store_change
    // hands over. It keeps its default if the callback does not run.
    out.error = merging_store_change(store, player, [&](sudoku::SudokuBests& record) {
        out.solve =
            sudoku::record_solve(record.bests[sudoku::difficulty_index(difficulty)], points, secs);
    });
    return out;
}

}  // namespace vg_core
