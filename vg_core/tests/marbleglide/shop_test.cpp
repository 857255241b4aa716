/*
 * Exercises the marble shop by building a Progress record, handing it with one action to
 * apply_shop_action, and then checking two things: the variant that comes back and the record
 * itself, which the call changes in place. A refused action must return a reason and leave the
 * record as it was, so several tests keep a copy from before the call and compare whole records.
 * The helpers below set up the wallet and turn a result into an optional reason. The remaining
 * tests read the record through marble_style, upgrade_level and upgrade_levels, which must cope
 * with stored values the shop would not have written.
 */
#include "vg_core/marbleglide/shop.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace vg_core::marbleglide;

namespace {

// The other fields keep their defaults, which the tests build on: no owned styles, no upgrades,
// and glass as the chosen style.
Progress with_coins(uint64_t coins) {
    Progress p;
    p.coins = coins;
    return p;
}

// Maps a result that is not a refusal to nullopt. Comparing the return value with a reason
// therefore fails cleanly when the action succeeded, where std::get would throw.
std::optional<RefusalReason> refusal(const ShopResult& r) {
    if (const auto* refused = std::get_if<Refused>(&r)) return refused->reason;
    return std::nullopt;
}

}  // namespace

TEST(MarbleShop, tables_hold_the_styles_and_prices) {
    ASSERT_EQ(MARBLE_STYLES.size(), 4u);
    EXPECT_EQ(MARBLE_STYLES[0].key, "glass");
    EXPECT_EQ(MARBLE_STYLES[0].name, "Clear glass");
    EXPECT_EQ(MARBLE_STYLES[0].price, 0u);
    EXPECT_EQ(MARBLE_STYLES[1].key, "ember");
    EXPECT_EQ(MARBLE_STYLES[1].name, "Ember");
    EXPECT_EQ(MARBLE_STYLES[1].price, 300u);
    EXPECT_EQ(MARBLE_STYLES[2].key, "lagoon");
    EXPECT_EQ(MARBLE_STYLES[2].name, "Lagoon");
    EXPECT_EQ(MARBLE_STYLES[2].price, 300u);
    EXPECT_EQ(MARBLE_STYLES[3].key, "starry");
    EXPECT_EQ(MARBLE_STYLES[3].name, "Starry night");
    EXPECT_EQ(MARBLE_STYLES[3].price, 800u);
    EXPECT_EQ(UPGRADE_KEYS[0], "push");
    EXPECT_EQ(UPGRADE_KEYS[1], "coinValue");
    EXPECT_EQ(UPGRADE_KEYS[2], "topSpeed");
    // The sum is the cost of taking one upgrade from level 0 to level 5. The climbing test below
    // hands out exactly this amount and expects nothing to be left.
    uint64_t total = 0;
    for (const uint64_t price : UPGRADE_PRICES) total += price;
    EXPECT_EQ(total, 3850u);
}

TEST(MarbleShop, default_record_draws_clear_glass) {
    const Progress p;
    EXPECT_EQ(marble_style(p).key, "glass");
    EXPECT_EQ(upgrade_levels(p), 0u);
}

TEST(MarbleShop, upgrades_climb_through_their_prices_to_level_5) {
    for (size_t index = 0; index < UPGRADE_COUNT; ++index) {
        // Each upgrade starts from a fresh record, so the three climbs share neither coins nor
        // levels.
        Progress p = with_coins(3850);
        for (uint8_t level = 1; level <= 5; ++level) {
            const uint64_t coins = p.coins;
            const auto r = apply_shop_action(p, BuyUpgrade{index});
            ASSERT_TRUE(std::holds_alternative<UpgradeBought>(r));
            EXPECT_EQ(std::get<UpgradeBought>(r).level, level);
            // Prices are indexed by the level already held: going from level 0 to 1 costs
            // UPGRADE_PRICES[0], hence the minus one.
            EXPECT_EQ(coins - p.coins, UPGRADE_PRICES[level - 1]);
            EXPECT_EQ(upgrade_level(p, index), level);
        }
        EXPECT_EQ(p.coins, 0u);
        // With a full wallet the refusal can't be blamed on missing coins, so the check isolates
        // the level limit.
        p.coins = 1000000;
        const Progress before = p;
        EXPECT_EQ(refusal(apply_shop_action(p, BuyUpgrade{index})), RefusalReason::HighestLevel);
        EXPECT_EQ(p, before);
    }
}

