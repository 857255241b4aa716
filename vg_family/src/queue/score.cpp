/*
 * Converts one queue entry between its JSON object and a PendingScore. Reading is all or nothing:
 * a required field that is missing, or a known field of the wrong kind, refuses the entry, while
 * other absent fields keep their defaults and unknown names are ignored. Writing appends straight
 * to the caller's text, and its names must stay the same as those the reader looks up.
 */
#include "vg_family/queue/score.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <limits>

#include "vg_base/utf8.hpp"
#include "vg_core/json/write.hpp"

namespace vg_family::queue {

namespace json = vg_core::json;

std::optional<PendingScore> pending_score_from_json(const json::Value& value) {
    const json::Object* object = value.if_object();
    if (!object) return std::nullopt;
    PendingScore out;

    const json::Value* id = object->find("id");
    const json::Value* person = object->find("personId");
    const json::Value* game = object->find("game");
    const json::Value* score = object->find("score");
    if (!id || !person || !game || !score || !id->is_string() || !game->is_string())
        return std::nullopt;
    out.id = id->string();
    out.game = game->string();
    const auto person_id = person->as_i64();
    const auto points = score->as_u64();
    // The range is checked before the cast to 32 bits, which would otherwise wrap: 4294967296
    // would become a score of 0.
    if (!person_id || !points || *points > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    out.person_id = *person_id;
    out.score = static_cast<uint32_t>(*points);

    if (const json::Value* detail = object->find("detail")) {
        if (!detail->is_object()) return std::nullopt;
        out.detail = detail->object();
    }
    // A null here counts as absent and leaves played_at unset, whereas a null detail refuses the
    // entry.
    if (const json::Value* played = object->find("playedAt"); played && !played->is_null()) {
        const auto at = played->as_i64();
        if (!at) return std::nullopt;
        out.played_at = *at;
    }
    if (const json::Value* tries = object->find("tries")) {
        const auto n = tries->as_u64();
        if (!n || *n > std::numeric_limits<uint32_t>::max()) return std::nullopt;
        out.tries = static_cast<uint32_t>(*n);
    }
    if (const json::Value* last = object->find("lastTry")) {
        const auto at = last->as_i64();
        if (!at) return std::nullopt;
        out.last_try = *at;
    }
    if (const json::Value* not_mine = object->find("notMine")) {
        const json::Array* persons = not_mine->if_array();
        if (!persons) return std::nullopt;
        for (const json::Value& p : *persons) {
            const auto pid = p.as_i64();
            if (!pid) return std::nullopt;
            out.not_mine.push_back(*pid);
        }
    }
    return out;
}

// Returns false for text that is not UTF-8 or a detail that cannot be written. The second case
// leaves a half-written entry in out, so the caller must throw the text away, as render_queue_file
// does.
bool append_pending_score(std::string& out, const PendingScore& score) {
    if (!vg::is_valid_utf8(score.id) || !vg::is_valid_utf8(score.game)) return false;
    out += "{\"id\":";
    json::append_string(out, score.id);
    fmt::format_to(std::back_inserter(out), ",\"personId\":{},\"game\":", score.person_id);
    json::append_string(out, score.game);
    fmt::format_to(std::back_inserter(out), ",\"score\":{},\"detail\":", score.score);
    if (!json::append_object(out, score.detail)) return false;
    // An unset time is left out instead of written as null; the reader takes both the same way.
    if (score.played_at)
        fmt::format_to(std::back_inserter(out), ",\"playedAt\":{}", *score.played_at);
    fmt::format_to(std::back_inserter(out), ",\"tries\":{},\"lastTry\":{}", score.tries,
                   score.last_try);
    if (!score.not_mine.empty())
        fmt::format_to(std::back_inserter(out), ",\"notMine\":[{}]",
                       fmt::join(score.not_mine, ","));
    out += '}';
    return true;
}

}  // namespace vg_family::queue
