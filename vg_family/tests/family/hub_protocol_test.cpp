/*
 * Checks how replies from the hub become typed results, and how requests and error texts are
 * worded. A table feeds one canned status and body to both post_session and post_score, because
 * the two calls read some replies differently. A second test goes through sign-in and sending
 * scores against the server's own logic; the order of its requests matters, since later checks
 * index the server's request log. The last two tests need no server.
 */
#include <gtest/gtest.h>

#include "queue_fixtures.hpp"
#include "test_server.hpp"
#include "vg_family/hub/protocol.hpp"

namespace vg_family::hub {
namespace {

using testing::FamilyServer;

using testing::trusting_test_root;

using SessionResult = std::variant<Account, HubError>;
using ScoreResult = std::variant<bool, HubError>;

// One canned reply with the results expected from both calls: the same status and body are read
// first as the answer to a sign-in, then as the answer to a sent score.
struct ReplyCase {
    int status;
    std::string body;
    SessionResult session;
    // A bool means the score was accepted; true says the hub already had it.
    ScoreResult score;
};

TEST(HubProtocol, reply_table_against_the_server) {
    const Account ada{7, "Ada", "t"};
    // Status and body decide together. A 2xx counts only in the right shape: personId must be a
    // positive whole number and ok the boolean true, while a duplicate of "yes" counts as false. A
    // 401 with an error text is Refused for a sign-in but SignedOut for a score, and a 403 is
    // Refused or Server in the same way. Without an error text, 503 is still Server, while 302,
    // 401 and 404 become NotTheHub.
    const std::vector<ReplyCase> cases = {
        {200, R"({"personId":7,"name":"Ada","token":"t"})", ada, NotTheHub{200}},
        {201, R"({"personId":7,"name":"Ada","token":"t","extra":1})", ada, NotTheHub{201}},
        {200, R"({"personId":0,"name":"Ada","token":"t"})", NotTheHub{200}, NotTheHub{200}},
        {200, R"({"personId":-3,"name":"Ada","token":"t"})", NotTheHub{200}, NotTheHub{200}},
        {200, R"({"personId":7.5,"name":"Ada","token":"t"})", NotTheHub{200}, NotTheHub{200}},
        {200, R"({"personId":7,"name":"Ada"})", NotTheHub{200}, NotTheHub{200}},
        {200, R"({"ok":true})", NotTheHub{200}, false},
        {200, R"({"ok":true,"duplicate":true})", NotTheHub{200}, true},
        {200, R"({"ok":true,"duplicate":"yes"})", NotTheHub{200}, false},
        {200, R"({"ok":1})", NotTheHub{200}, NotTheHub{200}},
        {200, R"({"ok":"true"})", NotTheHub{200}, NotTheHub{200}},
        {200, "", NotTheHub{200}, NotTheHub{200}},
        {400, R"({"error":"bad"})", Refused{400, "bad"}, Refused{400, "bad"}},
        {422, R"({"error":"too old"})", Refused{422, "too old"}, Refused{422, "too old"}},
        {401, R"({"error":"no"})", Refused{401, "no"}, SignedOut{"no"}},
        {401, R"({"message":"no"})", NotTheHub{401}, NotTheHub{401}},
        {403, R"({"error":"locked"})", Refused{403, "locked"}, Server{403, "locked"}},
        {408, R"({"error":"slow"})", Server{408, "slow"}, Server{408, "slow"}},
        {425, R"({"error":"early"})", Server{425, "early"}, Server{425, "early"}},
        {302, R"({"error":"moved"})", Server{302, "moved"}, Server{302, "moved"}},
        {302, "", NotTheHub{302}, NotTheHub{302}},
        {500, R"({"error":"oops"})", Server{500, "oops"}, Server{500, "oops"}},
        {503, "<html>busy</html>", Server{503, ""}, Server{503, ""}},
        {404, "<html>missing</html>", NotTheHub{404}, NotTheHub{404}},
    };
    FamilyServer server;
    Hub hub(server.base_address(), trusting_test_root());
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
        // The canned reply stays in force for both posts below.
        server.control({{"reply", {{"status", c.status}, {"body", c.body}}}});
        EXPECT_EQ(post_session(hub, "Ada", "1234"), c.session);
        EXPECT_EQ(post_score(hub, "tok", testing::score("s1", 7)), c.score);
    }
}

TEST(HubProtocol, signs_in_and_sends_to_the_real_server) {
    FamilyServer server(testing::default_people());
    Hub hub(server.base_address(), trusting_test_root());
    EXPECT_EQ(post_session(hub, "Ada", "9999"),
              SessionResult(Refused{401, "That PIN isn't right."}));
    auto signed_in = post_session(hub, "Ada", "1234");
    ASSERT_TRUE(std::holds_alternative<Account>(signed_in));
    const Account account = std::get<Account>(signed_in);
    EXPECT_EQ(account.person_id, 7);
    // Index 1, because the refused sign-in is request 0. The two sends of s1 are 2 and 3, and the
    // too-old score is 4.
    EXPECT_EQ(server.stats()["requests"][1]["body"], R"({"app":true,"name":"Ada","pin":"1234"})");

    queue::PendingScore s = testing::score("s1", 7, std::nullopt, "blockdrop", 42);
    s.detail.set("lines", 3);
    EXPECT_EQ(post_score(hub, account.token, s), ScoreResult(false));
    // The same id again: a duplicate is still a success, not an error.
    EXPECT_EQ(post_score(hub, account.token, s), ScoreResult(true));
    const auto requests = server.stats()["requests"];
    EXPECT_EQ(requests[2]["body"],
              R"({"clientId":"s1","detail":{"lines":3},"game":"blockdrop","score":42})");
    EXPECT_EQ(requests[2]["authorization"], "Bearer " + account.token);

    // A fresh id, so the answer can't be the one for a duplicate of s1. Setting played_at puts
    // playedAt in the body; the earlier body left it out.
    s.id = "s2";
    s.played_at = 1700000000000;
    server.control({{"too_old", true}});
    auto refused = post_score(hub, account.token, s);
    ASSERT_TRUE(std::holds_alternative<HubError>(refused));
    EXPECT_TRUE(std::holds_alternative<Refused>(std::get<HubError>(refused)));
    EXPECT_EQ(
        server.stats()["requests"][4]["body"],
        R"({"clientId":"s2","detail":{"lines":3},"game":"blockdrop","playedAt":1700000000000,"score":42})");
    server.control({{"expire_tokens", true}});
    EXPECT_EQ(post_score(hub, account.token, s),
              ScoreResult(SignedOut{"Your sign-in has run out."}));
}

TEST(HubProtocol, texts_for_the_player_and_the_log) {
    const std::string host = Hub("https://family.example:8443/").host_name();
    EXPECT_EQ(hub_error_text(host, Offline{"x"}),
              "Can't reach family.example. Check the internet connection and try again.");
    EXPECT_EQ(hub_error_text(host, Server{500, "x"}),
              "family.example had a problem. Try again in a minute.");
    EXPECT_EQ(hub_error_text(host, NotTheHub{404}),
              "family.example isn't answering right now. Try again later.");
    EXPECT_EQ(hub_error_text(host, Refused{400, "Pick another name."}), "Pick another name.");
    EXPECT_EQ(hub_error_text(host, SignedOut{"Gone."}), "Gone.");
    EXPECT_EQ(hub_error_log(NotTheHub{404}), "NotTheHub(404)");
    EXPECT_EQ(hub_error_log(Server{503, ""}), "Server(503, \"\")");
    // Quotes, line breaks and backslashes are escaped, which keeps an error on one log line.
    EXPECT_EQ(hub_error_log(Refused{422, "say \"hi\"\n\\"}), R"(Refused(422, "say \"hi\"\n\\"))");
}

TEST(HubProtocol, a_non_https_setting_is_offline_for_every_request) {
    Hub hub("http://family.example");
    // Building the Hub succeeds; the unusable address shows up as an error when a request is made.
    EXPECT_TRUE(std::holds_alternative<Offline>(std::get<HubError>(post_session(hub, "Ada", "1"))));
}

}  // namespace
}  // namespace vg_family::hub
