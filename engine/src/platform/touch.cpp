/*
 * Keeps the touches that are down, plus lists of those that began, ended or were cancelled since
 * the last clear. A touch enters through start, is updated by move and leaves through end or
 * cancel. The per-frame lists hold copies, so a released touch can still be read once it is no
 * longer active. clear_frame empties only those lists, so held touches carry over.
 */
#include "engine/platform/touch.hpp"

#include <algorithm>

namespace engine {

const Touch* Touches::find(const std::vector<Touch>& v, uint64_t id) {
    for (const Touch& t : v)
        if (t.id == id) return &t;
    return nullptr;
}

std::optional<Touch> Touches::get(uint64_t id) const {
    if (const Touch* t = find(active_, id)) return *t;
    return std::nullopt;
}

void Touches::start(uint64_t id, Vec2 pos) {
    const Touch t{id, pos, pos, pos};
    // A repeated id replaces the old touch, keeping ids unique among active ones.
    active_.erase(
        std::remove_if(active_.begin(), active_.end(), [id](const Touch& a) { return a.id == id; }),
        active_.end());
    active_.push_back(t);
    just_pressed_.push_back(t);
}

void Touches::move(uint64_t id, Vec2 pos) {
    for (Touch& t : active_) {
        if (t.id != id) continue;
        t.previous_position = t.position;
        t.position = pos;
    }
}

void Touches::end(uint64_t id, Vec2 pos) {
    auto it =
        std::find_if(active_.begin(), active_.end(), [id](const Touch& t) { return t.id == id; });
    // An unknown id is ignored, so no release appears without a press.
    if (it == active_.end()) return;
    Touch t = *it;
    t.previous_position = t.position;
    t.position = pos;
    active_.erase(it);
    just_released_.push_back(t);
}

void Touches::cancel(uint64_t id) {
    auto it =
        std::find_if(active_.begin(), active_.end(), [id](const Touch& t) { return t.id == id; });
    if (it == active_.end()) return;
    just_cancelled_.push_back(*it);
    active_.erase(it);
}

void Touches::cancel_all() {
    for (const Touch& t : active_) just_cancelled_.push_back(t);
    active_.clear();
}

void Touches::clear_frame() {
    just_pressed_.clear();
    just_released_.clear();
    just_cancelled_.clear();
}

}  // namespace engine
