// Whose stored record something is: a family person by id, or the guest.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string>

namespace vg_core {

struct PlayerKey {
    // The family person's id; none for the guest (nobody signed in).
    std::optional<std::int64_t> person;

    [[nodiscard]] static PlayerKey guest() { return {}; }
    [[nodiscard]] static PlayerKey of_person(std::int64_t id) { return {id}; }
    [[nodiscard]] bool is_guest() const { return !person.has_value(); }

    friend bool operator==(const PlayerKey&, const PlayerKey&) = default;
};

// The key text a player's record is stored under: "guest", or the id in decimal.
[[nodiscard]] std::string player_key_string(const PlayerKey& player);
// The log form: Guest, or Person(7).
[[nodiscard]] std::string player_key_debug(const PlayerKey& player);

}  // namespace vg_core

template <>
struct fmt::formatter<vg_core::PlayerKey> : fmt::formatter<std::string> {
    template <typename Ctx>
    auto format(const vg_core::PlayerKey& player, Ctx& ctx) const {
        return fmt::formatter<std::string>::format(vg_core::player_key_debug(player), ctx);
    }
};
