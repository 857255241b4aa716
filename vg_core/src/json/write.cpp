/*
 * Turns a value tree into compact JSON text by appending to one string. write starts append_value
 * at the root, and append_value and append_object call each other for nested data, so stack use
 * grows with nesting depth. Text that is not valid UTF-8 makes them return false at once with
 * partial output left in the string; write drops that output and returns an error instead.
 */
#include "vg_core/json/write.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "vg_base/utf8.hpp"

namespace vg_core::json {

namespace {

template <typename T>
void append_integer(std::string& out, T n) {
    // The longest 64-bit integers take 20 characters with sign, so the buffer suffices and the
    // error code is not checked.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, res.ptr);
}

}  // namespace

// Writes plain decimals from 1e-5 up to but not including 1e16 and an exponent form elsewhere. The
// plain form keeps a decimal point, so 3.0 does not turn into the integer 3.
void append_number(std::string& out, double d) {
    // JSON has no spelling for NaN or infinity.
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    // signbit also catches negative zero, which d < 0 would miss, so it comes out as -0.0.
    if (std::signbit(d)) {
        out += '-';
        d = -d;
    }
    if (d == 0.0) {
        out += "0.0";
        return;
    }
    // The scientific form of to_chars is the shortest that round-trips:
    // "d[.ddd]e±XX". Its digits and exponent are laid out again below.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    const auto e_at = sci.find('e');
    // Collects the digits without the point: 1234.5 arrives as 1.2345e+03 and gives digits 12345
    // with exponent 3.
    std::string digits;
    for (char c : sci.substr(0, e_at)) {
        if (c != '.') {
            digits += c;
        }
    }
    // atoi needs a terminated string, hence the copy; it accepts the plus sign and leading zero in
    // +03.
    const int exp = std::atoi(std::string(sci.substr(e_at + 1)).c_str());
    if (d >= 1e-5 && d < 1e16) {
        const int n = static_cast<int>(digits.size());
        // 0.00012 has digits 12 and exponent -4, so three zeros go between the point and the
        // digits.
        if (exp < 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-exp - 1), '0');
            out += digits;
        } else if (exp + 1 >= n) {
            // 1500 has digits 15 and exponent 3: four integer places are needed, so two zeros are
            // added, giving 1500.0.
            out += digits;
            out.append(static_cast<std::size_t>(exp + 1 - n), '0');
            out += ".0";
        } else {
            // The point falls inside the digits: 12345 with exponent 3 splits after four, giving
            // 1234.5.
            out.append(digits, 0, static_cast<std::size_t>(exp + 1));
            out += '.';
            out.append(digits, static_cast<std::size_t>(exp + 1));
        }
        return;
    }
    // A single digit gets no point, so 1e16 is written 1e+16, while 1.5e-7 keeps its fraction.
    out += digits[0];
    if (digits.size() > 1) {
        out += '.';
        out.append(digits, 1);
    }
    out += 'e';
    out += exp < 0 ? '-' : '+';
    out += std::to_string(exp < 0 ? -exp : exp);
}

// Escapes and quotes the text but does not check its encoding; callers validate UTF-8 first.
void append_string(std::string& out, std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    out += '"';
    // Start of the pending run of plain bytes, which is copied in one piece when an escape or the
    // end is reached.
    std::size_t plain_from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Unsigned, so bytes of multi-byte characters, which are negative where char is signed,
        // are not mistaken for control characters.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && c != '"' && c != '\\') {
            continue;
        }
        out.append(text.substr(plain_from, i - plain_from));
        plain_from = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out += HEX[u >> 4];
                out += HEX[u & 0xF];
        }
    }
    out.append(text.substr(plain_from));
    out += '"';
}

bool append_object(std::string& out, const Object& object) {
    out += '{';
    bool first = true;
    for (const auto& [name, item] : object) {
        if (!first) {
            out += ',';
        }
        first = false;
        if (!vg::is_valid_utf8(name)) {
            return false;
        }
        append_string(out, name);
        out += ':';
        if (!append_value(out, item)) {
            return false;
        }
    }
    out += '}';
    return true;
}

bool append_value(std::string& out, const Value& value) {
    // The optionals below are dereferenced unchecked because the kind has just been matched.
    switch (value.kind()) {
        case Kind::Null:
            out += "null";
            return true;
        case Kind::Bool:
            out += *value.as_bool() ? "true" : "false";
            return true;
        case Kind::Int:
            append_integer(out, *value.as_i64());
            return true;
        case Kind::UInt:
            append_integer(out, *value.as_u64());
            return true;
        case Kind::Float:
            append_number(out, *value.as_f64());
            return true;
        case Kind::String:
            if (!vg::is_valid_utf8(value.string())) {
                return false;
            }
            append_string(out, value.string());
            return true;
        case Kind::Array: {
            out += '[';
            bool first = true;
            for (const Value& item : value.array()) {
                if (!first) {
                    out += ',';
                }
                first = false;
                if (!append_value(out, item)) {
                    return false;
                }
            }
            out += ']';
            return true;
        }
        case Kind::Object:
            return append_object(out, value.object());
    }
    return false;
}

vg::Result<std::string> write(const Value& value) {
    std::string out;
    if (!append_value(out, value)) {
        return vg::error("cannot write JSON: text is not valid UTF-8");
    }
    return out;
}

}  // namespace vg_core::json
