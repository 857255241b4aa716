// Typed asset handles. Handles from AssetServer::load and from Assets<T>::add share
// one type but never one id (server ids have the top bit set).
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

inline constexpr uint64_t SERVER_HANDLE_BIT = uint64_t{1} << 63;

template <typename T>
struct Handle {
    uint64_t id = 0;  // 0: no asset
    [[nodiscard]] bool is_valid() const { return id != 0; }
    [[nodiscard]] bool from_server() const { return (id & SERVER_HANDLE_BIT) != 0; }
    friend bool operator==(const Handle&, const Handle&) = default;
    friend auto operator<=>(const Handle&, const Handle&) = default;
};

}  // namespace engine

template <typename T>
struct std::hash<engine::Handle<T>> {
    size_t operator()(const engine::Handle<T>& h) const noexcept {
        return std::hash<uint64_t>{}(h.id);
    }
};
