/*
 * Keeps a component storage dense and in sequence order. maintain() lists the occupied slots, then
 * either slides them down over the holes or, when unsorted, rebuilds the arrays by sequence
 * number. Entities, sequence numbers, ticks and values must all move alike, and sparse_ must
 * follow.
 */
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
    if (!unsorted_) {
        // Only holes: close them in place (order is ascending, so every slot moves
        // down or stays), without building the arrays anew.
        for (uint32_t i = 0; i < order.size(); ++i) {
            const uint32_t old = order[i];
            if (old == i) continue;
            entities_[i] = entities_[old];
            seqs_[i] = seqs_[old];
            ticks_[i] = ticks_[old];
            // sparse_ holds the slot plus one. With slots A, hole, C the order is 0, 2: C moves
            // from slot 2 to slot 1 and its entry becomes 2.
            sparse_[entities_[i].index] = i + 1;
        }
        compact_values(order);
        entities_.resize(order.size());
        seqs_.resize(order.size());
        ticks_.resize(order.size());
        holes_ = 0;
        return;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return seqs_[a] < seqs_[b]; });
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
    // order maps new position to old slot, the same mapping the loop above used.
    permute_values(order);
    entities_ = std::move(entities);
    seqs_ = std::move(seqs);
    ticks_ = std::move(ticks);
    for (uint32_t s = 0; s < entities_.size(); ++s) sparse_[entities_[s].index] = s + 1;
    holes_ = 0;
    unsorted_ = false;
}

}  // namespace engine
