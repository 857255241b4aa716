// The compact JSON writer: no white space, object members in ascending byte order of
// their names, integers in decimal, doubles in the shortest form that reads back the
// same (see append_number), non-finite doubles as null.
#pragma once

#include <string>
#include <string_view>

#include "vg_base/result.hpp"
#include "vg_core/json/value.hpp"

namespace vg_core::json {

// The compact text of a value. Fails only on a string or a name that is not valid
// UTF-8.
[[nodiscard]] vg::Result<std::string> write(const Value& value);
// Appends the compact text of a value; false (with `out` partly written) on a string
// or name that is not valid UTF-8.
[[nodiscard]] bool append_value(std::string& out, const Value& value);
[[nodiscard]] bool append_object(std::string& out, const Object& object);

// A double as JSON: the fewest significant digits that read back to the same value;
// magnitudes from 1e-5 up to (not including) 1e16 in plain notation, keeping one zero
// after the point when there is no fraction (220.0, 0.0, 0.00001); other magnitudes
// as a digit, the point and further digits when there are any, "e", the exponent's
// sign and the exponent (1e+16, 1.5e-7). Negative values, -0.0 included, start with a
// minus sign. NaN and the infinities are null.
void append_number(std::string& out, double d);
// A string with standard JSON escaping; text outside ASCII is written as UTF-8. The
// text is not checked.
void append_string(std::string& out, std::string_view text);

}  // namespace vg_core::json
