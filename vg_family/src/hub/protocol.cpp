/*
 * Turns sign-in and score posts into JSON requests and sorts the replies into results or typed
 * errors. Both posts go through hub_request, which writes the body, runs the exchange and parses
 * what comes back; it reports a status of any value as a reply, so the callers judge success.
 * Failure replies go to error_from_reply, whose answer depends on the endpoint. The resulting
 * HubError is then worded twice, once for the player and once for the log.
 */
#include "vg_family/hub/protocol.hpp"

#include <fmt/format.h>

#include <limits>

#include "vg_core/json/read.hpp"
#include "vg_core/json/write.hpp"
#include "vg_core/store/load_report.hpp"

namespace vg_family::hub {

namespace json = vg_core::json;

namespace {

bool is_success(uint16_t status) {
    return status >= 200 && status <= 299;
}

// Null covers three cases alike: the value is not an object, the member is absent, or it is not a
// string.
const std::string* string_member(const json::Value& value, std::string_view name) {
    const json::Object* object = value.if_object();
    const json::Value* member = object ? object->find(name) : nullptr;
    return member ? member->if_string() : nullptr;
}

bool is_true(const json::Value& value, std::string_view name) {
    const json::Object* object = value.if_object();
    const json::Value* member = object ? object->find(name) : nullptr;
    // Only a JSON true passes; a missing member or another type gives false.
    return member && member->as_bool() == true;
}

}  // namespace

std::variant<HubReply, HubError> hub_request(Hub& hub, std::string_view path,
                                             const std::optional<std::string>& token,
                                             const json::Value& body) {
    auto text = json::write(body);
    if (!text) return Offline{"the request body cannot be written: " + text.error()};
    auto reply = hub.exchange(path, token, *text);
    if (auto* offline = std::get_if<Offline>(&reply)) return HubError{std::move(*offline)};
    const RawReply& raw = std::get<RawReply>(reply);
    auto parsed = json::parse(raw.body);
    // A body that is not JSON does not fail here. It becomes a default value, so the status still
    // reaches the caller, which then finds none of the members it looks for.
    return HubReply{raw.status, parsed ? std::move(*parsed) : json::Value()};
}

std::variant<Account, HubError> post_session(Hub& hub, std::string_view name,
                                             std::string_view pin) {
    const json::Value body = json::Object{{"app", true}, {"name", name}, {"pin", pin}};
    auto result = hub_request(hub, "/api/session", std::nullopt, body);
    if (auto* error = std::get_if<HubError>(&result)) return std::move(*error);
    const HubReply& reply = std::get<HubReply>(result);
    if (!is_success(reply.status))
        return error_from_reply(reply.status, reply.body, Endpoint::SignIn);
    const json::Object* object = reply.body.if_object();
    const json::Value* person = object ? object->find("personId") : nullptr;
    int64_t person_id = 0;
    // A missing or non-integer id stays 0 and is turned away by the check for ids below 1.
    if (person) person_id = person->as_i64().value_or(0);
    const std::string* server_name = string_member(reply.body, "name");
    const std::string* token = string_member(reply.body, "token");
    // A success status alone proves little, since some other server may answer 200 with a page of
    // its own. Without all three members the reply is treated as not coming from the hub.
    if (person_id < 1 || !server_name || !token) return NotTheHub{reply.status};
    return Account{person_id, *server_name, *token};
}

json::Value score_body(const queue::PendingScore& score) {
    json::Object body{{"clientId", score.id},
                      {"detail", score.detail},
                      {"game", score.game},
                      {"score", score.score}};
    // An unknown time is left out of the body altogether.
    if (score.played_at) body.set("playedAt", *score.played_at);
    return body;
}

std::variant<bool, HubError> post_score(Hub& hub, const std::string& token,
                                        const queue::PendingScore& score) {
    auto result = hub_request(hub, "/api/scores", token, score_body(score));
    if (auto* error = std::get_if<HubError>(&result)) return std::move(*error);
    const HubReply& reply = std::get<HubReply>(result);
    if (!is_success(reply.status))
        return error_from_reply(reply.status, reply.body, Endpoint::Score);
    // The same guard as for sign-in: a 2xx reply must also carry "ok": true before the score
    // counts as delivered.
    if (!is_true(reply.body, "ok")) return NotTheHub{reply.status};
    // Both values mean the hub has the score; true says it reported the score as a duplicate.
    return is_true(reply.body, "duplicate");
}

// Maps a failed reply to an error by status, and by endpoint where the same status means different
// things. A 401 is a Refused at sign-in but a SignedOut when posting a score, where a token was
// sent.
HubError error_from_reply(uint16_t status, const json::Value& reply, Endpoint endpoint) {
    const std::string* text = string_member(reply, "error");
    if (!text) {
        // With no error text, a status below 500 is taken as another server's answer, while 500
        // and up is still a server problem.
        if (status < 500) return NotTheHub{status};
        return Server{status, ""};
    }
    const std::string& t = *text;
    if (status == 400 || status == 422) return Refused{status, t};
    if (status == 401)
        return endpoint == Endpoint::SignIn ? HubError{Refused{401, t}} : HubError{SignedOut{t}};
    // Must stay ahead of the 402 to 499 range, which would otherwise turn a 408 at sign-in into a
    // Refused.
    if (status == 408 || status == 425) return Server{status, t};
    if (status >= 402 && status <= 499) {
        return endpoint == Endpoint::SignIn ? HubError{Refused{status, t}}
                                            : HubError{Server{status, t}};
    }
    // Reached by 500 and up, and also by statuses below 400 that carry an error text, such as a
    // 302.
    return Server{status, t};
}

std::string hub_error_text(std::string_view host, const HubError& error) {
    struct Visit {
        std::string_view host;
        std::string operator()(const Offline&) const {
            return fmt::format("Can't reach {}. Check the internet connection and try again.",
                               host);
        }
        std::string operator()(const Server&) const {
            return fmt::format("{} had a problem. Try again in a minute.", host);
        }
        std::string operator()(const NotTheHub&) const {
            return fmt::format("{} isn't answering right now. Try again later.", host);
        }
        // Refused and SignedOut show the hub's own words; the other kinds get a fixed sentence,
        // and their status and detail appear only in hub_error_log.
        std::string operator()(const Refused& e) const { return e.text; }
        std::string operator()(const SignedOut& e) const { return e.text; }
    };
    return std::visit(Visit{host}, error);
}

std::string hub_error_log(const HubError& error) {
    using vg_core::quoted_debug;
    struct Visit {
        std::string operator()(const Offline& e) const {
            return "Offline(" + quoted_debug(e.text) + ")";
        }
        std::string operator()(const Server& e) const {
            return fmt::format("Server({}, {})", e.status, quoted_debug(e.text));
        }
        std::string operator()(const NotTheHub& e) const {
            return fmt::format("NotTheHub({})", e.status);
        }
        std::string operator()(const Refused& e) const {
            return fmt::format("Refused({}, {})", e.status, quoted_debug(e.text));
        }
        std::string operator()(const SignedOut& e) const {
            return "SignedOut(" + quoted_debug(e.text) + ")";
        }
    };
    return std::visit(Visit{}, error);
}

}  // namespace vg_family::hub
