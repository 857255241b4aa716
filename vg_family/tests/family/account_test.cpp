/*
 * Checks that an account survives saving and loading, that its token does not stay readable on
 * disk when it can be sealed, and that failures leave the file as it was; the Base64 functions are
 * checked on their own. The store tests work in one folder under the test root and write account
 * files by hand where they need old or broken ones. Some expect that folder to be absent at the
 * start, so nothing may be left there by another test.
 */
#include "vg_family/account.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "queue_fixtures.hpp"

namespace vg_family {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::write_bytes;

// Stands in for the user's secret store: reversible, and never the plain bytes.
Sealer test_sealer() {
    // The same flip seals and opens, and the leading S lets opening refuse text that was sealed by
    // something else.
    auto flip = [](std::string_view in) {
        std::string out(in);
        for (char& c : out) c = static_cast<char>(c ^ 0x5a);
        return out;
    };
    return {[flip](std::string_view plain) -> vg::Result<std::string> { return "S" + flip(plain); },
            [flip](std::string_view sealed) -> vg::Result<std::string> {
                if (sealed.empty() || sealed[0] != 'S') return vg::error("sealed for someone else");
                return flip(sealed.substr(1));
            }};
}

// Fails in both directions, like a machine without a keyring service.
Sealer failing_sealer() {
    return {
        [](std::string_view) -> vg::Result<std::string> { return vg::error("no Secret Service"); },
        [](std::string_view) -> vg::Result<std::string> { return vg::error("no Secret Service"); }};
}

fs::path data_dir() {
    return vg::testing::test_root() / "data";
}

TEST(AccountStore, round_trips_without_a_plain_token) {
    const AccountStore store = open_account_store(data_dir() / "new", test_sealer());
    // Opening a store must not touch the disk; save_account makes the folders.
    EXPECT_FALSE(fs::exists(data_dir()));
    // The quotes in the name check that it is escaped in the JSON.
    const Account ada{7, "Ada \"A\"", "secret-token-123"};
    ASSERT_TRUE(save_account(store, ada));
    const std::string bytes = read_bytes(store.path);
    EXPECT_EQ(bytes.find("secret-token-123"), std::string::npos);
    // rfind from position 0 is a test for a prefix, so this fixes field order and spacing, not
    // just content.
    EXPECT_EQ(bytes.rfind(R"({"personId":7,"name":"Ada \"A\"","protectedToken":")", 0), 0u)
        << bytes;
    EXPECT_EQ(bytes.back(), '}');
    const AccountLoad loaded = load_account(store);
    ASSERT_FALSE(loaded.error);
    EXPECT_EQ(loaded.account, ada);
    EXPECT_EQ(describe_account_store(store),
              "file " + (data_dir() / "new" / "account.json").string());
}

TEST(AccountStore, a_plain_token_is_sealed_right_after_loading) {
    const AccountStore store = open_account_store(data_dir(), test_sealer());
    fs::create_directories(data_dir());
    // Outer blanks, an unknown field and a person id of 0 must all be accepted.
    write_bytes(store.path, R"( {"personId":0,"name":"Bo","token":"plain-tok","extra":[1]} )");
    const AccountLoad loaded = load_account(store);
    EXPECT_EQ(loaded.account, (Account{0, "Bo", "plain-tok"}));
    const std::string bytes = read_bytes(store.path);
    EXPECT_EQ(bytes.find("plain-tok"), std::string::npos);
    // The file is written anew from the known fields, so the unknown one is gone.
    EXPECT_EQ(bytes.find("extra"), std::string::npos);
    EXPECT_NE(bytes.find("protectedToken"), std::string::npos);
    // This second load takes the other path and opens the sealed token.
    EXPECT_EQ(load_account(store).account, loaded.account);
}

TEST(AccountStore, a_plain_token_that_cannot_be_sealed_still_signs_in_and_stays) {
    const AccountStore store = open_account_store(data_dir(), failing_sealer());
    fs::create_directories(data_dir());
    const std::string legacy = R"({"personId":3,"name":"Cy","token":"tok"})";
    write_bytes(store.path, legacy);
    EXPECT_EQ(load_account(store).account, (Account{3, "Cy", "tok"}));
    // Byte for byte the same, so the only copy of the token is not lost.
    EXPECT_EQ(read_bytes(store.path), legacy);
}

TEST(AccountStore, unreadable_files) {
    const AccountStore store = open_account_store(data_dir(), test_sealer());
    fs::create_directories(data_dir());
    // Valid Base64 whose first byte is X instead of S, so it passes decoding and fails in the
    // sealer, unlike "%%%", which fails in decoding.
    const std::string other_user = "\"" + base64_encode("Xnot-ours") + "\"";
    // The id must be written as an integer, so "7" and 7.0 are refused, as are a missing token, a
    // repeated key, text after the object and a top level that is no object.
    for (const std::string& bytes : std::vector<std::string>{
             "", R"({"personId":"7","name":"A","token":"t"})", R"({"personId":7,"name":"A"})",
             R"({"personId":7.0,"name":"A","token":"t"})",
             R"({"personId":7,"name":"A","token":"t","name":"B"})",
             R"({"personId":7,"name":"A","token":"t"} x)",
             R"({"personId":7,"name":"A","protectedToken":"%%%"})",
             R"({"personId":7,"name":"A","protectedToken":)" + other_user + "}", "[1]"}) {
        write_bytes(store.path, bytes);
        const AccountLoad loaded = load_account(store);
        ASSERT_TRUE(loaded.error) << bytes;
        EXPECT_EQ(loaded.error->rfind("account file unreadable: ", 0), 0u) << *loaded.error;
        EXPECT_EQ(read_bytes(store.path), bytes);  // untouched
    }
}

// A missing file is no error: loading gives neither account nor error, and forgetting succeeds.
TEST(AccountStore, nothing_stored) {
    const AccountStore store = open_account_store(data_dir(), test_sealer());
    const AccountLoad loaded = load_account(store);
    EXPECT_FALSE(loaded.account);
    EXPECT_FALSE(loaded.error);
    EXPECT_TRUE(forget_account(store));
}

TEST(AccountStore, failed_saves_and_forgets_leave_the_file_alone) {
    const AccountStore store = open_account_store(data_dir(), test_sealer());
    ASSERT_TRUE(save_account(store, {1, "A", "t1"}));
    const std::string before = read_bytes(store.path);
    fs::create_directories(data_dir() / "account.json.tmp");  // the rename source cannot be written
    EXPECT_FALSE(save_account(store, {2, "B", "t2"}));
    EXPECT_EQ(read_bytes(store.path), before);
    // A failed save must not clear away what it found under the temporary name.
    EXPECT_TRUE(fs::exists(data_dir() / "account.json.tmp"));

    // Same path with another sealer: sealing fails before the file is touched, and its error text
    // comes through unchanged.
    const AccountStore unsealable = open_account_store(data_dir(), failing_sealer());
    const auto refused = save_account(unsealable, {2, "B", "t2"});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "no Secret Service");
    EXPECT_EQ(read_bytes(store.path), before);

