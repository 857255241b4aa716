/*
 * Reads the fields of a JSON record that is either an object, matched by name, or an array,
 * matched by position. The constructor resolves each name to a pointer, and the getters then
 * convert by index. A getter that fails records a reason and returns a placeholder, so a caller
 * can read all fields in a row but must check for an error before using the result. Only the first
 * reason is kept.
 */
#include "vg_core/store/record_fields.hpp"

#include <fmt/format.h>

namespace vg_core::record {

// The slots point into value, which must therefore outlive this object and stay unchanged.
Fields::Fields(const json::Value& value, std::initializer_list<std::string_view> names)
    : names_(names), values_(names.size(), nullptr) {
    if (const json::Object* obj = value.if_object()) {
        for (std::size_t i = 0; i < names_.size(); ++i) {
            values_[i] = obj->find(names_[i]);
        }
    } else if (const json::Array* arr = value.if_array()) {
        if (arr->size() != names_.size()) {
            fail(fmt::format("the positional form has {} values instead of {}", arr->size(),
                             names_.size()));
            // All slots stay null here, so later required reads return placeholders while this
            // error stands.
            return;
        }
        for (std::size_t i = 0; i < names_.size(); ++i) {
            values_[i] = &(*arr)[i];
        }
    } else {
        fail("the record is neither an object nor an array");
    }
}

// Later failures are often consequences of the first, so they do not replace it.
void Fields::fail(std::string_view reason) {
    if (error_.empty()) {
        error_ = std::string(reason);
    }
}

void Fields::fail_field(std::size_t i, std::string_view what) {
    fail(fmt::format("\"{}\" {}", names_[i], what));
}

// Missing and null are both refused, with different wording. The message is not even formatted
// when an error already stands.
const json::Value* Fields::required(std::size_t i) {
    const json::Value* v = values_[i];
    if (v == nullptr || v->is_null()) {
        if (ok()) {
            fail_field(i, v == nullptr ? "is missing" : "is null");
        }
        return nullptr;
    }
    return v;
}

// Null counts as missing, which lets the array form leave out a value without shifting those after
// it.
const json::Value* Fields::optional(std::size_t i) const {
    const json::Value* v = values_[i];
    return v == nullptr || v->is_null() ? nullptr : v;
}

double Fields::number(std::size_t i) {
    const json::Value* v = required(i);
    if (v == nullptr) {
        return 0.0;
    }
    const auto d = float_of(*v);
    if (!d) {
        fail_field(i, "is not a number");
        return 0.0;
    }
    return *d;
}

std::optional<double> Fields::optional_number(std::size_t i) {
    const json::Value* v = optional(i);
    if (v == nullptr) {
        return std::nullopt;
    }
    // nullopt comes back both for an absent field and for a wrong type; only the recorded error
    // tells them apart.
    const auto d = float_of(*v);
    if (!d) {
        fail_field(i, "is not a number");
    }
    return d;
}

bool Fields::boolean(std::size_t i) {
    const json::Value* v = required(i);
    if (v == nullptr) {
        return false;
    }
    const auto b = v->as_bool();
    if (!b) {
        fail_field(i, "is not true or false");
        return false;
    }
    return *b;
}

std::string Fields::text(std::size_t i) {
    const json::Value* v = required(i);
    if (v == nullptr) {
        return {};
    }
    if (!v->is_string()) {
        fail_field(i, "is not text");
        return {};
    }
    return v->string();
}

// Returns a pointer into the parsed value, not a copy. Without a length any count is accepted,
// even zero.
const json::Array* Fields::array(std::size_t i, std::optional<std::size_t> length) {
    const json::Value* v = required(i);
    if (v == nullptr) {
        return nullptr;
    }
    const json::Array* items = v->if_array();
    if (items == nullptr) {
        fail_field(i, "is not an array");
        return nullptr;
    }
    if (length && items->size() != *length) {
        fail_field(i, fmt::format("does not hold exactly {} values", *length));
        return nullptr;
    }
    return items;
}

// The result has exactly length elements even on failure, when all are 0.0, so callers may index
// it without a check.
std::vector<double> Fields::numbers(std::size_t i, std::size_t length) {
    std::vector<double> out;
    const json::Array* items = array(i, length);
    if (items == nullptr) {
        return std::vector<double>(length, 0.0);
    }
    for (const json::Value& item : *items) {
        const auto d = float_of(item);
        if (!d) {
            fail_field(i, "holds a value that is not a number");
            return std::vector<double>(length, 0.0);
        }
        out.push_back(*d);
    }
    return out;
}

// On a bad item the texts read before it are returned along with the recorded error.
std::vector<std::string> Fields::texts(std::size_t i) {
    std::vector<std::string> out;
    const json::Array* items = array(i);
    if (items == nullptr) {
        return out;
    }
    for (const json::Value& item : *items) {
        if (!item.is_string()) {
            fail_field(i, "holds a value that is not text");
            return out;
        }
        out.push_back(item.string());
    }
    return out;
}

// Changes only the bytes A to Z, independent of the locale, so "Easy" gives "easy" and UTF-8 bytes
// of other letters pass untouched.
std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

}  // namespace vg_core::record
