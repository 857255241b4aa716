#include <fmt/format.h>

#include "vg_base/panic.hpp"
#include "vg_core/wordwheel/levels.hpp"

namespace vg_core::embedded {
// data/wordwheel_levels.txt, compiled in by the build.
extern const std::string_view wordwheel_levels;
}  // namespace vg_core::embedded

namespace vg_core::wordwheel {

std::string_view bundled_levels_text() {
    return embedded::wordwheel_levels;
}

const std::vector<WordwheelLevel>& bundled_levels() {
    // A function-local static: the first caller parses, every other caller (on any
    // thread) waits for it and then shares the result.
    static const std::vector<WordwheelLevel> levels = [] {
        auto parsed = parse_levels(bundled_levels_text());
        if (!parsed) VG_PANIC("bundled Wordwheel levels parse: {}", parsed.error());
        return std::move(*parsed);
    }();
    return levels;
}

}  // namespace vg_core::wordwheel