    fs::remove(store.path);
    // The folder inside keeps the path from being empty, and a plain remove fails on a folder with
    // content.
    fs::create_directories(store.path / "x");  // a folder that cannot simply be removed
    EXPECT_FALSE(forget_account(store));
}

TEST(Base64, standard_alphabet_with_padding) {
    for (const std::string s :
         {"", "f", "fo", "foo", "foob", "fooba", "foobar", "\xff\xfe\x00\x01"}) {
        EXPECT_EQ(*base64_decode(base64_encode(s)), s);
    }
    EXPECT_EQ(base64_encode("foobar"), "Zm9vYmFy");
    // Two bytes are 16 bits, filled up to 18: 0x66 0x6f gives 25, 38 and 60, which are Z, m and 8,
    // and one = pads to four.
    EXPECT_EQ(base64_encode("fo"), "Zm8=");
    // These bytes give the values 62 and 63, where the URL alphabet would have - and _ instead.
    EXPECT_EQ(base64_encode("\xfb\xff"), "+/8=");
    // In turn: a length that is no multiple of four, data after padding, a character outside the
    // alphabet, and padding at the front.
    for (const char* bad : {"Zm9", "Zm=v", "Zm9v!A==", "=Zm9"})
        EXPECT_FALSE(base64_decode(bad)) << bad;
}

}  // namespace
}  // namespace vg_family
