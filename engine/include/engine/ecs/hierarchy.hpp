// The entity hierarchy: Parent on a child, ordered Children on a parent.
//
// The world keeps the two in step: inserting Parent{p} appends the entity to p's
// Children, removing it (or despawning the child) takes it out. Child order is the
// order children were attached, which for spawned children is spawn order, and is the
// order layout uses.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/ecs/entity.hpp"

namespace engine {

struct Parent {
    Entity entity;
    friend bool operator==(const Parent&, const Parent&) = default;
};

struct Children {
    std::vector<Entity> entities;

    [[nodiscard]] auto begin() const { return entities.begin(); }
    [[nodiscard]] auto end() const { return entities.end(); }
    [[nodiscard]] size_t size() const { return entities.size(); }
    [[nodiscard]] bool empty() const { return entities.empty(); }
    [[nodiscard]] Entity operator[](size_t i) const { return entities[i]; }
    [[nodiscard]] bool contains(Entity e) const {
        return std::find(entities.begin(), entities.end(), e) != entities.end();
    }
    friend bool operator==(const Children&, const Children&) = default;
};

}  // namespace engine
