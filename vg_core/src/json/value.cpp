/*
 * Keeps a JSON object as a vector of members sorted by name and reads numbers from a value that
 * may hold them as signed, unsigned or double. Lookup, insertion and removal share one binary
 * search, so they rely on names being strictly ascending; from_parsed sets up that order for a
 * whole batch and set keeps it for single members. On a kind mismatch the as_ readers return
 * nullopt, while string, array and object assert.
 */
#include "vg_core/json/value.hpp"

#include <algorithm>
#include <limits>

#include "vg_base/panic.hpp"

namespace vg_core::json {

namespace {

bool name_less(const Member& m, std::string_view name) {
    return std::string_view(m.first) < name;
}

}  // namespace

// Going through set lets members come in any order, and a later duplicate replaces an earlier one:
// b=1, a=2, b=3 ends as a=2, b=3.
Object::Object(std::initializer_list<Member> members) {
    for (const Member& m : members) {
        set(m.first, m.second);
    }
}

const Value* Object::find(std::string_view name) const {
    auto it = std::lower_bound(members_.begin(), members_.end(), name, name_less);
    // lower_bound stops at the first name not less than the one sought, so equality still has to
    // be checked.
    if (it == members_.end() || it->first != name) {
        return nullptr;
    }
    return &it->second;
}

Value* Object::find(std::string_view name) {
    return const_cast<Value*>(std::as_const(*this).find(name));
}

// Inserting shifts the later members, so pointers and references from earlier find or set calls
// may dangle afterwards.
Value& Object::set(std::string name, Value value) {
    auto it = std::lower_bound(members_.begin(), members_.end(), std::string_view(name), name_less);
    if (it != members_.end() && it->first == name) {
        it->second = std::move(value);
        return it->second;
    }
    // name is moved only here, once the search that viewed it is over.
    return members_.insert(it, Member(std::move(name), std::move(value)))->second;
}

bool Object::erase(std::string_view name) {
    auto it = std::lower_bound(members_.begin(), members_.end(), name, name_less);
    if (it == members_.end() || it->first != name) {
        return false;
    }
    members_.erase(it);
    return true;
}

std::optional<Value> Object::take(std::string_view name) {
    auto it = std::lower_bound(members_.begin(), members_.end(), name, name_less);
    if (it == members_.end() || it->first != name) {
        return std::nullopt;
    }
    // The value must be moved out before erase, which overwrites or destroys its slot.
    std::optional<Value> out(std::move(it->second));
    members_.erase(it);
    return out;
}

// Reports duplicates noted by from_parsed; set, erase and take leave that list alone.
bool Object::was_repeated(std::string_view name) const {
    return std::find(repeated_.begin(), repeated_.end(), name) != repeated_.end();
}

Object Object::from_parsed(std::vector<Member> members) {
    Object out;
    // Files we wrote are already in order with one member per name.
    const bool ordered = std::adjacent_find(members.begin(), members.end(),
                                            [](const Member& a, const Member& b) {
                                                // Equal neighbours count as unordered too, so a
                                                // duplicate name takes the slow path below.
                                                return !(a.first < b.first);
                                            }) == members.end();
    if (ordered) {
        out.members_ = std::move(members);
        return out;
    }
    // A stable sort keeps members of one name in text order, so the last one read is
    // the last of its run.
    std::stable_sort(members.begin(), members.end(),
                     [](const Member& a, const Member& b) { return a.first < b.first; });
    out.members_.reserve(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        // Skips all but the last of a run: b=1, a=2, b=3 sorts to a=2, b=1, b=3 and leaves a=2,
        // b=3 with b marked repeated.
        if (i + 1 < members.size() && members[i + 1].first == members[i].first) {
            // Runs are contiguous, so comparing with the last entry is enough to list a name once
            // even if it came three times.
            if (out.repeated_.empty() || out.repeated_.back() != members[i].first) {
                out.repeated_.push_back(members[i].first);
            }
            continue;
        }
        out.members_.push_back(std::move(members[i]));
    }
    return out;
}

// The repeated names are ignored, so an object parsed with duplicates can equal one built without
// them.
bool operator==(const Object& a, const Object& b) {
    return a.members_ == b.members_;
}

std::optional<bool> Value::as_bool() const {
    if (const bool* b = std::get_if<bool>(&data_)) {
        return *b;
    }
    return std::nullopt;
}

// Negative integers give nullopt, and so do doubles, even whole ones such as 3.0.
std::optional<std::uint64_t> Value::as_u64() const {
    if (const auto* u = std::get_if<std::uint64_t>(&data_)) {
        return *u;
    }
    if (const auto* i = std::get_if<std::int64_t>(&data_); i && *i >= 0) {
        return static_cast<std::uint64_t>(*i);
    }
    return std::nullopt;
}

std::optional<std::int64_t> Value::as_i64() const {
    if (const auto* i = std::get_if<std::int64_t>(&data_)) {
        return *i;
    }
    if (const auto* u = std::get_if<std::uint64_t>(&data_);
        u && *u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(*u);
    }
    return std::nullopt;
}

// Accepts any stored number, but integers beyond 2^53 may round: 9007199254740993 becomes
// 9007199254740992.
std::optional<double> Value::as_f64() const {
    if (const auto* d = std::get_if<double>(&data_)) {
        return *d;
    }
    if (const auto* i = std::get_if<std::int64_t>(&data_)) {
        return static_cast<double>(*i);
    }
    if (const auto* u = std::get_if<std::uint64_t>(&data_)) {
        return static_cast<double>(*u);
    }
    return std::nullopt;
}

const std::string& Value::string() const {
    VG_ASSERT(is_string(), "json value is not a string");
    return std::get<std::string>(data_);
}

const Array& Value::array() const {
    VG_ASSERT(is_array(), "json value is not an array");
    return std::get<Array>(data_);
}

Array& Value::array() {
    VG_ASSERT(is_array(), "json value is not an array");
    return std::get<Array>(data_);
}

const Object& Value::object() const {
    VG_ASSERT(is_object(), "json value is not an object");
    return std::get<Object>(data_);
}

Object& Value::object() {
    VG_ASSERT(is_object(), "json value is not an object");
    return std::get<Object>(data_);
}

bool operator==(const Value& a, const Value& b) {
    if (a.is_integer() && b.is_integer()) {
        // Only a negative value is ever an Int when built by the constructors, but an
        // Int made some other way must still equal the UInt of its value.
        const auto ai = a.as_i64();
        const auto bi = b.as_i64();
        if (ai && bi) {
            return *ai == *bi;
        }
        // Reached when at least one side exceeds the signed range. A negative other side has no
        // unsigned reading, so -1 does not equal 18446744073709551615.
        return a.as_u64().has_value() && a.as_u64() == b.as_u64();
    }
    // Different variant alternatives are unequal, so the integer 1 and the double 1.0 differ.
    return a.data_ == b.data_;
}

}  // namespace vg_core::json
