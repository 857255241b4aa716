/*
 * Applies shop actions and run results to a player's progress. apply_shop_action picks the apply
 * overload for the action held in the variant, and the purchase and pick overloads finish their
 * checks before changing anything, so a refusal leaves progress as it was. The readers at the end
 * tolerate odd stored data by capping levels and falling back to the glass style.
 */
#include "vg_core/marbleglide/shop.hpp"

#include <algorithm>

#include "vg_base/panic.hpp"
#include "vg_base/saturating.hpp"

namespace vg_core::marbleglide {

namespace {

const MarbleStyle* find_style(std::string_view key) {
    for (const MarbleStyle& style : MARBLE_STYLES) {
        if (style.key == key) {
            return &style;
        }
    }
    return nullptr;
}

// Glass counts as owned without being listed in styles.
bool owns_style(const Progress& progress, std::string_view key) {
    return key == GLASS_STYLE ||
           std::find(progress.styles.begin(), progress.styles.end(), key) != progress.styles.end();
}

// Returns the level uncapped, with a missing entry read as 0.
uint8_t stored_level(const Progress& progress, size_t index) {
    VG_ASSERT(index < UPGRADE_COUNT, "upgrade index {} out of range", index);
    const auto it = progress.upgrades.find(std::string(UPGRADE_KEYS[index]));
    return it == progress.upgrades.end() ? 0 : it->second;
}

ShopResult apply(Progress& p, const RunFinished& a) {
    p.coins = vg::saturating_add(p.coins, a.coins);
    p.runs = vg::saturating_add(p.runs, uint32_t{1});
    // Built before best is updated, so it carries the previous best. Equalling the best is not a
    // record: 500 against 500 gives false.
    const RunRecorded recorded{p.best < a.points, p.best};
    p.best = std::max(p.best, a.points);
    return recorded;
}

ShopResult apply(Progress& p, const BuyUpgrade& a) {
    const uint8_t level = stored_level(p, a.index);
    if (level >= MAX_UPGRADE_LEVEL) {
        return Refused{RefusalReason::HighestLevel};
    }
    // The current level indexes the price of the next one; the check above keeps it below
    // MAX_UPGRADE_LEVEL.
    const uint64_t price = UPGRADE_PRICES[level];
    // Must come before the subtraction, which would wrap around on unsigned coins.
    if (p.coins < price) {
        return Refused{RefusalReason::NotEnoughCoins};
    }
    p.coins -= price;
    const auto next = static_cast<uint8_t>(level + 1);
    p.upgrades[std::string(UPGRADE_KEYS[a.index])] = next;
    return UpgradeBought{next};
}

ShopResult apply(Progress& p, const BuyStyle& a) {
    const MarbleStyle* style = find_style(a.key);
    if (style == nullptr) {
        return Refused{RefusalReason::NoSuchStyle};
    }
    // Ownership is tested before money, so an owned style is reported as such even to a player who
    // could not afford it.
    if (owns_style(p, a.key)) {
        return Refused{RefusalReason::StyleOwned};
    }
    if (p.coins < style->price) {
        return Refused{RefusalReason::NotEnoughCoins};
    }
    p.coins -= style->price;
    p.styles.push_back(a.key);
    // A bought style is put on at once.
    p.style = a.key;
    return Done{};
}

ShopResult apply(Progress& p, const PickStyle& a) {
    if (find_style(a.key) == nullptr) {
        return Refused{RefusalReason::NoSuchStyle};
    }
    if (!owns_style(p, a.key)) {
        return Refused{RefusalReason::StyleNotOwned};
    }
    p.style = a.key;
    return Done{};
}

}  // namespace

ShopResult apply_shop_action(Progress& progress, const ShopAction& action) {
    // A new action type needs its own apply overload, or this visit does not compile.
    return std::visit([&](const auto& a) { return apply(progress, a); }, action);
}

uint8_t upgrade_level(const Progress& progress, size_t index) {
    return std::min(stored_level(progress, index), MAX_UPGRADE_LEVEL);
}

// Packs one level per byte with index 0 lowest, as new_run_state unpacks them: levels 1, 2, 3 give
// 0x030201.
uint32_t upgrade_levels(const Progress& progress) {
    return static_cast<uint32_t>(upgrade_level(progress, 0)) |
           static_cast<uint32_t>(upgrade_level(progress, 1)) << 8 |
           static_cast<uint32_t>(upgrade_level(progress, 2)) << 16;
}

const MarbleStyle& marble_style(const Progress& progress) {
    // The first table entry must stay the glass style, since it is the fallback for an unknown or
    // unowned choice.
    const MarbleStyle& glass = MARBLE_STYLES[0];
    const MarbleStyle* chosen = find_style(progress.style);
    if (chosen == nullptr || chosen->key == GLASS_STYLE || !owns_style(progress, chosen->key)) {
        return glass;
    }
    return *chosen;
}

}  // namespace vg_core::marbleglide
