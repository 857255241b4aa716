// Score ids: two SipHash-1-3 halves under random per-process keys, over the wall
// clock in nanoseconds, a process-wide counter, the half's number and the process id.
#include <fmt/format.h>
#if defined(_WIN32)
// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on
#else
#include <openssl/rand.h>
#include <unistd.h>
#endif

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "vg_base/panic.hpp"
#include "vg_family/sync/handle.hpp"

namespace vg_family::sync {

namespace {

// Makes ids differ in their input even when two are made at the same clock reading.
std::atomic<uint64_t> id_counter{0};

struct SipKey {
    uint64_t k0 = 0, k1 = 0;
};

// b must be from 1 to 63: a 0 would shift by 64, which is undefined. The callers use 13, 16, 17,
// 21 and 32.
uint64_t rotl(uint64_t x, int b) {
    return (x << b) | (x >> (64 - b));
}

// The order of the steps is part of the algorithm; the two halves mix apart first and then cross
// over, so moving a line across that point changes the hash.
void sip_round(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3) {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
}

}  // namespace

// SipHash with one compression and three finalization rounds.
uint64_t siphash13(uint64_t k0, uint64_t k1, const unsigned char* data, std::size_t size) {
    uint64_t v0 = k0 ^ 0x736f6d6570736575ull, v1 = k1 ^ 0x646f72616e646f6dull;
    uint64_t v2 = k0 ^ 0x6c7967656e657261ull, v3 = k1 ^ 0x7465646279746573ull;
    const std::size_t whole = size - size % 8;
    for (std::size_t i = 0; i < whole; i += 8) {
        // The word is built byte by byte, lowest first, so the result depends neither on the
        // machine's byte order nor on the alignment of data.
        uint64_t m = 0;
        for (int b = 0; b < 8; ++b) m |= static_cast<uint64_t>(data[i + b]) << (8 * b);
        v3 ^= m;
        sip_round(v0, v1, v2, v3);
        v0 ^= m;
    }
    // The last block carries the size's low byte on top and the 0 to 7 leftover bytes below. For
    // the 36 bytes of a score id, whole is 32, four bytes fill the low half and 36 goes into the
    // top byte. A size divisible by 8 still gets this block.
    uint64_t last = static_cast<uint64_t>(size & 0xff) << 56;
    for (std::size_t i = whole; i < size; ++i)
        last |= static_cast<uint64_t>(data[i]) << (8 * (i - whole));
    v3 ^= last;
    sip_round(v0, v1, v2, v3);
    v0 ^= last;
    v2 ^= 0xff;
    for (int r = 0; r < 3; ++r) sip_round(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

namespace {

// Drawn once, on first use, and kept for the life of the process; the static's initialization is
// thread-safe.
const std::array<SipKey, 2>& half_keys() {
    static const std::array<SipKey, 2> keys = [] {
        std::array<SipKey, 2> k;
#if defined(_WIN32)
        const NTSTATUS got = BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(k.data()), sizeof(k),
                                             BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        VG_ASSERT(BCRYPT_SUCCESS(got), "no random bytes for score ids");
#else
        VG_ASSERT(RAND_bytes(reinterpret_cast<unsigned char*>(k.data()), sizeof(k)) == 1,
                  "no random bytes for score ids");
#endif
        return k;
    }();
    return keys;
}

uint32_t process_id() {
#if defined(_WIN32)
    return static_cast<uint32_t>(GetCurrentProcessId());
#else
    return static_cast<uint32_t>(getpid());
#endif
}

// t is the 128-bit nanosecond count as its low and high halves.
uint64_t score_id_half(uint64_t t_low, uint64_t t_high, uint64_t c, uint64_t part) {
    // Four 8-byte fields and a 4-byte process id make 36 bytes, written without gaps so no
    // uninitialized byte is hashed.
    unsigned char bytes[36];
    auto put = [&bytes](std::size_t at, uint64_t v, int n) {
        for (int b = 0; b < n; ++b) bytes[at + b] = static_cast<unsigned char>(v >> (8 * b));
    };
    put(0, t_low, 8);
    put(8, t_high, 8);
    put(16, c, 8);
    put(24, part, 8);
    put(32, process_id(), 4);
    // part must be 1 or 2, as it also picks the key.
    const SipKey& key = half_keys()[part - 1];
    return siphash13(key.k0, key.k1, bytes, sizeof(bytes));
}

}  // namespace

// Needs no lock, since the counter is atomic.
std::string new_score_id() {
    const uint64_t c = id_counter.fetch_add(1);
    // A clock set before 1970 gives a negative count, which is taken as 0 below.
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    // 64 bits of nanoseconds last until 2262, so the high half of the 128-bit time is 0.
    const uint64_t t_low = ns < 0 ? 0 : static_cast<uint64_t>(ns);
    // Each half is padded with zeros to 16 digits, so an id is always 32 hex characters.
    return fmt::format("{:016x}{:016x}", score_id_half(t_low, 0, c, 1),
                       score_id_half(t_low, 0, c, 2));
}

}  // namespace vg_family::sync
