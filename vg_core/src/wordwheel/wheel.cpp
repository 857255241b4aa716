/*
 * Spells words on a letter wheel by typing or dragging, and shuffles the wheel. A path is a list
 * of wheel positions, not letters, so equal letters stay apart and no position is added twice. It
 * refers to the wheel's present order, so a shuffle changes what an existing path spells.
 */
#include "vg_core/wordwheel/wheel.hpp"

#include <algorithm>

#include "vg_base/panic.hpp"

namespace vg_core::wordwheel {
namespace {

bool in_path(const WheelPath& path, size_t position) {
    return std::find(path.begin(), path.end(), position) != path.end();
}

}  // namespace

// Takes the first unused position with that letter. On "noon", typing o picks 1, then 2, and a
// third o returns false.
bool pick_typed_letter(WheelPath& path, std::string_view wheel, char letter) {
    if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
    for (size_t position = 0; position < wheel.size(); ++position) {
        if (wheel[position] == letter && !in_path(path, position)) {
            path.push_back(position);
            return true;
        }
    }
    return false;
}

// Going back to the position before last undoes the last step: {2, 5} dragged to 2 becomes {2}.
// Any other position already in the path is refused.
bool drag_path_step(WheelPath& path, size_t position) {
    if (path.size() >= 2 && path[path.size() - 2] == position) {
        path.pop_back();
        return true;
    }
    if (in_path(path, position)) return false;
    path.push_back(position);
    return true;
}

std::string path_word(const WheelPath& path, std::string_view wheel) {
    std::string word;
    word.reserve(path.size());
    for (const size_t position : path) {
        VG_ASSERT(position < wheel.size(), "path position {} beyond a wheel of {} letters",
                  position, wheel.size());
        char c = wheel[position];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        word.push_back(c);
    }
    return word;
}

void shuffle_wheel(std::string& wheel, SplitMix64& rng) {
    if (wheel.size() < 2) return;
    const std::string before = wheel;
    // Bounded, so a wheel of equal letters cannot loop for ever.
    for (int pass = 0; pass < 16; ++pass) {
        // A Fisher-Yates shuffle: j falls in 0 to k, and stopping at 1 keeps the unsigned k from
        // wrapping.
        for (size_t k = wheel.size() - 1; k >= 1; --k) {
            const auto j = static_cast<size_t>(next_u64(rng) % (k + 1));
            std::swap(wheel[k], wheel[j]);
        }
        if (wheel != before) return;
    }
}

}  // namespace vg_core::wordwheel
