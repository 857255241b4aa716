// What the three progress stores ("marbleglide.json", "sudoku.json", "wordwheel.json")
// share: the outcomes of reading a file, the opening, and the step that makes the
// data folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "vg_core/store/load_report.hpp"

namespace vg_core {

// The file was written by a newer version of the program; nothing of it was read.
struct LoadNewer {
    std::uint64_t version = 0;
};
// Reading the file (or, for Sudoku and Wordwheel, copying it aside) failed.
struct LoadFailed {
    std::string error;
};

// A store and what opening it found. The game plugin logs the report.
template <typename Store>
struct Opened {
    Store store;
    LoadReport report;
};

// Opens the store of one progress file: creates the folder, reads the file under its
// lock, copies a damaged file aside and rewrites it with what could be read.
// Instantiated for MarbleProgressStore<Rules>, SudokuBestsStore and
// WordwheelProgressStore.
template <typename Store>
struct StoreOpener;  // specialised beside each store
template <typename Store>
[[nodiscard]] Opened<Store> open_progress_store(const std::filesystem::path& path) {
    return StoreOpener<Store>::open(path);
}

// Creates the folder that holds `path` with every missing parent; the error text
// "{folder}: {error}" on failure.
[[nodiscard]] std::optional<std::string> make_parent_folders(const std::filesystem::path& path);

}  // namespace vg_core
