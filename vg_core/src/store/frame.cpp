/*
 * Reads and writes the outer layer of a store file, a version and an object of players. Text is
 * parsed by read_frame, split by frame_from_value and checked by frame_parts, which moves the
 * players out of the parsed value instead of copying them. The version is returned but not
 * compared with anything, so a caller that cares about newer files must test it.
 */
#include "vg_core/store/frame.hpp"

#include "vg_core/json/read.hpp"
#include "vg_core/json/write.hpp"

namespace vg_core {

namespace {

vg::Result<Frame> frame_parts(const json::Value& version, json::Value& players) {
    if (!version.is_integer() || !version.as_u64()) {
        return vg::error("\"version\" is not a non-negative integer");
    }
    json::Object* map = players.if_object();
    if (map == nullptr) {
        return vg::error("\"players\" is not an object");
    }
    return Frame{*version.as_u64(), std::move(*map)};
}

}  // namespace

vg::Result<Frame> frame_from_value(json::Value value) {
    // Two layouts are accepted: an array such as [1,{}] with the version first, or an object with
    // both names. write_frame produces only the object.
    if (json::Array* items = value.if_array()) {
        if (items->size() != 2) {
            return vg::error("the top-level array does not hold exactly two values");
        }
        return frame_parts((*items)[0], (*items)[1]);
    }
    json::Object* top = value.if_object();
    if (top == nullptr) {
        return vg::error("the top level is neither an object nor an array");
    }
    // Both names are proven present here, which is why the results of find are used below without
    // a null test. Other names in the object are ignored.
    for (const char* name : {"version", "players"}) {
        if (top->was_repeated(name)) {
            return vg::error(std::string("\"") + name + "\" occurs more than once");
        }
        if (!top->contains(name)) {
            return vg::error(std::string("\"") + name + "\" is missing");
        }
    }
    return frame_parts(*top->find("version"), *top->find("players"));
}

vg::Result<Frame> read_frame(std::string_view bytes, std::size_t max_depth) {
    vg::Result<json::Value> parsed = json::parse(bytes, {.max_depth = max_depth});
    if (!parsed) {
        return vg::error(parsed.error());
    }
    return frame_from_value(std::move(*parsed));
}

vg::Result<std::string> write_frame(const json::Object& players) {
    std::string out = "{\"version\":1,\"players\":";
    if (!json::append_object(out, players)) {
        return vg::error("cannot write JSON: text is not valid UTF-8");
    }
    out += '}';
    return out;
}

}  // namespace vg_core
