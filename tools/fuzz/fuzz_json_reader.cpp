// Feeds the strict reader arbitrary bytes under both rules for repeated names and a
// few depth limits; whatever it accepts must write and read back to the same value.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vg_base/panic.hpp"
#include "vg_core/json/read.hpp"
#include "vg_core/json/write.hpp"

using namespace vg_core::json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const ReadOptions& options :
         {ReadOptions{128, Repeats::LastWins}, ReadOptions{127, Repeats::Refuse},
          ReadOptions{2, Repeats::LastWins}}) {
        vg::Result<Value> value = parse(text, options);
        if (!value) {
            continue;
        }
        vg::Result<std::string> written = write(*value);
        VG_ASSERT(written.ok(), "a parsed value must always be writable");
        vg::Result<Value> again = parse(*written, {options.max_depth, Repeats::Refuse});
        VG_ASSERT(again.ok(), "written text must read back");
        VG_ASSERT(*write(*again) == *written, "writing must be stable");
    }
    return 0;
}
