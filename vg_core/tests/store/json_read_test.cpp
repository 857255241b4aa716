/*
 * Pins how strictly the JSON parser reads: which texts count as one value, how deep nesting may
 * go, which numbers stay integers and what happens to repeated names. The nesting limit and the
 * repeat rule come in through the options of each call, so those tests run the same or similar
 * text under different options. The last test joins parser and writer to show that text stops
 * changing after it has been written once.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "vg_core/json/read.hpp"
#include "vg_core/json/write.hpp"

using vg_core::json::Kind;
using vg_core::json::parse;
using vg_core::json::ReadOptions;
using vg_core::json::Repeats;
using vg_core::json::Value;

namespace {

// The innermost array is empty, so nested(2) is [[]] and counts as two levels.
std::string nested(std::size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

}  // namespace

TEST(JsonRead, refuses_text_that_is_not_exactly_one_value) {
    struct Case {
        std::string_view text;
        bool accepted;
    };
    // The last row passes its length because a string_view made from a plain literal would end at
    // the NUL: quote, a, NUL, b, quote make 5 bytes. 1e999 is refused because it is beyond the
    // range of a double.
    const Case cases[] = {
        {"", false},
        {"   ", false},
        {"{}", true},
        {" \t\r\n{}\n ", true},
        {"{} {}", false},
        {"{}x", false},
        {"1 2", false},
        {"\f{}", false},            // form feed is not JSON white space
        {"\xC2\xA0{}", false},      // nor is a no-break space
        {"\xEF\xBB\xBF{}", false},  // nor a byte-order mark
        {"[1,]", false},
        {"{\"a\":1,}", false},
        {"// c\n{}", false},
        {"'a'", false},
        {"NaN", false},
        {"01", false},
        {"1e999", false},
        {"\"\\ud800\"", false},        // lone high surrogate
        {"\"\\udc00\"", false},        // lone low surrogate
        {"\"\\ud83d\\ude00\"", true},  // a pair
        {"\"\xC3\x28\"", false},       // invalid UTF-8
        {"\"\xED\xA0\x80\"", false},   // an encoded surrogate
        {"\"\xC0\xAF\"", false},       // overlong
        {"\"caf\xC3\xA9\"", true},
        {std::string_view("\"a\0b\"", 5), false},  // a raw NUL inside a string
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse(c.text).ok(), c.accepted) << c.text;
    }
    EXPECT_FALSE(parse(std::string_view("\"a\0\"", 4)).ok());
    // The third byte is a NUL after a complete value. It is trailing text like any other, not an
    // end marker.
    EXPECT_FALSE(parse(std::string_view("{}\0", 3)).ok());
}

TEST(JsonRead, depth_limit_is_the_callers) {
    // The limit is inclusive: a text with exactly max_depth levels is read, one more is refused.
    EXPECT_TRUE(parse(nested(127), {.max_depth = 127}).ok());
    EXPECT_FALSE(parse(nested(128), {.max_depth = 127}).ok());
    EXPECT_TRUE(parse(nested(128), {.max_depth = 128}).ok());
    EXPECT_FALSE(parse(nested(129), {.max_depth = 128}).ok());
    // Extreme depth has to end in an ordinary error, not in an exhausted stack.
    EXPECT_FALSE(parse(nested(100000), {.max_depth = 128}).ok());
    // Objects count as levels too.
    std::string objs;
    // Builds three objects inside each other around the number 1. The number adds no level, so a
    // limit of 3 is enough and 2 is not.
    for (int i = 0; i < 3; ++i) objs += "{\"a\":";
    objs += "1}}}";
    EXPECT_TRUE(parse(objs, {.max_depth = 3}).ok());
    EXPECT_FALSE(parse(objs, {.max_depth = 2}).ok());
    // A bare scalar needs no nesting at all, so even a limit of zero lets it through.
    EXPECT_TRUE(parse("1", {.max_depth = 0}).ok());
}

TEST(JsonRead, integers_keep_their_kind_over_both_full_ranges) {
    auto v = parse(
        "[0,-0,18446744073709551615,-9223372036854775808,9223372036854775807,"
        "18446744073709551616,-9223372036854775809,5.0,1e2,-1]");
    ASSERT_TRUE(v.ok()) << v.error();
    const auto& a = v->array();
    EXPECT_EQ(a[0].as_u64(), 0u);
    // Minus zero without a decimal point still counts as an integer.
    EXPECT_TRUE(a[1].is_integer());
    EXPECT_EQ(a[2].as_u64(), std::numeric_limits<std::uint64_t>::max());
    // The accessors give an empty result when the number does not fit the type asked for, instead
    // of wrapping around to -1 here.
    EXPECT_FALSE(a[2].as_i64());
    EXPECT_EQ(a[3].as_i64(), std::numeric_limits<std::int64_t>::min());
    EXPECT_FALSE(a[3].as_u64());
    EXPECT_EQ(a[4].as_i64(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(a[5].kind(), Kind::Float);  // beyond u64: a number, not an integer
    EXPECT_EQ(a[6].kind(), Kind::Float);
    EXPECT_EQ(a[7].kind(), Kind::Float);
    // A decimal point alone makes a number a float, even when its value is whole. The record
    // readers rely on this to refuse 3.0 for a counter.
    EXPECT_FALSE(a[7].as_u64());
    EXPECT_EQ(a[7].as_f64(), 5.0);
    EXPECT_EQ(a[8].kind(), Kind::Float);
    EXPECT_EQ(a[9].as_i64(), -1);
    EXPECT_EQ(a[9].kind(), Kind::Int);
}

TEST(JsonRead, repeated_names_follow_the_callers_rule) {
    const char* text = "{\"a\":1,\"b\":{\"x\":1,\"x\":2},\"a\":3}";
    auto last = parse(text, {.repeats = Repeats::LastWins});
    ASSERT_TRUE(last.ok());
    EXPECT_EQ(last->object().find("a")->as_u64(), 3u);
    EXPECT_TRUE(last->object().was_repeated("a"));
    // Repeats are noted on the object that has them: b holds a repeated x, but b itself appears
    // once.
    EXPECT_FALSE(last->object().was_repeated("b"));
    EXPECT_EQ(last->object().find("b")->object().find("x")->as_u64(), 2u);
    EXPECT_TRUE(last->object().find("b")->object().was_repeated("x"));
    // The Refuse rule covers nested objects as well as the outer one.
    EXPECT_FALSE(parse(text, {.repeats = Repeats::Refuse}).ok());
    EXPECT_TRUE(parse("{\"a\":1,\"b\":2}", {.repeats = Repeats::Refuse}).ok());
    // Members come out in byte order whatever order the text had.
    EXPECT_EQ(*vg_core::json::write(*parse(R"({"b":1,"a":2,"B":3})")), R"({"B":3,"a":2,"b":1})");
}

TEST(JsonRead, strings_and_names_are_unescaped) {
    auto v = parse(R"({"k\u00e9\n":"\"\\\/\b\f\n\r\t\u0001\ud83d\ude00"})");
    ASSERT_TRUE(v.ok()) << v.error();
    const auto& [name, value] = *v->object().begin();
    EXPECT_EQ(name, "k\xC3\xA9\n");
    EXPECT_EQ(value.string(), "\"\\/\b\f\n\r\t\x01\xF0\x9F\x98\x80");
}

TEST(JsonRead, round_trip_is_byte_stable) {
    const char* texts[] = {
        R"({"a":[1,-2,3.5,null,true,false,"x"],"b":{}})",
        R"([[],{},"",0,0.0,-0.0,1e+16,1.5e-7])",
        R"({"":1,"A":2,"_":3,"a":4,"\u00e9":5})",
    };
    for (const char* text : texts) {
        auto v = parse(text);
        ASSERT_TRUE(v.ok()) << text;
        auto out = vg_core::json::write(*v);
        ASSERT_TRUE(out.ok());
        EXPECT_EQ(*parse(*out), *v);
        EXPECT_EQ(*vg_core::json::write(*parse(*out)), *out);
    }
}
