// What opening a progress file or a games-in-progress file found, and its log form.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string>

namespace vg_core {

struct LoadReport {
    bool backed_up = false;              // the bytes were copied aside as a ".bad" copy
    std::uint64_t skipped = 0;           // player entries that could not be read
    std::optional<std::uint64_t> newer;  // the stored version, when above ours
    std::optional<std::string> error;    // what went wrong, as it goes to the error log

    friend bool operator==(const LoadReport&, const LoadReport&) = default;
};

// LoadReport { backed_up: false, skipped: 0, newer: None, error: None }
[[nodiscard]] std::string load_report_debug(const LoadReport& report);
// Text in double quotes with \\, \", \t, \r, \n escaped and other control characters
// as \u{hex}.
[[nodiscard]] std::string quoted_debug(const std::string& text);

}  // namespace vg_core

template <>
struct fmt::formatter<vg_core::LoadReport> : fmt::formatter<std::string> {
    template <typename Ctx>
    auto format(const vg_core::LoadReport& report, Ctx& ctx) const {
        return fmt::formatter<std::string>::format(vg_core::load_report_debug(report), ctx);
    }
};
