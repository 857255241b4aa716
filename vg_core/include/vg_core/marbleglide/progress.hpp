// A player's lasting Marble Glide record: wallet, best score, runs, upgrades and styles.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vg_core/json/value.hpp"

namespace vg_core::marbleglide {

// A stored member the program does not know, kept to be written back unchanged.
using ExtraValue = json::Value;

struct Progress {
    uint64_t coins = 0;
    uint64_t best = 0;
    uint32_t runs = 0;
    // Bought level by upgrade key ("push", "coinValue", "topSpeed"); missing means 0.
    std::map<std::string, uint8_t> upgrades;
    // Styles bought, in order of purchase; "glass" is owned from the start and never listed.
    std::vector<std::string> styles;
    std::string style = "glass";
    std::map<std::string, ExtraValue> extra;

    friend bool operator==(const Progress&, const Progress&) = default;
};

}  // namespace vg_core::marbleglide
