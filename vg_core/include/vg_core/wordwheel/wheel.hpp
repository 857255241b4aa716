// The letter wheel: picking letters by typing or dragging, spelling the picked path,
// and shuffling the wheel order. The caller keeps the wheel order and the path.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "vg_core/random.hpp"

namespace vg_core::wordwheel {

// Wheel positions in picking order, each at most once.
using WheelPath = std::vector<size_t>;

// Appends the first wheel position holding the letter (either case) that is not
// picked yet; false when there is none.
bool pick_typed_letter(WheelPath& path, std::string_view wheel, char letter);
// Steps a drag onto a position: back by one onto the one before the last, else
// appends a position not yet picked. False when nothing changed.
bool drag_path_step(WheelPath& path, size_t position);
// The picked letters in upper case.
[[nodiscard]] std::string path_word(const WheelPath& path, std::string_view wheel);
// Reorders the wheel so that it differs from before when it can (at most 16 passes).
void shuffle_wheel(std::string& wheel, SplitMix64& rng);

}  // namespace vg_core::wordwheel
