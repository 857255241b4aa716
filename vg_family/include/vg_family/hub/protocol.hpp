// The family server's two endpoints: what the program sends, what it reads in the
// replies, how every reply is classified, and the sentences the player sees.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "vg_core/json/value.hpp"
#include "vg_family/account.hpp"
#include "vg_family/hub/hub.hpp"
#include "vg_family/queue/score.hpp"

namespace vg_family::hub {

struct HubReply {
    uint16_t status = 0;
    vg_core::json::Value body;  // null when the body is not JSON
};

enum class Endpoint { SignIn, Score };

// One POST of a JSON body; the only error it gives is Offline.
[[nodiscard]] std::variant<HubReply, HubError> hub_request(Hub& hub, std::string_view path,
                                                           const std::optional<std::string>& token,
                                                           const vg_core::json::Value& body);
// Signs a person in; never SignedOut.
[[nodiscard]] std::variant<Account, HubError> post_session(Hub& hub, std::string_view name,
                                                           std::string_view pin);
// Sends one score; true when the server already had it.
[[nodiscard]] std::variant<bool, HubError> post_score(Hub& hub, const std::string& token,
                                                      const queue::PendingScore& score);
// The error of a reply whose status is outside 200 to 299.
[[nodiscard]] HubError error_from_reply(uint16_t status, const vg_core::json::Value& reply,
                                        Endpoint endpoint);
// The sentence the player sees; `host` is the server's host name.
[[nodiscard]] std::string hub_error_text(std::string_view host, const HubError& error);
// The log form: NotTheHub(404), Server(503, ""), Refused(422, "too old").
[[nodiscard]] std::string hub_error_log(const HubError& error);

// The score request's body.
[[nodiscard]] vg_core::json::Value score_body(const queue::PendingScore& score);

}  // namespace vg_family::hub
