/*
 * Tests token sealing at two levels. The first test works on the encryption format alone with
 * fixed keys; the others go through the desktop's Secret Service, first with no bus to reach, then
 * against a live keyring started for the test. The live tests are skipped unless the environment
 * says that they have a session bus of their own, and they end with an account saved and loaded
 * through the default sealer.
 */
#include "vg_family/seal.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "seal_format.hpp"
#include "test_env.hpp"
#include "vg_family/account.hpp"

namespace vg_family {
namespace {

// AES-GCM authenticates what it encrypts, so a wrong key or a changed byte gives a failure and not
// garbled text.
TEST(SealFormat, opens_only_what_the_same_key_sealed_intact) {
    const std::string key(seal::KEY_BYTES, '\x5a');
    const std::string other(seal::KEY_BYTES, '\x5b');
    auto sealed = seal::aes_gcm_seal(key, "tok-123");
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed->find("tok-123"), std::string::npos);
    EXPECT_EQ(*seal::aes_gcm_open(key, *sealed), "tok-123");
    EXPECT_FALSE(seal::aes_gcm_open(other, *sealed));
    // Flips one bit at the start, at offset 5 and in the last byte, so damage near either end of
    // the sealed bytes is covered.
    for (std::size_t at : {std::size_t{0}, std::size_t{5}, sealed->size() - 1}) {
        std::string damaged = *sealed;
        damaged[at] = static_cast<char>(damaged[at] ^ 1);
        EXPECT_FALSE(seal::aes_gcm_open(key, damaged)) << at;
    }
    // Cut to 20 bytes, the input must be refused without reading past its end.
    EXPECT_FALSE(seal::aes_gcm_open(key, sealed->substr(0, 20)));
    EXPECT_EQ(*seal::decode_key(seal::encode_key(key)), key);
    // Text that is no valid encoded key must fail instead of giving a short key.
    EXPECT_FALSE(seal::decode_key("zz"));
}

// Without a reachable service both directions return an error; no token is stored in some weaker
// way.
TEST(SecretService, sealing_fails_when_no_secret_service_answers) {
    // No socket exists at this path, so connecting fails at once.
    const std::string nowhere = "unix:path=" + (vg::testing::test_root() / "no-bus").string();
    setenv("DBUS_SESSION_BUS_ADDRESS", nowhere.c_str(), 1);
    // Keeps D-Bus from finding or starting a bus through an X display.
    unsetenv("DISPLAY");
    EXPECT_FALSE(seal_for_user("tok"));
    EXPECT_FALSE(unseal_for_user(std::string(40, 'x')));
}

// Runs under dbus-run-session (see CMakeLists.txt): starts gnome-keyring on that bus,
// with this process's private XDG_RUNTIME_DIR and HOME, unlocked by a test password.
class SecretServiceLive : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping inside SetUp also skips the test body, so a plain run never touches the
        // developer's own keyring.
        if (!std::getenv("VG_TEST_SESSION_BUS")) GTEST_SKIP() << "needs its own session bus";
        // Opened for writing because the daemon reads the unlock password from its standard input.
        FILE* daemon = popen("gnome-keyring-daemon --unlock --components=secrets >/dev/null", "w");
        ASSERT_NE(daemon, nullptr);
        std::fputs("test-keyring-password", daemon);
        // Closing the pipe ends the password input and waits for the command; a status other than
        // 0 means that the keyring did not start.
        ASSERT_EQ(pclose(daemon), 0);
        // The daemon may still be taking its name on the bus; a call before that would
        // start a second, locked keyring through bus activation.
        bool owned = false;
        // There is no sleep between tries: each one starts a shell and dbus-send, which paces the
        // loop, and 500 tries bound it.
        for (int i = 0; i < 500 && !owned; ++i) {
            owned =
                std::system(
                    "dbus-send --session --print-reply --dest=org.freedesktop.DBus "
                    "/org/freedesktop/DBus "
                    "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null "
                    "| grep -q 'boolean true'") == 0;
        }
        ASSERT_TRUE(owned) << "gnome-keyring did not take its bus name";
    }
};

// The second seal must work with the same stored key, or the first token would no longer open
// after it.
TEST_F(SecretServiceLive, seals_and_opens_with_the_key_in_the_keyring) {
    // The control byte shows that tokens are handled as raw bytes, not as printable text.
    auto first = seal_for_user("token-\x01-abc");
    ASSERT_TRUE(first) << first.error();
    auto second = seal_for_user("token-two");
    ASSERT_TRUE(second) << second.error();
    EXPECT_NE(*first, *second);
    EXPECT_EQ(*unseal_for_user(*first), "token-\x01-abc");
    EXPECT_EQ(*unseal_for_user(*second), "token-two");
    // Sealed elsewhere (another user's key): it does not open here.
    auto foreign = seal::aes_gcm_seal(std::string(seal::KEY_BYTES, '\x11'), "theirs");
    ASSERT_TRUE(foreign);
    // Sealed in the right format but with another key, so it must fail on the key alone.
    EXPECT_FALSE(unseal_for_user(*foreign));
}

// Runs the whole path with the real sealer: save seals the token, the file must not contain it in
// the clear, and load gives back an equal account.
TEST_F(SecretServiceLive, the_account_store_keeps_the_token_sealed_in_the_keyring) {
    const AccountStore store = open_account_store(vg::testing::test_root() / "data");
    const Account ada{7, "Ada", "live-token-42"};
    ASSERT_TRUE(save_account(store, ada));
    std::ifstream in(store.path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes.find("live-token-42"), std::string::npos);
    const AccountLoad loaded = load_account(store);
    ASSERT_FALSE(loaded.error) << *loaded.error;
    EXPECT_EQ(loaded.account, ada);
}

}  // namespace
}  // namespace vg_family
