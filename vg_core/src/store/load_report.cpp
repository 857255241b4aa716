/*
 * Formats a load report as one line of text for debugging. Optional fields appear as None or
 * Some(...), and the error text goes through quoted_debug, so quotes and control characters in it
 * cannot break up the line.
 */
#include "vg_core/store/load_report.hpp"


namespace vg_core {

std::string quoted_debug(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        // The C1 control characters U+0080 to U+009F, encoded as C2 80 to C2 9F.
        if (u == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                out += fmt::format("\\u{{{:x}}}", next);
                ++i;
                continue;
            }
        }
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                if (u < 0x20 || u == 0x7F) {
                    out += fmt::format("\\u{{{:x}}}", u);
                } else {
                    // Other bytes from 0x80 up pass unchanged, which keeps multi-byte UTF-8
                    // characters whole.
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

std::string load_report_debug(const LoadReport& report) {
    return fmt::format(
        "LoadReport {{ backed_up: {}, skipped: {}, newer: {}, error: {} }}", report.backed_up,
        report.skipped, report.newer ? fmt::format("Some({})", *report.newer) : "None",
        report.error ? fmt::format("Some({})", quoted_debug(*report.error)) : "None");
}

}  // namespace vg_core
