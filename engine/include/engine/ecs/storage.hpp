// Per-type component storage: a sparse set whose dense arrays stay in ascending
// spawn order, so every query iterates entities in the order they were spawned.
//
// Removal leaves a hole that is compacted later, and an insert onto an older entity
// appends and sorts later, so both are amortised O(1). Values and ticks sit in deques:
// an insert never moves the others, so a Mut or Ref held across a spawn (a query loop
// that spawns, an observer whose commands apply inside one) stays valid. Compaction
// does move them, so it runs only between systems (World::maintain_storage).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/tick.hpp"
#include "engine/ecs/type_id.hpp"

namespace engine {

class StorageBase {
public:
    explicit StorageBase(std::string_view name) : name_(name) {}
    virtual ~StorageBase() = default;
    StorageBase(const StorageBase&) = delete;
    StorageBase& operator=(const StorageBase&) = delete;

    [[nodiscard]] bool contains(uint32_t index) const {
        return index < sparse_.size() && sparse_[index] != 0;
    }
    // The dense slot of an entity index that contains() holds.
    [[nodiscard]] uint32_t slot_of(uint32_t index) const { return sparse_[index] - 1; }
    [[nodiscard]] ComponentTicks& ticks_at(uint32_t slot) { return ticks_[slot]; }
    [[nodiscard]] const ComponentTicks& ticks_at(uint32_t slot) const { return ticks_[slot]; }
    // Dense entities, with placeholders in holes left by removal.
    [[nodiscard]] const std::vector<Entity>& dense() const { return entities_; }
    [[nodiscard]] size_t size() const { return entities_.size() - holes_; }
    [[nodiscard]] std::string_view name() const { return name_; }

    // Drops the component of an entity index; false when it had none.
    bool remove(uint32_t index) {
        if (!contains(index)) return false;
        const uint32_t slot = slot_of(index);
        destroy_value(slot);
        entities_[slot] = Entity::placeholder();
        sparse_[index] = 0;
        ++holes_;
        return true;
    }
    // Closes holes and restores spawn order. Only called when no query is iterating.
    void maintain();
    void clear_all() {
        for (uint32_t s = 0; s < entities_.size(); ++s)
            if (!entities_[s].is_placeholder()) destroy_value(s);
        sparse_.clear();
        entities_.clear();
        seqs_.clear();
        ticks_.clear();
        clear_values();
        holes_ = 0;
        unsorted_ = false;
    }
    [[nodiscard]] bool needs_maintenance() const { return holes_ != 0 || unsorted_; }
    // Whether the dense order is no longer spawn order (until maintain()).
    [[nodiscard]] bool is_unsorted() const { return unsorted_; }

protected:
    // Adds bookkeeping for a new dense slot; returns the slot.
    uint32_t push_slot(Entity e, uint64_t seq, Tick tick) {
        if (e.index >= sparse_.size()) sparse_.resize(e.index + 1, 0);
        if (!seqs_.empty() && seq < seqs_.back()) unsorted_ = true;
        const auto slot = static_cast<uint32_t>(entities_.size());
        entities_.push_back(e);
        seqs_.push_back(seq);
        ticks_.push_back(ComponentTicks{tick, tick});
        sparse_[e.index] = slot + 1;
        return slot;
    }
    virtual void destroy_value(uint32_t slot) = 0;
    virtual void clear_values() = 0;
    // Rebuilds values so that new slot i holds old slot order[i].
    virtual void permute_values(const std::vector<uint32_t>& order) = 0;
    // The same for an ascending order, in place; slots past order.size() go.
    virtual void compact_values(const std::vector<uint32_t>& order) = 0;

private:
    std::string_view name_;
    std::vector<uint32_t> sparse_;  // entity index -> dense slot + 1 (0: none)
    std::vector<Entity> entities_;
    std::vector<uint64_t> seqs_;  // spawn sequence of each slot's entity
    std::deque<ComponentTicks> ticks_;
    size_t holes_ = 0;
    bool unsorted_ = false;
};

template <typename T>
class Storage final : public StorageBase {
public:
    Storage() : StorageBase(type_name<T>()) {}

    [[nodiscard]] T* get(uint32_t index) {
        return contains(index) ? &*values_[slot_of(index)] : nullptr;
    }
    [[nodiscard]] const T* get(uint32_t index) const {
        return contains(index) ? &*values_[slot_of(index)] : nullptr;
    }
    [[nodiscard]] T& value_at(uint32_t slot) { return *values_[slot]; }

    // Inserts or replaces; a replaced value counts as changed, a new one as added.
    void insert(Entity e, uint64_t seq, T&& value, Tick tick) {
        if (contains(e.index)) {
            const uint32_t slot = slot_of(e.index);
            *values_[slot] = std::move(value);
            ticks_at(slot).changed = tick;
            return;
        }
        push_slot(e, seq, tick);
        values_.emplace_back(std::move(value));
    }

protected:
    void destroy_value(uint32_t slot) override { values_[slot].reset(); }
    void clear_values() override { values_.clear(); }
    void permute_values(const std::vector<uint32_t>& order) override {
        std::deque<std::optional<T>> next;
        for (uint32_t old : order) next.emplace_back(std::move(values_[old]));
        values_ = std::move(next);
    }
    void compact_values(const std::vector<uint32_t>& order) override {
        for (uint32_t i = 0; i < order.size(); ++i) {
            if (order[i] != i) values_[i] = std::move(values_[order[i]]);
        }
        while (values_.size() > order.size()) values_.pop_back();
    }

private:
    std::deque<std::optional<T>> values_;
};

}  // namespace engine
