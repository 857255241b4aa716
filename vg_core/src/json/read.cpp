#include "vg_core/json/read.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

// g++ 12 warns about moving std::variant values that are fully built (a known false
// positive of -Wmaybe-uninitialized once the moves are inlined).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace vg_core::json {

namespace {

// Builds a Value from nlohmann's SAX events. nlohmann itself checks the grammar, the
// white space, UTF-8 inside strings and surrogate pairs in escapes; this adds the depth
// limit and the rule for repeated names, and keeps the integer kinds apart.
class Builder : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit Builder(const ReadOptions& options) : options_(options) {}

    bool null() override { return put(Value()); }
    bool boolean(bool b) override { return put(Value(b)); }
    bool number_integer(number_integer_t n) override { return put(Value(n)); }
    bool number_unsigned(number_unsigned_t n) override { return put(Value(n)); }
    bool number_float(number_float_t d, const string_t&) override { return put(Value(d)); }
    bool string(string_t& s) override { return put(Value(std::move(s))); }
    bool binary(binary_t&) override { return fail("binary values are not JSON"); }

    bool start_object(std::size_t) override {
        if (!enter()) {
            return false;
        }
        frames_.push_back(Frame{true, {}, {}, {}});
        return true;
    }
    bool key(string_t& name) override {
        frames_.back().key = std::move(name);
        return true;
    }
    bool end_object() override {
        Frame frame = std::move(frames_.back());
        frames_.pop_back();
        Object obj = Object::from_parsed(std::move(frame.members));
        if (options_.repeats == Repeats::Refuse && !obj.repeated().empty()) {
            return fail(fmt::format("member \"{}\" occurs more than once", obj.repeated().front()));
        }
        return put(Value(std::move(obj)));
    }
    bool start_array(std::size_t) override {
        if (!enter()) {
            return false;
        }
        frames_.push_back(Frame{false, {}, {}, {}});
        return true;
    }
    bool end_array() override {
        Array items = std::move(frames_.back().items);
        frames_.pop_back();
        return put(Value(std::move(items)));
    }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        if (error_.empty()) {
            // nlohmann's text names its own error numbers; keep its explanation only.
            std::string what = ex.what();
            const auto cut = what.find("] ");
            error_ = fmt::format("invalid JSON at byte {}: {}", position,
                                 cut == std::string::npos ? what : what.substr(cut + 2));
        }
        return false;
    }

    [[nodiscard]] bool has_root() const { return root_.has_value(); }
    [[nodiscard]] Value take_root() { return std::move(*root_); }
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    struct Frame {
        bool is_object;
        std::string key;
        std::vector<Member> members;
        Array items;
    };

    bool enter() {
        if (frames_.size() + 1 > options_.max_depth) {
            return fail(fmt::format("nesting deeper than {} levels", options_.max_depth));
        }
        return true;
    }

    bool put(Value&& v) {
        if (frames_.empty()) {
            root_ = std::move(v);
            return true;
        }
        Frame& top = frames_.back();
        if (top.is_object) {
            top.members.emplace_back(std::move(top.key), std::move(v));
        } else {
            top.items.push_back(std::move(v));
        }
        return true;
    }

    bool fail(std::string message) {
        if (error_.empty()) {
            error_ = std::move(message);
        }
        return false;
    }

    const ReadOptions& options_;
    std::vector<Frame> frames_;
    std::optional<Value> root_;
    std::string error_;
};

}  // namespace

vg::Result<Value> parse(std::string_view text, const ReadOptions& options) {
    // nlohmann skips a leading byte-order mark; JSON text here has none.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF) {
        return vg::error("invalid JSON at byte 1: a byte-order mark is not JSON");
    }
    // nlohmann takes a NUL byte for the end of the input and would ignore what follows;
    // a raw NUL is never part of JSON text (inside a string it must be escaped).
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        return vg::error(fmt::format("invalid JSON at byte {}: a NUL byte", nul + 1));
    }
    Builder builder(options);
    const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder,
                                              nlohmann::json::input_format_t::json, true, false);
    if (!ok || !builder.has_root()) {
        return vg::error(builder.error().empty() ? std::string("invalid JSON") : builder.error());
    }
    return builder.take_root();
}

}  // namespace vg_core::json
