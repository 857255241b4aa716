// The named tours of the screenshots tool. A screen adds its tour as one file,
// tours/<name>.cpp, holding one registration (the file's name is the tour's name; CTest
// runs every tour found there at each of its sizes):
//
//   #include "../tour.hpp"
//   [[maybe_unused]] static const bool registered = screenshots::register_tour(
//       "sudoku", {"click:Sudoku", "until:New game:60", "shot:sudoku-{size}"},
//       {"430x880", "360x640"});
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace screenshots {

struct Tour {
    std::string name;
    // Steps as on the command line; "{size}" in a step becomes the window size ("430x880").
    std::vector<std::string> steps;
    // The sizes CTest runs the tour at (--all-sizes); the first is its size without
    // --size.
    std::vector<std::string> sizes = {"430x880"};
    // A fixture folder under tools/screenshots/fixtures/ copied into the run's data
    // folder first (--home overrides it); empty: a fresh, empty data folder.
    std::string home;
    // The pinned wall clock at the first frame, in ms since 1970 (--clock overrides it).
    int64_t clock_ms = DEFAULT_CLOCK_MS;
    // Played against the family test server, as with --family-server.
    bool family_server = false;
    static constexpr int64_t DEFAULT_CLOCK_MS = 1767268800000;  // 2026-01-01 12:00:00 UTC
};

// Adds a tour to the table; returns true so that a file can register at start-up.
bool register_tour(std::string name, std::vector<std::string> steps,
                   std::vector<std::string> sizes = {"430x880"}, std::string home = {},
                   int64_t clock_ms = Tour::DEFAULT_CLOCK_MS, bool family_server = false);
// Every registered tour, by name.
[[nodiscard]] const std::vector<Tour>& tours();
[[nodiscard]] const Tour* find_tour(const std::string& name);

}  // namespace screenshots
