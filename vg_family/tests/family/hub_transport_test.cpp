/*
 * Checks the layer below the protocol: Hub::exchange posts a JSON body and gives back either a
 * RawReply or an Offline. An HTTP status, even 503, is a reply, while a connection, certificate,
 * time limit or input that fails is Offline. Most tests start a FamilyServer, and several read its
 * counters to prove that a refused request never reached it. The rest check how an address is
 * split and how it is read from the environment.
 */
#include <gtest/gtest.h>

#include "test_env.hpp"
#include "test_server.hpp"
#include "vg_family/hub/hub.hpp"

namespace vg_family::hub {
namespace {

using testing::Cert;
using testing::FamilyServer;

using testing::trusting_test_root;

TEST(HubTransport, posts_json_over_verified_tls) {
    FamilyServer server(testing::default_people());
    // The two added slashes must be trimmed, or joining the path would give "///api/session".
    Hub hub(server.base_address() + "//", trusting_test_root());
    EXPECT_EQ(hub.base_address(), server.base_address());
    auto reply =
        hub.exchange("/api/session", std::nullopt, R"({"app":true,"name":"Ada","pin":"1234"})");
    ASSERT_TRUE(std::holds_alternative<RawReply>(reply)) << std::get<Offline>(reply).text;
    EXPECT_EQ(std::get<RawReply>(reply).status, 200);
    const auto request = server.stats()["requests"][0];
    EXPECT_EQ(request["path"], "/api/session");
    EXPECT_EQ(request["authorization"], "");
    EXPECT_EQ(request["contentType"], "application/json");
}

TEST(HubTransport, statuses_of_four_hundred_and_up_come_back_as_replies) {
    FamilyServer server({"--reply", "503", "<html>down</html>"});
    Hub hub(server.base_address(), trusting_test_root());
    auto reply = hub.exchange("/api/scores", std::string("tok"), "{}");
    ASSERT_TRUE(std::holds_alternative<RawReply>(reply));
    EXPECT_EQ(std::get<RawReply>(reply).status, 503);
    EXPECT_EQ(std::get<RawReply>(reply).body, "<html>down</html>");
    EXPECT_EQ(server.stats()["requests"][0]["authorization"], "Bearer tok");
}

TEST(HubTransport, refuses_certificates_it_cannot_verify) {
    for (const Cert cert : {Cert::Untrusted, Cert::WrongHost}) {
        FamilyServer server(testing::default_people(), cert);
        Hub hub(server.base_address(), trusting_test_root());
        auto reply = hub.exchange("/api/session", std::nullopt, "{}");
        EXPECT_TRUE(std::holds_alternative<Offline>(reply));
        // No request was counted, so the exchange stopped at the certificate, before the JSON was
        // sent.
        EXPECT_EQ(server.stats()["sessionRequests"], 0);
    }
}

TEST(HubTransport, the_system_store_alone_does_not_trust_the_test_root) {
#if defined(_WIN32)
    GTEST_SKIP() << "on Windows the test root is in the user's Root store: WinHTTP takes no "
                    "extra root, so the tests trust it through the store";
#endif
    FamilyServer server(testing::default_people());
    // No options are passed, so nothing adds the test root to the roots the system trusts.
    Hub hub(server.base_address());
    EXPECT_TRUE(std::holds_alternative<Offline>(hub.exchange("/api/session", std::nullopt, "{}")));
}

TEST(HubTransport, a_token_with_a_line_break_sends_nothing) {
    FamilyServer server(testing::default_people());
    Hub hub(server.base_address(), trusting_test_root());
    // A line break in a token would end the Authorization header and turn the rest into a header
    // of its own. The third token ends in two bytes outside ASCII.
    for (const char* token : {"abc\r\nX-Evil: 1", "abc\n", "caf\xc3\xa9"}) {
        EXPECT_TRUE(
            std::holds_alternative<Offline>(hub.exchange("/api/scores", std::string(token), "{}")));
    }
    // The length 3 matters: without it the string would stop at the zero byte and become plain
    // "a".
    EXPECT_TRUE(
        std::holds_alternative<Offline>(hub.exchange("/api/scores", std::string("a\0b", 3), "{}")));
    // Offline could also mean a network failure; the zero count shows the tokens were turned down
    // before sending.
    EXPECT_EQ(server.stats()["scoreRequests"], 0);
}

TEST(HubTransport, only_https_addresses_are_used) {
    FamilyServer server(testing::default_people());
    // The first and third addresses name the port of a running server, so a failure there can't be
    // blamed on nothing listening.
    for (const std::string& base : std::vector<std::string>{
             "http://127.0.0.1:" + std::to_string(server.port()), "ftp://127.0.0.1",
             "127.0.0.1:" + std::to_string(server.port()), ""}) {
        Hub hub(base, trusting_test_root());
        EXPECT_TRUE(
            std::holds_alternative<Offline>(hub.exchange("/api/session", std::nullopt, "{}")))
            << base;
    }
    EXPECT_EQ(server.stats()["sessionRequests"], 0);
}

TEST(HubTransport, a_reply_over_ten_mebibytes_is_offline) {
    FamilyServer server({"--huge"});
    Hub hub(server.base_address(), trusting_test_root());
    auto reply = hub.exchange("/api/session", std::nullopt, "{}");
    ASSERT_TRUE(std::holds_alternative<Offline>(reply));
    // 10 * 1024 * 1024 = 10485760. Finding the limit in the text tells this failure from other
    // kinds of Offline.
    EXPECT_NE(std::get<Offline>(reply).text.find("10485760"), std::string::npos);
}

TEST(HubTransport, a_closed_connection_is_offline) {
    FamilyServer server({"--close"});
    Hub hub(server.base_address(), trusting_test_root());
    EXPECT_TRUE(std::holds_alternative<Offline>(hub.exchange("/api/session", std::nullopt, "{}")));
}

TEST(HubTransport, a_server_that_hangs_runs_into_the_exchange_limit) {
    FamilyServer server({"--hang"});
    HubOptions options = trusting_test_root();
    // The limit is what ends the wait; 300 ms keeps the test short.
    options.exchange_limit = std::chrono::milliseconds(300);
    Hub hub(server.base_address(), options);
    EXPECT_TRUE(std::holds_alternative<Offline>(hub.exchange("/api/session", std::nullopt, "{}")));
}

TEST(HubTransport, a_cancelled_exchange_gives_up) {
    FamilyServer server({"--hang"});
    HubOptions options = trusting_test_root();
    // The flag is set before the exchange starts, so this covers a cancel that is already pending.
    options.cancel = std::make_shared<std::atomic<bool>>(true);
    Hub hub(server.base_address(), options);
    EXPECT_TRUE(std::holds_alternative<Offline>(hub.exchange("/api/session", std::nullopt, "{}")));
}

TEST(HubTransport, host_name_drops_scheme_port_and_path) {
    EXPECT_EQ(Hub("https://vorrel-family.local").host_name(), "vorrel-family.local");
    EXPECT_EQ(Hub("https://family.example:8443/board///").host_name(), "family.example");
    EXPECT_EQ(Hub("https://family.example:8443/board///").base_address(),
              "https://family.example:8443/board");
}

}  // namespace
}  // namespace vg_family::hub

namespace vg_family::hub {
namespace {

TEST(HubSetting, the_server_address_comes_from_the_environment) {
    // Cleared first, so that a value from the developer's shell can't hide the default.
    vg::testing::unset_env("VG_FAMILY_SERVER");
    EXPECT_EQ(server_address_from_env(), "https://vorrel-family.local");
    vg::testing::set_env("VG_FAMILY_SERVER", "https://board.example:8443");
    EXPECT_EQ(server_address_from_env(), "https://board.example:8443");
    EXPECT_EQ(Hub(server_address_from_env()).host_name(), "board.example");
}

}  // namespace
}  // namespace vg_family::hub
