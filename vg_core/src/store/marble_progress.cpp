/*
 * Converts marbleglide progress between its JSON object and the in-memory struct. Reading rejects
 * the whole record at the first known member of the wrong type or range, and the error text names
 * that member. Members it does not recognise are carried along in extra, and writing puts them
 * back, so a load followed by a save does not drop them.
 */
#include "vg_core/store/marble_progress.hpp"

#include <array>
#include <limits>
#include <string_view>

namespace vg_core {

namespace {

// These names must match the branches in marble_progress_from_value. A name listed here may not
// occur twice, and one without a branch there would end up in extra.
constexpr std::array<std::string_view, 6> KNOWN = {"coins",    "best",   "runs",
                                                   "upgrades", "styles", "style"};

bool is_known(std::string_view name) {
    for (std::string_view k : KNOWN) {
        if (k == name) {
            return true;
        }
    }
    return false;
}

// One nullopt covers both a value that is no unsigned integer and one above max: with max 255, 255
// passes and 256 does not.
std::optional<std::uint64_t> unsigned_upto(const json::Value& v, std::uint64_t max) {
    const auto u = v.as_u64();
    if (!u || *u > max) {
        return std::nullopt;
    }
    return u;
}

}  // namespace

vg::Result<marbleglide::Progress> marble_progress_from_value(const json::Value& value) {
    const json::Object* obj = value.if_object();
    if (obj == nullptr) {
        return vg::error("the record is not an object");
    }
    // Only repeats of known names are refused, since it would be unclear which value counts. A
    // repeated unknown name does not fail the record.
    for (const std::string& name : obj->repeated()) {
        if (is_known(name)) {
            return vg::error("\"" + name + "\" occurs more than once");
        }
    }
    // Members absent from the object keep the defaults of Progress, so a record with only "coins"
    // still loads.
    marbleglide::Progress out;
    for (const auto& [name, member] : *obj) {
        if (name == "coins" || name == "best") {
            const auto n = member.as_u64();
            if (!n) {
                return vg::error("\"" + name + "\" is not an unsigned 64-bit integer");
            }
            (name == "coins" ? out.coins : out.best) = *n;
        } else if (name == "runs") {
            const auto n = unsigned_upto(member, std::numeric_limits<std::uint32_t>::max());
            if (!n) {
                return vg::error("\"runs\" is not an unsigned 32-bit integer");
            }
            out.runs = static_cast<std::uint32_t>(*n);
        } else if (name == "upgrades") {
            const json::Object* ups = member.if_object();
            if (ups == nullptr) {
                return vg::error("\"upgrades\" is not an object");
            }
            for (const auto& [upgrade, level] : *ups) {
                // The limit has to be checked before the cast below, which would turn 256 into 0.
                const auto n = unsigned_upto(level, 255);
                if (!n) {
                    return vg::error("upgrade \"" + upgrade + "\" is not a level from 0 to 255");
                }
                out.upgrades[upgrade] = static_cast<std::uint8_t>(*n);
            }
        } else if (name == "styles") {
            const json::Array* styles = member.if_array();
            if (styles == nullptr) {
                return vg::error("\"styles\" is not an array");
            }
            for (const json::Value& s : *styles) {
                if (!s.is_string()) {
                    return vg::error("\"styles\" holds something other than text");
                }
                out.styles.push_back(s.string());
            }
        } else if (name == "style") {
            if (!member.is_string()) {
                return vg::error("\"style\" is not text");
            }
            out.style = member.string();
        } else {
            out.extra.emplace(name, member);
        }
    }
    return out;
}

json::Value marble_progress_to_value(const marbleglide::Progress& progress) {
    json::Object obj;
    // The reader never puts a known name into extra, so for a record it produced these members do
    // not clash with the six set further down.
    for (const auto& [name, member] : progress.extra) {
        obj.set(name, member);
    }
    json::Object ups;
    for (const auto& [name, level] : progress.upgrades) {
        ups.set(name, level);
    }
    json::Array styles;
    for (const std::string& s : progress.styles) {
        styles.emplace_back(s);
    }
    obj.set("coins", progress.coins);
    obj.set("best", progress.best);
    obj.set("runs", progress.runs);
    obj.set("upgrades", std::move(ups));
    obj.set("styles", std::move(styles));
    obj.set("style", progress.style);
    return obj;
}

}  // namespace vg_core