TEST(MarbleShop, buying_an_upgrade_needs_its_price) {
    struct Case {
        uint64_t coins;
        bool bought;
        uint64_t left;
    };
    // The first level costs 100, so 99 is refused, 100 is just enough and 101 leaves 1. The price
    // itself must be accepted, which a strict comparison would get wrong.
    const Case cases[] = {{99, false, 99}, {100, true, 0}, {101, true, 1}, {0, false, 0}};
    for (const Case& c : cases) {
        Progress p = with_coins(c.coins);
        // Index 1 is the "coinValue" entry of UPGRADE_KEYS, the key under which the level is
        // stored.
        const auto r = apply_shop_action(p, BuyUpgrade{1});
        if (c.bought) {
            EXPECT_TRUE(std::holds_alternative<UpgradeBought>(r)) << c.coins;
            EXPECT_EQ(p.upgrades.at("coinValue"), 1);
        } else {
            EXPECT_EQ(refusal(r), RefusalReason::NotEnoughCoins) << c.coins;
            // A refused purchase must not leave a level 0 entry behind in the map.
            EXPECT_TRUE(p.upgrades.empty());
        }
        EXPECT_EQ(p.coins, c.left);
    }
}

TEST(MarbleShop, stored_levels_above_5_count_as_5_and_are_refused) {
    Progress p = with_coins(100000);
    // Levels are written straight into the map, bypassing the shop, to stand for a record that
    // holds a value above the limit. "coinValue" is left out to show that a missing key reads as
    // level 0.
    p.upgrades["push"] = 2;
    p.upgrades["topSpeed"] = 9;
    EXPECT_EQ(upgrade_level(p, 0), 2);
    EXPECT_EQ(upgrade_level(p, 1), 0);
    EXPECT_EQ(upgrade_level(p, 2), 5);
    EXPECT_EQ(refusal(apply_shop_action(p, BuyUpgrade{2})), RefusalReason::HighestLevel);
    // The limit applies when a level is read. The stored 9 stays as it is, even after a refused
    // purchase.
    EXPECT_EQ(p.upgrades.at("topSpeed"), 9);
    p.upgrades["topSpeed"] = 5;
    EXPECT_EQ(upgrade_levels(p), 327682u);  // 2 + 5 × 65536
    // Each upgrade takes one byte, lowest index first. Without the limit, 200 would land in the
    // second byte; with it the packed value is 2 + 5 × 256 + 5 × 65536 = 328962.
    p.upgrades["coinValue"] = 200;
    EXPECT_EQ(upgrade_levels(p), 2u | 5u << 8 | 5u << 16);
}

TEST(MarbleShop, style_purchases_and_choices) {
    struct Case {
        const char* name;
        ShopAction action;
        uint64_t coins;
        std::vector<std::string> owned;
        std::optional<RefusalReason> refused;
        std::string style_after;
        uint64_t coins_after;
    };
    // Buying also selects the style, as the ember row shows. Glass counts as owned without being
    // listed, so buying it is refused while picking it works. Keys match by exact case, and 799
    // coins fall one short of starry's 800.
    const Case cases[] = {
        {"buy ember", BuyStyle{"ember"}, 300, {}, std::nullopt, "ember", 0},
        {"buy starry short",
         BuyStyle{"starry"},
         799,
         {},
         RefusalReason::NotEnoughCoins,
         "glass",
         799},
        {"buy glass", BuyStyle{"glass"}, 5000, {}, RefusalReason::StyleOwned, "glass", 5000},
        {"buy owned",
         BuyStyle{"lagoon"},
         5000,
         {"lagoon"},
         RefusalReason::StyleOwned,
         "glass",
         5000},
        {"buy unknown", BuyStyle{"gold"}, 5000, {}, RefusalReason::NoSuchStyle, "glass", 5000},
        {"buy by other case",
         BuyStyle{"Ember"},
         5000,
         {},
         RefusalReason::NoSuchStyle,
         "glass",
         5000},
        {"pick owned", PickStyle{"lagoon"}, 0, {"lagoon"}, std::nullopt, "lagoon", 0},
        {"pick glass", PickStyle{"glass"}, 0, {"ember"}, std::nullopt, "glass", 0},
        {"pick not owned",
         PickStyle{"lagoon"},
         5000,
         {"ember"},
         RefusalReason::StyleNotOwned,
         "glass",
         5000},
        {"pick unknown", PickStyle{""}, 0, {}, RefusalReason::NoSuchStyle, "glass", 0},
    };
    for (const Case& c : cases) {
        Progress p = with_coins(c.coins);
        p.styles = c.owned;
        const Progress before = p;
        const auto r = apply_shop_action(p, c.action);
        // For rows that should succeed both sides are nullopt, so this one comparison serves both
        // outcomes.
        EXPECT_EQ(refusal(r), c.refused) << c.name;
        EXPECT_EQ(p.style, c.style_after) << c.name;
        EXPECT_EQ(p.coins, c.coins_after) << c.name;
        if (c.refused) {
            EXPECT_EQ(p, before) << c.name;
        } else {
            EXPECT_TRUE(std::holds_alternative<Done>(r)) << c.name;
        }
    }
}

