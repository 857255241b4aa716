#include "vg_core/store/load_report.hpp"

#include "vg_base/utf8.hpp"

namespace vg_core {

std::string quoted_debug(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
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
