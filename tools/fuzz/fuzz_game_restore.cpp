// Restores Blockdrop and Puzzle Stack games from arbitrary records and plays them a
// while: no record the store can hand over may crash, hang or misbehave the rules.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "vg_core/blockdrop/record.hpp"
#include "vg_core/blockdrop/rules.hpp"
#include "vg_core/puzzlestack/falling.hpp"
#include "vg_core/puzzlestack/pieces.hpp"
#include "vg_core/puzzlestack/record.hpp"
#include "vg_core/puzzlestack/rotation.hpp"

namespace {

// Hands out the input's bytes in order, zeros once they run out.
struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    uint8_t u8() { return at < size ? data[at++] : 0; }
    // Puts the bytes together with the first one highest: 0x01 then 0x02 read as a uint16_t give
    // 0x0102, or 258. If the input ends after the first byte, the result is 0x0100.
    template <typename T>
    T get() {
        T v{};
        for (size_t i = 0; i < sizeof(T); ++i)
            v = static_cast<T>((static_cast<uint64_t>(v) << 8) | u8());
        return v;
    }
    // Any bit pattern can come out, infinities and NaN included.
    double f64() {
        const uint64_t bits = get<uint64_t>();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    // Mostly small values, so that records pass the checks often enough to be played.
    uint8_t small(uint8_t limit) {
        // Bytes below 224 are reduced and the other 32 of 256 pass unchanged: with limit 8, 203
        // gives 3 but 230 stays 230. The limit must not be 0.
        const uint8_t v = u8();
        return v < 224 ? static_cast<uint8_t>(v % limit) : v;
    }
};

// Fills a record field by field from the input, then plays it if the check accepts it. The order
// of the reads fixes what each input byte means, so changing it gives saved inputs another
// meaning.
void fuzz_blockdrop(Bytes& in) {
    using namespace vg_core::blockdrop;
    Saved s;
    // A byte below 150 leaves the cell empty and uses no second byte. Once the input has run out,
    // the remaining cells are therefore empty.
    for (auto& row : s.grid)
        for (uint8_t& cell : row) cell = in.u8() < 150 ? 0 : in.small(8);
    // Usually 0 to 4, but one byte value in eight passes unreduced, so the check also meets trays
    // of up to 255 slots.
    const uint8_t slots = in.small(5);
    for (uint8_t i = 0; i < slots; ++i) {
        if (in.u8() < 40) {
            s.tray.emplace_back(std::nullopt);
            continue;
        }
        const uint8_t pick = in.u8();
        // The modulo keeps the index inside SHAPES. Bytes from SHAPE_COUNT * 6 up get the fixed
        // name with its trailing space instead.
        std::string name = pick < SHAPE_COUNT * 6 ? std::string(SHAPES[pick % SHAPE_COUNT].name)
                                                  : std::string("dot ");
        s.tray.emplace_back(SavedPiece{name, in.small(8)});
    }
    s.score = in.get<uint32_t>();
    s.combo = in.get<uint32_t>();
    s.lines = in.get<uint32_t>();
    s.placed = in.get<uint32_t>();
    s.best_combo = in.get<uint32_t>();
    s.second_chance = in.u8() & 1;
    s.plan = in.u8() & 1;
    s.clear_plan = in.u8() & 1;
    s.plan_hits = in.get<uint32_t>();
    s.plan_broken = in.u8() & 1;
    s.perfects = in.get<uint32_t>();
    s.seed = in.get<uint32_t>();
    s.rng = in.get<uint32_t>();
    s.draws = in.get<uint64_t>();
    auto game = check_restored_board(s);
    if (!game) return;
    // At most 40 rounds, and using the second chance takes one of them. The remainders of signed
    // bytes run from -8 to 8 and from -9 to 9, so negative positions are tried too.
    for (int i = 0; i < 40; ++i) {
        if (game->stuck) {
            if (!use_second_chance(*game)) break;
            continue;
        }
        (void)place_piece(*game, in.small(4), static_cast<int8_t>(in.u8()) % 9,
                          static_cast<int8_t>(in.u8()) % 10);
    }
    (void)blockdrop_saved_record(*game);
}

void fuzz_puzzlestack(Bytes& in) {
    using namespace vg_core::puzzlestack;
    Saved s;
    s.seed = in.get<uint32_t>();
    // Mostly the right number of cells, otherwise any count from 0 to 255, so that boards of a
    // wrong size reach the restoring code.
    const size_t cells = in.u8() < 240 ? WELL_CELLS : in.u8();
    for (size_t i = 0; i < cells; ++i) s.board.push_back(in.u8() < 200 ? 0 : in.small(8));
    // The third value lies between -11 and 11. The fourth is usually between -25 and 25, but can
    // be any 32-bit number.
    if (in.u8() & 1)
        s.active = SavedPiece{in.small(8), in.small(4), static_cast<int8_t>(in.u8()) % 12,
                              in.u8() < 200 ? static_cast<int8_t>(in.u8()) % 26
                                            : static_cast<int32_t>(in.get<uint32_t>())};
    if (in.u8() & 1) s.hold = in.small(8);
    s.hold_used = in.u8() & 1;
    s.next = in.get<uint32_t>();
    s.lines = in.get<uint32_t>();
    s.score = in.get<uint32_t>();
    s.combo = in.get<int32_t>();
    s.b2b = in.u8() & 1;
    s.level = in.get<uint32_t>();
    s.pieces = in.get<uint32_t>();
    // Usually a plain time, up to 2550 here and 765 for lock_ms; otherwise any double at all, NaN
    // included.
    s.fall_ms = in.u8() < 200 ? in.u8() * 10.0 : in.f64();
    s.lock_ms = in.u8() < 200 ? in.u8() * 3.0 : in.f64();
    s.lock_resets = in.get<uint32_t>();
    s.lowest_y = in.get<int32_t>();
    auto game = restore_puzzlestack(s);
    if (!game) return;
    // A record may hold no active piece, so one is spawned before the moves begin.
    if (!game->active) (void)spawn_piece(*game, std::nullopt);
    // The count is what ends a game that never finishes: when the input has run out, each round
    // reads zeros and shifts by -1.
    for (int i = 0; i < 200 && !game->over; ++i) {
        switch (in.u8() % 8) {
            case 0:
                (void)shift_piece(*game, (in.u8() & 1) ? 1 : -1);
                break;
            case 1:
                (void)rotate_piece(*game, in.u8() & 1);
                break;
            case 2:
                (void)hold_piece(*game);
                break;
            case 3:
                (void)hard_drop(*game);
                break;
            // Four of the eight values come here, so about half the moves let time pass, by 0 to
            // 1020 a step.
            default:
                (void)gravity_step(*game, in.u8() * 4.0, in.u8() & 1);
                break;
        }
    }
    (void)puzzlestack_saved_clone(*game);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in{data, size};
    // The lowest bit of the first byte picks the game, and the bytes after it make the record and
    // then the moves. An empty input reads as zeros and goes to Puzzle Stack.
    if (in.u8() & 1)
        fuzz_blockdrop(in);
    else
        fuzz_puzzlestack(in);
    return 0;
}
