/*
 * Draws repeatable random numbers from a 32-bit state. pick_below and seven_bag both build on
 * next_unit, so the same seed and the same order of calls give the same results.
 */
#include "vg_core/random.hpp"

#include <cmath>

namespace vg_core {

double next_unit(Mulberry32& rng) {
    rng.state += MULBERRY32_INCREMENT;
    rng.draws += 1;
    uint32_t t = rng.state;
    t = (t ^ (t >> 15)) * (t | 1u);
    t = t ^ (t + (t ^ (t >> 7)) * (t | 61u));
    const uint32_t r = t ^ (t >> 14);
    // The factor is 2^-32, so the result is at least 0 and below 1.
    return static_cast<double>(r) * 2.3283064365386963e-10;
}

uint32_t pick_below(Mulberry32& rng, uint32_t n) {
    const double u = next_unit(rng);
    auto index = static_cast<uint32_t>(u * static_cast<double>(n));
    // With n of 0, n - 1 wraps to the largest value and the result is 0.
    return index > n - 1 ? n - 1 : index;
}

std::vector<uint8_t> seven_bag(uint32_t seed) {
    Mulberry32 rng = Mulberry32::seeded(seed);
    std::vector<uint8_t> bag = {0, 1, 2, 3, 4, 5, 6};
    // Fisher-Yates shuffle: u of 0.5 at i = 6 gives j = 3 and swaps slots 6 and 3. Another draw
    // order would change the pieces of existing seeds.
    for (int i = 6; i >= 1; --i) {
        const double u = next_unit(rng);
        const auto j = static_cast<int>(std::floor(u * (i + 1)));
        std::swap(bag[i], bag[j]);
    }
    return bag;
}

}  // namespace vg_core