TEST(MarbleShop, a_bought_style_is_owned_in_order_of_purchase) {
    // 1100 is 800 for starry plus 300 for ember, so both purchases pass and the wallet ends at
    // zero.
    Progress p = with_coins(1100);
    ASSERT_TRUE(std::holds_alternative<Done>(apply_shop_action(p, BuyStyle{"starry"})));
    ASSERT_TRUE(std::holds_alternative<Done>(apply_shop_action(p, BuyStyle{"ember"})));
    // The purchase order differs from the order in the style table, so a list sorted by table
    // position would fail here.
    EXPECT_EQ(p.styles, (std::vector<std::string>{"starry", "ember"}));
    EXPECT_EQ(p.style, "ember");
    EXPECT_EQ(p.coins, 0u);
    EXPECT_EQ(marble_style(p).name, "Ember");
    ASSERT_TRUE(std::holds_alternative<Done>(apply_shop_action(p, PickStyle{"starry"})));
    EXPECT_EQ(marble_style(p).name, "Starry night");
}

TEST(MarbleShop, style_to_draw_falls_back_to_glass) {
    struct Case {
        std::string style;
        std::vector<std::string> owned;
        std::string_view drawn;
    };
    // A style is drawn when it is both in the table and owned. "ember" without ownership fails the
    // second condition, and "rainbow" fails the first although it is listed as owned.
    const Case cases[] = {
        {"glass", {}, "glass"},         {"ember", {"ember"}, "ember"},     {"ember", {}, "glass"},
        {"lagoon", {"ember"}, "glass"}, {"rainbow", {"rainbow"}, "glass"}, {"", {}, "glass"},
    };
    for (const Case& c : cases) {
        Progress p;
        p.style = c.style;
        p.styles = c.owned;
        EXPECT_EQ(marble_style(p).key, c.drawn) << c.style;
    }
}

TEST(MarbleShop, finished_runs_add_coins_and_keep_the_best) {
    Progress p = with_coins(10);
    p.best = 500;
    p.runs = 3;

    // The first value is coins, the second the score: 10 + 25 gives 35 coins. Equalling the best
    // of 500 is not a new best.
    auto r = std::get<RunRecorded>(apply_shop_action(p, RunFinished{25, 500}));
    EXPECT_FALSE(r.is_new_best);
    EXPECT_EQ(r.previous_best, 500u);
    EXPECT_EQ(p.best, 500u);
    EXPECT_EQ(p.coins, 35u);
    EXPECT_EQ(p.runs, 4u);

    r = std::get<RunRecorded>(apply_shop_action(p, RunFinished{0, 501}));
    EXPECT_TRUE(r.is_new_best);
    // The result carries the best from before the run, while the record already holds 501.
    EXPECT_EQ(r.previous_best, 500u);
    EXPECT_EQ(p.best, 501u);

    // A poor run still counts towards the number of runs but must not lower the best.
    r = std::get<RunRecorded>(apply_shop_action(p, RunFinished{0, 10}));
    EXPECT_FALSE(r.is_new_best);
    EXPECT_EQ(r.previous_best, 501u);
    EXPECT_EQ(p.best, 501u);
    EXPECT_EQ(p.runs, 6u);
}

TEST(MarbleShop, wallet_and_runs_saturate) {
    const uint64_t max64 = std::numeric_limits<uint64_t>::max();
    // Adding 10 to a wallet 5 below the maximum would wrap round to 4 in plain unsigned
    // arithmetic. The sum has to stop at the maximum, as must the run counter, which would wrap to
    // 0.
    Progress p = with_coins(max64 - 5);
    p.runs = std::numeric_limits<uint32_t>::max();
    (void)apply_shop_action(p, RunFinished{10, 1});
    EXPECT_EQ(p.coins, max64);
    EXPECT_EQ(p.runs, std::numeric_limits<uint32_t>::max());
    (void)apply_shop_action(p, RunFinished{max64, 1});
    // Starting from a full wallet, adding the maximum again would wrap to one less than the
    // maximum, so this catches a limit that handles small overflows alone.
    EXPECT_EQ(p.coins, max64);
}

TEST(MarbleShop, unknown_members_survive_every_action) {
    Progress p = with_coins(1000);
    // Members under keys the game does not know are kept in extra. The 1000 coins cover both
    // purchases (300 and 100), so the actions really change the record around it.
    p.extra["future"] = ExtraValue(7);
    (void)apply_shop_action(p, BuyStyle{"ember"});
    (void)apply_shop_action(p, BuyUpgrade{0});
    (void)apply_shop_action(p, RunFinished{1, 2});
    ASSERT_EQ(p.extra.size(), 1u);
    EXPECT_EQ(p.extra.at("future"), ExtraValue(7));
}
