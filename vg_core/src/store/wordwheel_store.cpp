/*
 * Reads, writes and updates Wordwheel progress per player. Files count levels from 1 and memory
 * counts them from 0; file_player_to_progress and wordwheel_progress_to_value do the shift in each
 * direction. Parsing first tries a strict pass that must accept the frame and every player. If
 * that fails, a lenient pass keeps the players it can still read, counts the others in skipped and
 * clears the clean flag.
 */
#include "vg_core/store/wordwheel_store.hpp"

#include "vg_core/json/read.hpp"
#include "vg_core/wordwheel/progress.hpp"

namespace vg_core::wordwheel {

namespace {

vg::Result<std::vector<std::uint64_t>> read_finished(const json::Value* value) {
    std::vector<std::uint64_t> out;
    // A missing list means no finished levels. A list that is present must be an array, and one
    // bad item fails all of it.
    if (value == nullptr) {
        return out;
    }
    const json::Array* items = value->if_array();
    if (items == nullptr) {
        return vg::error("\"finished\" is not an array");
    }
    for (const json::Value& item : *items) {
        const auto n = item.as_u64();
        if (!n) {
            return vg::error("\"finished\" holds something other than a level number");
        }
        out.push_back(*n);
    }
    return out;
}

}  // namespace

// Accepts an object with "current" and an optional "finished", or an array with the same two by
// position: [7] is level 7 with nothing finished. strict matters only for the object form, where
// it rejects a repeated member.
vg::Result<FilePlayer> file_player_from_value(const json::Value& value, bool strict) {
    const json::Value* current = nullptr;
    const json::Value* finished = nullptr;
    if (const json::Object* obj = value.if_object()) {
        if (strict && (obj->was_repeated("current") || obj->was_repeated("finished"))) {
            return vg::error("a member occurs more than once");
        }
        current = obj->find("current");
        finished = obj->find("finished");
        // "current" has no default, and this test also guards the dereference further down.
        if (current == nullptr) {
            return vg::error("\"current\" is missing");
        }
    } else if (const json::Array* arr = value.if_array()) {
        if (arr->empty() || arr->size() > 2) {
            return vg::error("the record array does not hold one or two values");
        }
        current = &(*arr)[0];
        finished = arr->size() == 2 ? &(*arr)[1] : nullptr;
    } else {
        return vg::error("the record is neither an object nor an array");
    }
    FilePlayer out;
    const auto n = current->as_u64();
    if (!n) {
        return vg::error("\"current\" is not a level number");
    }
    out.current = *n;
    vg::Result<std::vector<std::uint64_t>> levels = read_finished(finished);
    if (!levels) {
        return vg::error(levels.error());
    }
    out.finished = std::move(*levels);
    return out;
}

// Shifts file numbers down by one: current 5 with finished 1, 0 and 3 becomes current 4 with
// finished 0 and 2.
WordwheelProgress file_player_to_progress(const FilePlayer& stored) {
    WordwheelProgress out;
    // A stored 0 has no level before it, so it is taken as the first level; 0 - 1 would wrap to
    // the largest index.
    out.current = stored.current == 0 ? 0 : stored.current - 1;
    for (std::uint64_t n : stored.finished) {
        // A 0 in the list is dropped for the same reason, as it names no level.
        if (n != 0) {
            out.finished.insert(n - 1);
        }
    }
    return out;
}

json::Value wordwheel_progress_to_value(const WordwheelProgress& progress) {
    // Level numbers are indexes plus 1; an index of 2^64-1 cannot be stored and wraps
    // to 0, which reads back as the first level.
    json::Array finished;
    for (std::uint64_t index : progress.finished) {
        finished.emplace_back(index + 1);
    }
    return json::Object{{"current", progress.current + 1}, {"finished", std::move(finished)}};
}

ParsedPlayers<WordwheelProgress> parse_wordwheel_file(std::string_view bytes) {
    return parse_wordwheel_value(json::parse(bytes, {.max_depth = json::PROGRESS_MAX_DEPTH}));
}

ParsedPlayers<WordwheelProgress> parse_wordwheel_value(const vg::Result<json::Value>& parsed) {
    ParsedPlayers<WordwheelProgress> out;
    if (!parsed) {
        out.clean = false;
        return out;
    }
    // Strict pass: the frame and every player.
    if (vg::Result<Frame> frame = frame_from_value(*parsed); frame) {
        bool all_read = true;
        // Players collect in a local map, so a failure halfway leaves out.players empty for the
        // second pass to fill.
        std::map<std::string, WordwheelProgress> players;
        for (const auto& [key, value] : frame->players) {
            vg::Result<FilePlayer> stored = file_player_from_value(value, true);
            if (!stored) {
                // One unreadable player is enough to give up the strict pass for the whole file.
                all_read = false;
                break;
            }
            players.emplace(key, file_player_to_progress(*stored));
        }
        if (all_read) {
            out.players = std::move(players);
            return out;
        }
    }
    // Second pass: whatever players a top-level "players" object still holds.
    out.clean = false;
    // Only an object at the top is searched here, so an array that failed the strict pass yields
    // no players.
    const json::Object* top = parsed->if_object();
    const json::Value* players = top ? top->find("players") : nullptr;
    if (players == nullptr || !players->is_object()) {
        return out;
    }
    for (const auto& [key, value] : players->object()) {
        // With strict off, a record that repeats a member no longer fails for that reason.
        vg::Result<FilePlayer> stored = file_player_from_value(value, false);
        if (stored) {
            out.players.insert_or_assign(key, file_player_to_progress(*stored));
        } else {
            ++out.skipped;
        }
    }
    return out;
}

void WordwheelProgressFile::merge(WordwheelProgress& into, const WordwheelProgress& from) {
    merge_progress(into, from);
}

}  // namespace vg_core::wordwheel

namespace vg_core {

wordwheel::WordwheelProgress store_entry(const WordwheelProgressStore& store,
                                         const PlayerKey& player) {
    const auto it = store.players.find(player_key_string(player));
    // An unknown player gets a default progress, and the store stays as it was.
    return it == store.players.end() ? wordwheel::WordwheelProgress{} : it->second;
}

std::optional<std::string> store_put(WordwheelProgressStore& store, const PlayerKey& player,
                                     std::uint64_t finished_index, std::uint64_t level_count) {
    // The caller learns only what merging_store_change reports; the level chosen by
    // next_level_index is not handed back.
    return merging_store_change(store, player, [&](wordwheel::WordwheelProgress& record) {
        wordwheel::next_level_index(record, finished_index, level_count);
    });
}

}  // namespace vg_core
