// Shared fixtures of the Sudoku tests: a known full grid and grid helpers.
#pragma once

#include <string_view>

#include "vg_core/sudoku/tables.hpp"

namespace sudoku_test {

using vg_core::sudoku::Grid;

// A well-known valid full grid, row by row.
inline constexpr std::string_view SOLUTION =
    "534678912"
    "672195348"
    "198342567"
    "859761423"
    "426853791"
    "713924856"
    "961537284"
    "287419635"
    "345286179";

inline Grid grid_from(std::string_view digits) {
    Grid g{};
    for (size_t i = 0; i < 81 && i < digits.size(); ++i) {
        g[i] = static_cast<uint8_t>(digits[i] == '.' ? 0 : digits[i] - '0');
    }
    return g;
}

// Counts solutions by plain backtracking over rows, columns and boxes (no bit sets),
// stopping at `limit`; written apart from the code under test so it can check it.
class BruteForce {
public:
    explicit BruteForce(const Grid& g) : grid_(g) {}

    int count(int limit) {
        count_ = 0;
        limit_ = limit;
        if (!consistent()) return 0;
        search();
        return count_;
    }
    const Grid& first_solution() const { return first_; }

private:
    bool allowed(int cell, int digit) const {
        const int r = cell / 9, c = cell % 9;
        for (int k = 0; k < 9; ++k) {
            if (grid_[r * 9 + k] == digit || grid_[k * 9 + c] == digit) return false;
        }
        const int br = r / 3 * 3, bc = c / 3 * 3;
        for (int dr = 0; dr < 3; ++dr) {
            for (int dc = 0; dc < 3; ++dc) {
                if (grid_[(br + dr) * 9 + bc + dc] == digit) return false;
            }
        }
        return true;
    }

    bool consistent() {
        for (int cell = 0; cell < 81; ++cell) {
            const int d = grid_[cell];
            if (d == 0) continue;
            if (d > 9) return false;
            grid_[cell] = 0;
            const bool ok = allowed(cell, d);
            grid_[cell] = static_cast<uint8_t>(d);
            if (!ok) return false;
        }
        return true;
    }

    void search() {
        int best = -1, best_options = 10;
        for (int cell = 0; cell < 81; ++cell) {
            if (grid_[cell] != 0) continue;
            int options = 0;
            for (int d = 1; d <= 9; ++d) options += allowed(cell, d) ? 1 : 0;
            if (options < best_options) {
                best_options = options;
                best = cell;
            }
        }
        if (best < 0) {
            if (count_ == 0) first_ = grid_;
            ++count_;
            return;
        }
        for (int d = 1; d <= 9 && count_ < limit_; ++d) {
            if (!allowed(best, d)) continue;
            grid_[best] = static_cast<uint8_t>(d);
            search();
            grid_[best] = 0;
        }
    }

    Grid grid_;
    Grid first_{};
    int count_ = 0;
    int limit_ = 2;
};

}  // namespace sudoku_test
