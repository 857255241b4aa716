// The Marble Glide shop and the changes to a player's record: finished runs, upgrade
// and style purchases, style choice, and what a new run takes from the record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "vg_core/marbleglide/progress.hpp"

namespace vg_core::marbleglide {

struct MarbleStyle {
    std::string_view key;
    std::string_view name;
    uint64_t price = 0;
};

inline constexpr std::string_view GLASS_STYLE = "glass";

inline constexpr std::array<MarbleStyle, 4> MARBLE_STYLES = {{
    {"glass", "Clear glass", 0},
    {"ember", "Ember", 300},
    {"lagoon", "Lagoon", 300},
    {"starry", "Starry night", 800},
}};

// By upgrade index: 0 push, 1 coinValue, 2 topSpeed.
inline constexpr size_t UPGRADE_COUNT = 3;
inline constexpr std::array<std::string_view, UPGRADE_COUNT> UPGRADE_KEYS = {"push", "coinValue",
                                                                             "topSpeed"};
inline constexpr uint8_t MAX_UPGRADE_LEVEL = 5;
// Price of the next level by the current level.
inline constexpr std::array<uint64_t, MAX_UPGRADE_LEVEL> UPGRADE_PRICES = {100, 250, 500, 1000,
                                                                           2000};

// A finished run's wallet coins and points.
struct RunFinished {
    uint64_t coins = 0;
    uint64_t points = 0;
};
struct BuyUpgrade {
    size_t index = 0;  // 0 to 2
};
struct BuyStyle {
    std::string key;
};
struct PickStyle {
    std::string key;
};
using ShopAction = std::variant<RunFinished, BuyUpgrade, BuyStyle, PickStyle>;

struct RunRecorded {
    bool is_new_best = false;
    uint64_t previous_best = 0;
};
struct UpgradeBought {
    uint8_t level = 0;  // 1 to 5
};
// A style was bought or chosen.
struct Done {};

enum class RefusalReason : uint8_t {
    NotEnoughCoins = 0,
    HighestLevel = 1,
    StyleOwned = 2,
    StyleNotOwned = 3,
    NoSuchStyle = 4,
};
struct Refused {
    RefusalReason reason = RefusalReason::NotEnoughCoins;
};
using ShopResult = std::variant<RunRecorded, UpgradeBought, Done, Refused>;

// Every action is relative (adds, buys if affordable, chooses if owned), so the store
// can apply it again to a freshly read record. A refused action changes nothing.
[[nodiscard]] ShopResult apply_shop_action(Progress& progress, const ShopAction& action);

// min(stored level, 5), 0 when missing; index must be 0 to 2.
[[nodiscard]] uint8_t upgrade_level(const Progress& progress, size_t index);

// The three levels packed for a new run: push in bits 0-7, coinValue 8-15, topSpeed 16-23.
[[nodiscard]] uint32_t upgrade_levels(const Progress& progress);

// The style to draw: the chosen one when it exists and is owned, else clear glass.
[[nodiscard]] const MarbleStyle& marble_style(const Progress& progress);

}  // namespace vg_core::marbleglide
