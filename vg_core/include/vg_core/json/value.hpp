// The JSON value every file and the server protocol are read into and written from.
//
// Integers keep their kind: a negative integer is an i64, a non-negative one a u64, so
// the whole of both ranges survives; a number written with a fraction or an exponent
// (or an integer too large for 64 bits) is a double. Object members are kept in
// ascending byte order of their names, one member per name.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace vg_core::json {

class Value;

using Array = std::vector<Value>;
using Member = std::pair<std::string, Value>;

// Members sorted by name (bytes compared unsigned), names unique. A parse that lets a
// repeated name win with its last value lists the names it saw more than once in
// `repeated`, so a reader that must refuse repeats can still tell.
class Object {
public:
    Object() = default;
    Object(std::initializer_list<Member> members);

    [[nodiscard]] const Value* find(std::string_view name) const;
    [[nodiscard]] Value* find(std::string_view name);
    [[nodiscard]] bool contains(std::string_view name) const { return find(name) != nullptr; }
    // Sets a member, replacing one of the same name.
    Value& set(std::string name, Value value);
    // Removes a member; false when there was none.
    bool erase(std::string_view name);
    // Takes a member out; nullopt when there was none.
    [[nodiscard]] std::optional<Value> take(std::string_view name);

    using const_iterator = std::vector<Member>::const_iterator;
    using iterator = std::vector<Member>::iterator;
    [[nodiscard]] bool empty() const;
    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] const_iterator begin() const;
    [[nodiscard]] const_iterator end() const;
    // Changing a member's value is allowed; changing its name is not.
    [[nodiscard]] iterator begin();
    [[nodiscard]] iterator end();

    // Names that occurred more than once in the text this object was parsed from.
    [[nodiscard]] const std::vector<std::string>& repeated() const { return repeated_; }
    [[nodiscard]] bool was_repeated(std::string_view name) const;

    // Used by the reader: members in text order, sorted and deduplicated here (the
    // last of each name wins).
    [[nodiscard]] static Object from_parsed(std::vector<Member> members);

    // Equal members; `repeated` is not compared.
    friend bool operator==(const Object& a, const Object& b);

private:
    std::vector<Member> members_;
    std::vector<std::string> repeated_;
};

enum class Kind : std::uint8_t { Null, Bool, Int, UInt, Float, String, Array, Object };

class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : data_(b) {}
    // Any integer type picks its kind by sign: a negative value is an Int, other values
    // a UInt, as the reader makes them.
    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) Value(T n) {
        if constexpr (std::is_signed_v<T>) {
            if (n < 0) {
                data_ = static_cast<std::int64_t>(n);
                return;
            }
        }
        data_ = static_cast<std::uint64_t>(n);
    }
    Value(double d) : data_(d) {}
    Value(float d) : data_(static_cast<double>(d)) {}
    Value(std::string s) : data_(std::move(s)) {}
    Value(std::string_view s) : data_(std::string(s)) {}
    Value(const char* s) : data_(std::string(s)) {}
    Value(Array a) : data_(std::move(a)) {}
    Value(Object o) : data_(std::move(o)) {}

    [[nodiscard]] Kind kind() const { return static_cast<Kind>(data_.index()); }
    [[nodiscard]] bool is_null() const { return kind() == Kind::Null; }
    [[nodiscard]] bool is_bool() const { return kind() == Kind::Bool; }
    // An integer: written without fraction or exponent and within i64 or u64.
    [[nodiscard]] bool is_integer() const { return kind() == Kind::Int || kind() == Kind::UInt; }
    [[nodiscard]] bool is_number() const { return is_integer() || kind() == Kind::Float; }
    [[nodiscard]] bool is_string() const { return kind() == Kind::String; }
    [[nodiscard]] bool is_array() const { return kind() == Kind::Array; }
    [[nodiscard]] bool is_object() const { return kind() == Kind::Object; }

    // Checked reads: nullopt when the value is not of that kind or out of range.
    [[nodiscard]] std::optional<bool> as_bool() const;
    [[nodiscard]] std::optional<std::uint64_t> as_u64() const;  // integers 0..2^64-1
    [[nodiscard]] std::optional<std::int64_t> as_i64() const;   // integers -2^63..2^63-1
    // Any number, integers converted to the nearest double.
    [[nodiscard]] std::optional<double> as_f64() const;

    // Direct access; VG_ASSERT that the kind matches.
    [[nodiscard]] const std::string& string() const;
    [[nodiscard]] const Array& array() const;
    [[nodiscard]] Array& array();
    [[nodiscard]] const Object& object() const;
    [[nodiscard]] Object& object();
    // nullptr when the value is not of that kind.
    [[nodiscard]] const std::string* if_string() const { return std::get_if<std::string>(&data_); }
    [[nodiscard]] const Array* if_array() const { return std::get_if<Array>(&data_); }
    [[nodiscard]] const Object* if_object() const { return std::get_if<Object>(&data_); }
    [[nodiscard]] Array* if_array() { return std::get_if<Array>(&data_); }
    [[nodiscard]] Object* if_object() { return std::get_if<Object>(&data_); }

    // Same kind and same contents, except that an Int and a UInt of the same value are
    // equal, and doubles compare as doubles (a NaN equals nothing).
    friend bool operator==(const Value& a, const Value& b);

private:
    std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string, Array,
                 Object>
        data_;
};

inline bool Object::empty() const {
    return members_.empty();
}
inline std::size_t Object::size() const {
    return members_.size();
}
inline Object::const_iterator Object::begin() const {
    return members_.begin();
}
inline Object::const_iterator Object::end() const {
    return members_.end();
}
inline Object::iterator Object::begin() {
    return members_.begin();
}
inline Object::iterator Object::end() {
    return members_.end();
}

}  // namespace vg_core::json
