// Times deal_tray on 1,000 boards reached in seeded random play (no full line, 1 to 45
// filled cells), the perfect-clear search range (1 to 20 cells) apart from the rest.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "vg_core/blockdrop/board.hpp"
#include "vg_core/blockdrop/deal.hpp"
#include "vg_core/blockdrop/rules.hpp"

namespace {

using namespace vg_core;
using namespace vg_core::blockdrop;

constexpr size_t BOARD_COUNT = 1000;
constexpr size_t PER_COUNT = 23;  // boards kept per filled-cell count, before topping up

// Random play: a random piece of the tray at a random anchor where it fits.
std::map<uint32_t, std::vector<Board>> reachable_boards() {
    std::map<uint32_t, std::vector<Board>> by_count;
    std::set<Board> seen;
    Mulberry32 choice = Mulberry32::seeded(99);
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        BlockdropGame game = new_blockdrop_game(seed);
        for (int move = 0; move < 300; ++move) {
            if (game.stuck && !use_second_chance(game)) break;
            std::vector<std::pair<uint32_t, std::pair<int32_t, int32_t>>> options;
            for (uint32_t slot = 0; slot < TRAY_SLOTS; ++slot) {
                if (!game.tray[slot]) continue;
                for (int32_t r = 0; r < 7; ++r)
                    for (int32_t c = 0; c < 8; ++c)
                        if (fits_at(game.board, game.tray[slot]->shape->cells(), r, c))
                            options.push_back({slot, {r, c}});
            }
            if (options.empty()) break;
            const auto& pick = options[pick_below(choice, static_cast<uint32_t>(options.size()))];
            (void)place_piece(game, pick.first, pick.second.first, pick.second.second);
            const uint32_t filled = filled_cell_count(game.board);
            if (filled >= 1 && filled <= 45 && seen.insert(game.board).second)
                by_count[filled].push_back(game.board);
        }
    }
    return by_count;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main() {
    const auto by_count = reachable_boards();
    std::vector<Board> boards;
    for (const auto& [count, list] : by_count)
        for (size_t i = 0; i < list.size() && i < PER_COUNT; ++i) boards.push_back(list[i]);
    for (const auto& [count, list] : by_count)
        for (size_t i = PER_COUNT; i < list.size() && boards.size() < BOARD_COUNT; ++i)
            boards.push_back(list[i]);
    if (boards.size() > BOARD_COUNT) boards.resize(BOARD_COUNT);

    std::vector<double> small, large;
    for (size_t i = 0; i < boards.size(); ++i) {
        BlockdropGame game;
        game.board = boards[i];
        game.rng = Mulberry32::seeded(static_cast<uint32_t>(i));
        // The best of three runs of the same deal, to keep scheduler noise out of the
        // maximum; every run deals the same tray from the same generator state.
        double best = 1e300;
        for (int rep = 0; rep < 3; ++rep) {
            BlockdropGame copy = game;
            const auto start = std::chrono::steady_clock::now();
            deal_tray(copy);
            const auto end = std::chrono::steady_clock::now();
            best = std::min(best, std::chrono::duration<double, std::micro>(end - start).count());
        }
        (filled_cell_count(boards[i]) <= 20 ? small : large).push_back(best);
    }
    std::printf("boards_1_20 %zu boards\n", small.size());
    std::printf("boards_21_45 %zu boards\n", large.size());
    std::printf("deal_tray_1_20_median %.1f us\n", median(small));
    std::printf("deal_tray_1_20_max %.1f us\n",
                small.empty() ? 0.0 : *std::max_element(small.begin(), small.end()));
    std::printf("deal_tray_21_45_median %.1f us\n", median(large));
    std::printf("deal_tray_21_45_max %.1f us\n",
                large.empty() ? 0.0 : *std::max_element(large.begin(), large.end()));
    return 0;
}
