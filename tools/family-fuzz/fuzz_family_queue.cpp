// Any bytes as a pending-score queue file: reading never fails or hangs, and whatever
// entries it takes over are written so that a strict reading gives them back exactly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vg_family/queue/file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vg_family::queue;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ParsedQueueFile parsed = parse_queue_file(bytes);
    if (parsed.report.newer && !parsed.scores.empty()) std::abort();
    auto rendered = render_queue_file(parsed.scores);
    if (!rendered) std::abort();  // everything read is valid UTF-8
    const ParsedQueueFile again = parse_queue_file(*rendered);
    if (again.damaged || again.report.newer || again.scores != parsed.scores) std::abort();
    return 0;
}
