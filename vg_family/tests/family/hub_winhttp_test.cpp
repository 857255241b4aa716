// The WinHTTP transport against the family test server, with the Hub's default options:
// it trusts the test root only through the user's Root store, where the Windows test
// leg put it, and never trusts a certificate signed by another root.
#if defined(_WIN32)

#include <gtest/gtest.h>

#include <string>

#include "test_server.hpp"
#include "vg_family/hub/hub.hpp"

namespace vg_family::hub {
namespace {

using testing::Cert;
using testing::FamilyServer;

class HubWinHttp : public ::testing::Test {
protected:
    FamilyServer trusted_server{testing::default_people()};
    FamilyServer untrusted_server{testing::default_people(), Cert::Untrusted};
    std::string trusted = trusted_server.base_address();
    std::string untrusted = untrusted_server.base_address();
};

TEST_F(HubWinHttp, posts_json_over_verified_tls) {
    Hub hub(trusted + "/");
    auto reply =
        hub.exchange("/api/session", std::nullopt, R"({"app":true,"name":"Ada","pin":"1234"})");
    ASSERT_TRUE(std::holds_alternative<RawReply>(reply)) << std::get<Offline>(reply).text;
    EXPECT_EQ(std::get<RawReply>(reply).status, 200);
    EXPECT_NE(std::get<RawReply>(reply).body.find("\"token\""), std::string::npos);
}

TEST_F(HubWinHttp, statuses_of_four_hundred_and_up_come_back_as_replies) {
    Hub hub(trusted);
    auto reply =
        hub.exchange("/api/session", std::nullopt, R"({"app":true,"name":"Ada","pin":"9999"})");
    ASSERT_TRUE(std::holds_alternative<RawReply>(reply)) << std::get<Offline>(reply).text;
    EXPECT_GE(std::get<RawReply>(reply).status, 400);
    auto scores = hub.exchange("/api/scores", std::string("not-a-token"), "{}");
    ASSERT_TRUE(std::holds_alternative<RawReply>(scores)) << std::get<Offline>(scores).text;
    EXPECT_GE(std::get<RawReply>(scores).status, 400);
}

TEST_F(HubWinHttp, refuses_a_certificate_it_cannot_verify) {
    Hub hub(untrusted);
    auto reply =
        hub.exchange("/api/session", std::nullopt, R"({"app":true,"name":"Ada","pin":"1234"})");
    ASSERT_TRUE(std::holds_alternative<Offline>(reply));
    EXPECT_NE(std::get<Offline>(reply).text.find("certificate"), std::string::npos)
        << std::get<Offline>(reply).text;
    // The same request to the trusted server goes through: the certificate made the
    // difference.
    EXPECT_TRUE(std::holds_alternative<RawReply>(Hub(trusted).exchange(
        "/api/session", std::nullopt, R"({"app":true,"name":"Ada","pin":"1234"})")));
}

TEST_F(HubWinHttp, a_token_with_a_line_break_sends_nothing) {
    Hub hub(trusted);
    EXPECT_TRUE(std::holds_alternative<Offline>(
        hub.exchange("/api/scores", std::string("abc\r\nX-Evil: 1"), "{}")));
}

}  // namespace
}  // namespace vg_family::hub

#endif
