/*
 * Formats entities for display: index 4, generation 2 becomes "4v2".
 */
#include "engine/ecs/entity.hpp"

namespace engine {

std::string entity_text(Entity e) {
    if (e.is_placeholder()) return "PLACEHOLDER";
    return fmt::format("{}v{}", e.index, e.generation);
}

}  // namespace engine
