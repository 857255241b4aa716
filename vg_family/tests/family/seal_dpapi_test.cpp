// The Windows token seal: the Data Protection API with the current user's key.
#if defined(_WIN32)

#include <gtest/gtest.h>

#include <string>

#include "vg_family/seal.hpp"

namespace vg_family {
namespace {

TEST(SealDpapi, opens_what_it_sealed_and_never_shows_the_token) {
    auto sealed = seal_for_user("tok-123");
    ASSERT_TRUE(sealed) << sealed.error();
    EXPECT_EQ(sealed->find("tok-123"), std::string::npos);
    auto opened = unseal_for_user(*sealed);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(*opened, "tok-123");
}

// That only this user can open the blob is a property of Windows itself; Wine does not
// bind a blob to a user, nor check a blob's integrity, so neither is tested here: a
// changed byte must at least never give the token back.
TEST(SealDpapi, refuses_damaged_bytes) {
    auto sealed = seal_for_user("tok-123");
    ASSERT_TRUE(sealed) << sealed.error();
    std::string damaged = *sealed;
    damaged[damaged.size() - 8] = static_cast<char>(damaged[damaged.size() - 8] ^ 0x40);
    auto opened = unseal_for_user(damaged);
    EXPECT_TRUE(!opened || *opened != "tok-123");
    EXPECT_FALSE(unseal_for_user(sealed->substr(0, 10)));
    EXPECT_FALSE(unseal_for_user(""));
}

}  // namespace
}  // namespace vg_family

#endif
