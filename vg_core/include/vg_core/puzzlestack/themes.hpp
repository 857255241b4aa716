// The ten Puzzle Stack colour themes, one per level in turn, read by the screen.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vg_core::puzzlestack {

// colors[0] is the accent used outside the cells; colors[1..7] colour board cells 1 to 7.
struct Theme {
    std::string_view name;
    std::array<uint32_t, 8> colors;  // 0xRRGGBB
};

inline constexpr std::array<Theme, 10> THEMES = {{
    {"Arcade", {0xF5C542, 0xF452A8, 0xD1AD1D, 0x02D5E1, 0x8BE86F, 0xE64849, 0x869AFE, 0xFEDCC6}},
    {"Lagoon", {0x0CD0CF, 0x5FEAAC, 0x08B49F, 0x39FAFF, 0xE3A54D, 0x098EA3, 0x65CCFE, 0xE8686A}},
    {"Sunset", {0xFFA586, 0xFFAF77, 0x8D80FC, 0xB7D3FE, 0xFE7480, 0xFFDBD1, 0xDAAA20, 0xC851BF}},
    {"Meadow", {0x7BCF62, 0xBDB43D, 0xD75849, 0x87D46F, 0x0C9DC3, 0x01E8EE, 0x04B690, 0xFFDEAE}},
    {"Candy", {0xFF9ECA, 0x07B2B6, 0xFED8E8, 0xE6A266, 0x5481CE, 0xE8ACF7, 0xDB7078, 0x8EE4A6}},
    {"Ember", {0xFEA58E, 0xC968E7, 0xFFC96E, 0xFF7389, 0xFFDBC9, 0xBDB503, 0xE8463A, 0x0AD6DB}},
    {"Glacier", {0x30CAFE, 0x8377C4, 0x71CBFF, 0x02A0AD, 0xE6D17C, 0x5BA5F1, 0xB4EBFF, 0x08C5BD}},
    {"Neon", {0xD3AAFF, 0x72FF74, 0xBDB503, 0x746EFF, 0xFFACA3, 0x0CA1A4, 0xFFBCF6, 0x04A9F7}},
    {"Orchard", {0xFDAA47, 0xFFC6A0, 0xFF7291, 0xC7F172, 0xD0AE2F, 0x7D72E3, 0xFFA1F4, 0xED674A}},
    {"Galaxy", {0xBFB1FF, 0xB6BCFF, 0xE166A3, 0xFFC6A0, 0x3FA5FE, 0xFED7F8, 0x00C4C8, 0x986DCA}},
}};

// Row (level - 1) mod 10; level 0 counts as level 1.
[[nodiscard]] constexpr const Theme& theme_for_level(uint32_t level) {
    return THEMES[(level == 0 ? 0 : level - 1) % THEMES.size()];
}

}  // namespace vg_core::puzzlestack
