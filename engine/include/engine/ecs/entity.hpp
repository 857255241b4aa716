// Entity ids: a 32-bit index plus a generation, so a despawned id never aliases a live one.
#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace engine {

struct Entity {
    uint32_t index = std::numeric_limits<uint32_t>::max();
    uint32_t generation = 0;

    // An id that never names a live entity (the default value).
    [[nodiscard]] static constexpr Entity placeholder() { return Entity{}; }
    [[nodiscard]] constexpr bool is_placeholder() const {
        return index == std::numeric_limits<uint32_t>::max();
    }
    [[nodiscard]] constexpr uint64_t to_bits() const {
        return (static_cast<uint64_t>(generation) << 32) | index;
    }
    friend constexpr bool operator==(Entity, Entity) = default;
    friend constexpr auto operator<=>(Entity a, Entity b) { return a.to_bits() <=> b.to_bits(); }
};

}  // namespace engine

template <>
struct std::hash<engine::Entity> {
    size_t operator()(engine::Entity e) const noexcept {
        return std::hash<uint64_t>{}(e.to_bits());
    }
};

namespace engine {
// "3v1", or "PLACEHOLDER".
[[nodiscard]] std::string entity_text(Entity e);
}  // namespace engine

// The text is made out of line: formatting it here with fmt::format_to would compile
// fmt's whole formatting engine into every file that formats an entity.
template <>
struct fmt::formatter<engine::Entity> {
    constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }
    template <typename Ctx>
    auto format(engine::Entity e, Ctx& ctx) const {
        const std::string text = engine::entity_text(e);
        return std::copy(text.begin(), text.end(), ctx.out());
    }
};
