// The two seeded generators every random choice of the game rules comes from.
// Both are exact algorithms: saved games hold their state, so a resumed game deals
// exactly what the uninterrupted one would have.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vg_core {

// 32-bit generator yielding doubles in [0, 1), with a count of the draws taken.
struct Mulberry32 {
    uint32_t state = 0;
    uint64_t draws = 0;

    static Mulberry32 seeded(uint32_t seed) { return Mulberry32{seed, 0}; }

    friend bool operator==(const Mulberry32&, const Mulberry32&) = default;
};

// 64-bit stepping generator; its mixing function doubles as a stateless hash.
struct SplitMix64 {
    uint64_t state = 0;

    friend bool operator==(const SplitMix64&, const SplitMix64&) = default;
};

inline constexpr uint32_t MULBERRY32_INCREMENT = 0x6D2B79F5u;
inline constexpr uint64_t SPLITMIX64_INCREMENT = 0x9E3779B97F4A7C15ull;

// Advances once; returns u with 0 <= u < 1 and counts the draw.
double next_unit(Mulberry32& rng);
// One draw turned into an index in 0..n-1 (n at least 1).
uint32_t pick_below(Mulberry32& rng, uint32_t n);

// Fisher-Yates from the back on a copy: n items take n - 1 draws.
template <typename T>
[[nodiscard]] std::vector<T> shuffle_copy(const std::vector<T>& items, Mulberry32& rng) {
    std::vector<T> out = items;
    for (size_t i = out.size(); i-- > 1;) {
        const size_t j = pick_below(rng, static_cast<uint32_t>(i + 1));
        std::swap(out[i], out[j]);
    }
    return out;
}

// The seven-piece bag: kinds 0..6 shuffled by a generator seeded for that bag alone.
[[nodiscard]] std::vector<uint8_t> seven_bag(uint32_t seed);

[[nodiscard]] constexpr uint64_t mix64(uint64_t z) {
    z ^= z >> 30;
    z *= 0xBF58476D1CE4E5B9ull;
    z ^= z >> 27;
    z *= 0x94D049BB133111EBull;
    z ^= z >> 31;
    return z;
}

inline uint64_t next_u64(SplitMix64& rng) {
    rng.state += SPLITMIX64_INCREMENT;
    return mix64(rng.state);
}

// Stateless: a double in [0, 1) with 53 random bits.
[[nodiscard]] inline double hash_unit(uint64_t seed, uint64_t index, uint64_t offset) {
    const uint64_t z = mix64(seed + index * SPLITMIX64_INCREMENT + offset);
    return static_cast<double>(z >> 11) * 1.1102230246251565e-16;
}

}  // namespace vg_core
