// Store figures: keep_write and store_put latency for a file of 10 players, with
// every fsync, on the local disk (a scratch folder beside this program, or the folder
// given as the first argument), and the cost of save_if_changed when nothing changed.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../common/durable_write_floor.hpp"
#include "vg_core/store/game_records.hpp"
#include "vg_core/store/kept_games.hpp"
#include "vg_core/store/marble_store.hpp"

namespace fs = std::filesystem;
using namespace vg_core;
using Clock = std::chrono::steady_clock;

namespace {

// Times saves through two stores and sets each beside a floor, the cost of writing the same bytes
// durably without a store. Both halves follow one pattern: fill in ten players untimed, time 300
// saves in turn over them, read the resulting file back and pass its bytes to the floor. Between
// them, the first half also times handing over a state that hasn't changed.
struct AddCoin {};
// The smallest rule set the progress store can run: one coin per action and no refusals, so that
// the timing is the store's own work and not the rules'.
struct AddCoinRules {
    using Action = AddCoin;
    using Outcome = bool;
    static bool apply(marbleglide::Progress& p, const AddCoin&) {
        ++p.coins;
        return true;
    }
    static bool refused(bool) { return false; }
};

double micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// Sorts its own copy, leaving the caller's samples as they were for the ratio later. Needs at
// least one sample. With 300, the median is index 150 and the p99 index 297, which leaves two
// slower samples above it.
void print_latency(const char* name, std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    std::printf("%s_median %.1f us\n", name, samples[samples.size() / 2]);
    std::printf("%s_p99 %.1f us\n", name, samples[samples.size() * 99 / 100]);
}

// The floor, in microseconds like the store's figures.
std::vector<double> floor_writes(const fs::path& target, const std::string& bytes, int rounds) {
    std::vector<double> samples = bench_common::durable_write_floor_ms(target, bytes, rounds);
    for (double& s : samples) s *= 1000.0;
    return samples;
}

// Picks the same index as print_latency, so the printed ratios agree with the printed medians.
double median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// The largest record a screen hands over every frame: a Sudoku puzzle with every
// string full, notes in every cell and a long undo history.
sudoku::Saved big_sudoku() {
    sudoku::Saved s;
    s.level = "expert";
    s.seed = 123456789;
    s.givens = std::string(81, '0');
    s.solution = std::string(81, '5');
    s.values = std::string(81, '3');
    s.notes.assign(81, 0x3FE);
    s.hinted = std::string(81, '0');
    for (std::uint64_t i = 0; i < 200; ++i) {
        sudoku::SavedStep step{i % 81, {}};
        for (std::uint64_t j = 0; j < 9; ++j) {
            // Nine cells per step, wrapping at the end of the grid: step 80 covers cell 80 and
            // then 0 to 7. The 200 steps hold 1800 entries in all, the bulk of the record.
            step.before.push_back({(i + j) % 81, 3, 0x3FE, false});
        }
        s.undo.push_back(std::move(step));
    }
    s.secs = 612.5;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::absolute(argv[0]).parent_path();
    std::string templ = (base / "store-bench-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so templ holds the real folder name
    // only after this call.
    if (mkdtemp(templ.data()) == nullptr) {
        std::perror("store bench: scratch folder");
        return 1;
    }
    const fs::path dir = templ;
    constexpr int ROUNDS = 300;
    {
        auto [store, report] =
            open_kept_games_at<SudokuForm>(dir / "sudoku-game.json", "sudoku", {});
        const sudoku::Saved record = big_sudoku();
        // Every timed write then saves a file that already holds ten full records.
        for (int p = 0; p < 10; ++p) {
            (void)store.keep_write(PlayerKey::of_person(p), record);
        }
        std::vector<double> samples;
        for (int i = 0; i < ROUNDS; ++i) {
            sudoku::Saved changed = record;
            // Makes the record differ from the player's previous one: i = 25 goes to player 5 with
            // 637.5 s, after 627.5 s at i = 15. The copy is made before the clock starts and moved
            // in, so copying isn't timed.
            changed.secs += i;
            const auto t0 = Clock::now();
            const vg::Status s = store.keep_write(PlayerKey::of_person(i % 10), std::move(changed));
            samples.push_back(micros(Clock::now() - t0));
            if (!s) {
                std::fprintf(stderr, "keep_write: %s\n", s.error().c_str());
                return 1;
            }
        }
        print_latency("keep_write_10_players", samples);
        {
            vg::Result<std::optional<std::string>> bytes =
                read_whole_file(dir / "sudoku-game.json");
            // A separate file in the same folder puts the floor on the same disk without touching
            // the store's file. If the read fails, the floor is taken with no bytes.
            const std::vector<double> floor = floor_writes(dir / "floor-sudoku-game.json",
                                                           bytes && *bytes ? **bytes : "", ROUNDS);
            print_latency("keep_write_floor", floor);
            std::printf("keep_write_10_players_to_floor %.2f ratio\n",
                        median(samples) / median(floor));
        }

        // Handing over the same state every frame: one key, one lookup, one comparison.
        store.keep_set(PlayerKey::of_person(3), record);
        // The timed loop left player 3 at 905.5 s (i = 293). Saving the original record here,
        // untimed, makes every copy below equal to what is stored.
        store.save_if_changed();
        // The copies a screen would make are made before the clock starts.
        constexpr int CALLS = 400;
        // 25 batches of 400 give 10,000 calls while only 400 of the large copies exist at once.
        constexpr int BATCHES = 25;
        Clock::duration spent{};
        for (int b = 0; b < BATCHES; ++b) {
            std::vector<sudoku::Saved> copies(CALLS, record);
            const auto t0 = Clock::now();
            for (sudoku::Saved& copy : copies) {
                store.keep_set(PlayerKey::of_person(3), std::move(copy));
                store.save_if_changed();
            }
            spent += Clock::now() - t0;
        }
        // A mean over all calls, unlike the medians above, because a single call is too short to
        // time by itself.
        std::printf("save_if_changed_unchanged_largest_record %.3f us\n",
                    micros(spent) / (CALLS * BATCHES));
        const auto t1 = Clock::now();
        for (int i = 0; i < CALLS * BATCHES; ++i) {
            store.save_if_changed();  // nothing handed over
        }
        std::printf("save_if_changed_nothing_pending %.3f us\n",
                    micros(Clock::now() - t1) / (CALLS * BATCHES));
    }
    {
        auto opened =
            open_progress_store<MarbleProgressStore<AddCoinRules>>(dir / "marbleglide.json");
        for (int p = 0; p < 10; ++p) {
            (void)store_put(opened.store, PlayerKey::of_person(p), AddCoin{});
        }
        std::vector<double> samples;
        for (int i = 0; i < ROUNDS; ++i) {
            const auto t0 = Clock::now();
            // Each put raises the player's count by one, so there is always a new total to save.
            const auto r = store_put(opened.store, PlayerKey::of_person(i % 10), AddCoin{});
            samples.push_back(micros(Clock::now() - t0));
            if (r.error) {
                std::fprintf(stderr, "store_put: %s\n", r.error->c_str());
                return 1;
            }
        }
        print_latency("store_put_10_players", samples);
        vg::Result<std::optional<std::string>> bytes = read_whole_file(dir / "marbleglide.json");
        const std::vector<double> floor =
            floor_writes(dir / "floor-marbleglide.json", bytes && *bytes ? **bytes : "", ROUNDS);
        print_latency("store_put_floor", floor);
        std::printf("store_put_10_players_to_floor %.2f ratio\n", median(samples) / median(floor));
    }
    std::error_code ec;
    // Both stores went out of scope with their blocks, so neither is open when the folder goes.
    fs::remove_all(dir, ec);
    return 0;
}
