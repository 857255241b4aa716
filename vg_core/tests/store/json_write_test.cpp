/*
 * Pins the exact text the JSON writer produces, since stored files are compared byte for byte
 * elsewhere. Numbers are checked through the append function alone, while strings and objects go
 * through the full write, which can fail. The last test covers the equality of values that
 * round-trip checks depend on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "vg_core/json/read.hpp"
#include "vg_core/json/write.hpp"

using vg_core::json::Array;
using vg_core::json::Object;
using vg_core::json::Value;

namespace {

// Appends to an empty string, so the result is the number's text and nothing else.
std::string number(double d) {
    std::string out;
    vg_core::json::append_number(out, d);
    return out;
}

}  // namespace

TEST(JsonWrite, doubles_take_the_shortest_form_in_plain_or_exponent_notation) {
    struct Case {
        double value;
        const char* text;
    };
    // Plain notation runs from 0.00001 up to just below 1e16, and values outside it take an
    // exponent with an explicit sign. Whole numbers in plain form end in .0, so that they read
    // back as floats.
    const Case cases[] = {
        {220.0, "220.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {0.00001, "0.00001"},
        {0.000001, "1e-6"},
        {1.5e-7, "1.5e-7"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {1.0 / 3.0, "0.3333333333333333"},
        {123456.789, "123456.789"},
        {1e15, "1000000000000000.0"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e16, "1e+16"},
        {1.25e20, "1.25e+20"},
        {-1e300, "-1e+300"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {0.30000000000000004, "0.30000000000000004"},
        {std::nan(""), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(number(c.value), c.text) << c.text;
    }
}

TEST(JsonWrite, every_written_double_reads_back_the_same) {
    // Several of these sit beside the switch between notations, such as 9.999999999999999e-6 just
    // under 0.00001.
    const double values[] = {0.1,
                             1e-5,
                             9.999999999999999e-6,
                             1e16 - 2,
                             12345678.9,
                             2.2250738585072014e-308,
                             -7.0e22,
                             3.141592653589793};
    for (double d : values) {
        auto v = vg_core::json::parse(number(d));
        // An exact comparison on purpose, since losing the last digit would be a failure.
        ASSERT_TRUE(v.ok()) << number(d);
        EXPECT_EQ(*v->as_f64(), d) << number(d);
    }
}

TEST(JsonWrite, compact_with_members_in_byte_order) {
    Object o;
    o.set("b", Value(Array{1, -1, true, nullptr}));
    // Underscore is byte 5F and a is 61, so a_b comes before aa; capital B sorts before both.
    o.set("a_b", "x");
    o.set("aa", Object{});
    o.set("\xC3\xA9", 2);  // sorts after every ASCII name
    o.set("B", 18446744073709551615ull);
    // Written as a subtraction because 9223372036854775808 does not fit a signed 64-bit literal
    // before the minus is applied.
    o.set("a", -9223372036854775807ll - 1);
    EXPECT_EQ(*vg_core::json::write(Value(o)),
              "{\"B\":18446744073709551615,\"a\":-9223372036854775808,\"a_b\":\"x\",\"aa\":{},"
              "\"b\":[1,-1,true,null],\"\xC3\xA9\":2}");
}

TEST(JsonWrite, strings_use_standard_escapes) {
    // The slash and byte 7F go out as they are; quotes, backslashes and control characters below
    // 20 are escaped.
    EXPECT_EQ(*vg_core::json::write(Value("\"\\/\b\f\n\r\t\x01\x1f\x7f\xC3\xA9")),
              "\"\\\"\\\\/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\xC3\xA9\"");
}

TEST(JsonWrite, invalid_utf8_fails_instead_of_writing_bad_text) {
    EXPECT_FALSE(vg_core::json::write(Value("\xFF")).ok());
    Object o;
    // C3 opens a two-byte character that never ends. Names are checked as well as values.
    o.set("\xC3", 1);
    EXPECT_FALSE(vg_core::json::write(Value(o)).ok());
}

TEST(JsonValue, integers_compare_by_value_and_nan_equals_nothing) {
    EXPECT_EQ(Value(3), Value(3u));
    EXPECT_NE(Value(3), Value(3.0));
    // The two share the same 64 bits, so comparing raw storage would wrongly call them equal.
    EXPECT_NE(Value(-1), Value(18446744073709551615ull));
    EXPECT_NE(Value(std::nan("")), Value(std::nan("")));
    EXPECT_EQ(Value(Object{{"a", 1}}), Value(Object{{"a", 1u}}));
}
