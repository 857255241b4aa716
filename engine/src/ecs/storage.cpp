#include "engine/ecs/storage.hpp"

#include <algorithm>
#include <numeric>

namespace engine {

void StorageBase::maintain() {
    if (!needs_maintenance()) return;
    std::vector<uint32_t> order;
    order.reserve(size());
    for (uint32_t s = 0; s < entities_.size(); ++s)
        if (!entities_[s].is_placeholder()) order.push_back(s);
    if (unsorted_) {
        std::stable_sort(order.begin(), order.end(),
                         [&](uint32_t a, uint32_t b) { return seqs_[a] < seqs_[b]; });
    }
    std::vector<Entity> entities;
    std::vector<uint64_t> seqs;
    std::deque<ComponentTicks> ticks;
    entities.reserve(order.size());
    seqs.reserve(order.size());
    for (uint32_t old : order) {
        entities.push_back(entities_[old]);
        seqs.push_back(seqs_[old]);
        ticks.push_back(ticks_[old]);
    }
    permute_values(order);
    entities_ = std::move(entities);
    seqs_ = std::move(seqs);
    ticks_ = std::move(ticks);
    for (uint32_t s = 0; s < entities_.size(); ++s) sparse_[entities_[s].index] = s + 1;
    holes_ = 0;
    unsorted_ = false;
}

}  // namespace engine
