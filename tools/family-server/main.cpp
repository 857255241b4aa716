// A family server for tests: signs people in by name and PIN, takes scores with a
// bearer token (recognising a clientId it already has), and can be switched to answer
// the way a test needs (refuse times, expire tokens, canned replies, hang, close).
//
//   family-server --cert CERT --key KEY [--person NAME:PIN:ID]... [--people FILE]
//                 [--expire-tokens] [--too-old] [--hang] [--close] [--huge]
//                 [--reply STATUS BODY]
//
// It listens on an ephemeral port of 127.0.0.1 and prints "port N" once it listens.
// POST /_test/control (JSON, the same switches) changes them while it runs, and
// GET /_test/stats gives what it received.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

struct Person {
    std::string name;
    std::string pin;
    int64_t id = 0;
};

// A fixed answer for both /api endpoints. Once set it is given to each request there until the
// control endpoint sends a null reply.
struct CannedReply {
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
};

// Anything but Normal takes precedence over a canned reply, because special_answer tests it first.
enum class Behaviour { Normal, Hang, Close, Huge };

// Shared by the server's worker threads, so the handlers take lock before they touch it. main
// fills it without the lock, which works because no handler runs yet.
struct State {
    std::mutex lock;
    std::condition_variable stopping_cv;
    bool stopping = false;
    std::vector<Person> people;
    // Token to person id. Entries are not removed: expire_tokens just makes handle_scores refuse
    // them, and switching it off makes the old tokens good again.
    std::map<std::string, int64_t> tokens;
    std::map<std::string, json> scores;  // by clientId
    bool expire_tokens = false;
    bool too_old = false;
    Behaviour behaviour = Behaviour::Normal;
    std::optional<CannedReply> reply;
    int64_t session_requests = 0;
    int64_t score_requests = 0;
    // In order of arrival, with requests that were refused or got a special answer included.
    json requests = json::array();
};

State state;

// Gives 32 hex digits. The generator is static and has no lock of its own, so the caller must hold
// state.lock, as handle_session does.
std::string new_token() {
    static std::mt19937_64 rng{std::random_device{}()};
    static const char* hex = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 32; ++i) token += hex[rng() % 16];
    return token;
}

// Splits NAME:PIN:ID at the first and the last colon, so the PIN may hold colons itself:
// "Ann:1:2:7" gives the PIN "1:2" and the id 7. With fewer than two colons it returns false and
// leaves out unchanged.
bool parse_person(const std::string& spec, Person& out) {
    const auto a = spec.find(':');
    const auto b = spec.rfind(':');
    if (a == std::string::npos || a == b) return false;
    out.name = spec.substr(0, a);
    out.pin = spec.substr(a + 1, b - a - 1);
    out.id = std::stoll(spec.substr(b + 1));
    return true;
}

void send_json(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// Answers with the switched behaviour when one is set; true when it answered.
bool special_answer(std::unique_lock<std::mutex>& guard, httplib::Response& res) {
    switch (state.behaviour) {
        case Behaviour::Hang:
            // Waiting releases the lock, so the control and stats endpoints still answer while a
            // request hangs. After 60 seconds at most, the lock is held again and the request gets
            // a 503.
            state.stopping_cv.wait_for(guard, std::chrono::seconds(60),
                                       [] { return state.stopping; });
            res.status = 503;
            return true;
        case Behaviour::Close:
            // Promise a body and end the connection without it.
            res.set_content_provider(1000, "application/json",
                                     [](size_t, size_t, httplib::DataSink&) { return false; });
            return true;
        case Behaviour::Huge:
            res.status = 200;
            // One byte more than 10 MiB, 10485761 in all, so that a reader with a 10 MiB limit is
            // just past it.
            res.set_content(std::string(10 * 1024 * 1024 + 1, ' '), "application/json");
            return true;
        case Behaviour::Normal:
            break;
    }
    // Reached with Normal behaviour alone.
    if (state.reply) {
        res.status = state.reply->status;
        res.set_content(state.reply->body, state.reply->content_type);
        return true;
    }
    return false;
}

// Keeps the body as the raw text, so that a test can see exactly what was sent even if it is not
// JSON. The caller must hold state.lock.
void record(const httplib::Request& req) {
    state.requests.push_back({{"path", req.path},
                              {"authorization", req.get_header_value("Authorization")},
                              {"contentType", req.get_header_value("Content-Type")},
                              {"body", req.body}});
}

// Counts and records the request before anything can answer it, so the stats also show requests
// that were hung, closed or refused.
void handle_session(const httplib::Request& req, httplib::Response& res) {
    std::unique_lock guard(state.lock);
    ++state.session_requests;
    record(req);
    if (special_answer(guard, res)) return;
    // With exceptions turned off, unreadable text gives a discarded value. That is not an object,
    // so it ends in the 400 below.
    const json body = json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.contains("name") || !body["name"].is_string() ||
        !body.contains("pin") || !body["pin"].is_string()) {
        send_json(res, 400, {{"error", "Type your name and PIN."}});
        return;
    }
    const std::string name = body["name"];
    const std::string pin = body["pin"];
    // The first person with the name decides. A second entry with the same name is never reached,
    // even if its PIN would fit.
    for (const Person& person : state.people) {
        if (person.name != name) continue;
        if (person.pin != pin) {
            send_json(res, 401, {{"error", "That PIN isn't right."}});
            return;
        }
        const std::string token = new_token();
        // Signing in again adds another token and leaves the person's earlier ones working.
        state.tokens[token] = person.id;
        send_json(res, 200, {{"personId", person.id}, {"name", person.name}, {"token", token}});
        return;
    }
    send_json(res, 401, {{"error", "There's no account with that name."}});
}

// The order of the checks decides which error a test sees: the token first (401), then the body
// (400), then the age (422), then whether the clientId is known. A score is stored after all of
// them have passed.
void handle_scores(const httplib::Request& req, httplib::Response& res) {
    std::unique_lock guard(state.lock);
    ++state.score_requests;
    record(req);
    if (special_answer(guard, res)) return;
    const std::string auth = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    // Searching backwards from position 0 can match at the very start and nowhere else, which
    // makes this a test for the prefix.
    const std::string token = auth.rfind(prefix, 0) == 0 ? auth.substr(prefix.size()) : "";
    if (state.expire_tokens || state.tokens.count(token) == 0) {
        send_json(res, 401, {{"error", "Your sign-in has run out."}});
        return;
    }
    const json body = json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.contains("clientId") || !body["clientId"].is_string()) {
        send_json(res, 400, {{"error", "That score can't be read."}});
        return;
    }
    // Just scores that carry a playedAt are refused, so the same score sent again without its time
    // is taken.
    if (state.too_old && body.contains("playedAt")) {
        send_json(res, 422, {{"error", "That score is too old to go on the board with its time."}});
        return;
    }
    const std::string id = body["clientId"];
    // A retry is answered with 200 as well, and the copy stored first stays. Ids are compared
    // across all people, not per person.
    if (state.scores.count(id)) {
        send_json(res, 200, {{"ok", true}, {"duplicate", true}});
        return;
    }
    json stored = body;
    // The token is known to exist from the check above; operator[] would otherwise add it with the
    // id 0.
    stored["personId"] = state.tokens[token];
    state.scores[id] = stored;
    send_json(res, 200, {{"ok", true}});
}

// Applies switches given as JSON (the control endpoint) to the state.
void apply_control(const json& control) {
    // A key that is absent leaves its switch alone, so a control request can change one thing at a
    // time. Once the server runs, the caller must hold state.lock.
    if (control.contains("expire_tokens"))
        state.expire_tokens = control["expire_tokens"].get<bool>();
    if (control.contains("too_old")) state.too_old = control["too_old"].get<bool>();
    if (control.contains("behaviour")) {
        // A name other than these three, such as "normal", switches back to Normal.
        const std::string b = control["behaviour"];
        state.behaviour = b == "hang"    ? Behaviour::Hang
                          : b == "close" ? Behaviour::Close
                          : b == "huge"  ? Behaviour::Huge
                                         : Behaviour::Normal;
    }
    if (control.contains("reply")) {
        // A null takes the canned reply away. An object replaces it whole: fields it lacks get the
        // defaults here, not the values of the earlier reply.
        if (control["reply"].is_null()) {
            state.reply.reset();
        } else {
            CannedReply reply;
            reply.status = control["reply"].value("status", 200);
            reply.body = control["reply"].value("body", "");
            reply.content_type = control["reply"].value("contentType", "application/json");
            state.reply = reply;
        }
    }
    // Acts once and is not kept as a switch. Afterwards a clientId seen before counts as new,
    // while tokens, counters and recorded requests stay.
    if (control.contains("forget_scores") && control["forget_scores"].get<bool>())
        state.scores.clear();
}

}  // namespace

int main(int argc, char** argv) {
    std::string cert, key;
    // The command line's switches are gathered in the same JSON form that the control endpoint
    // takes, so apply_control serves both.
    json switches = json::object();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the value after the current argument and moves i past it, so the loop does not
        // read the value as an argument of its own.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--cert") {
            cert = next();
        } else if (arg == "--key") {
            key = next();
        } else if (arg == "--person") {
            Person person;
            // A malformed person here ends the program, while in a people file such lines are
            // skipped.
            if (!parse_person(next(), person)) return 2;
            state.people.push_back(person);
        } else if (arg == "--people") {
            std::ifstream in(next());
            for (std::string line; std::getline(in, line);) {
                Person person;
                if (!line.empty() && parse_person(line, person)) state.people.push_back(person);
            }
        } else if (arg == "--expire-tokens") {
            switches["expire_tokens"] = true;
        } else if (arg == "--too-old") {
            switches["too_old"] = true;
        } else if (arg == "--hang" || arg == "--close" || arg == "--huge") {
            // Without its two dashes the argument is the very name that apply_control compares
            // with.
            switches["behaviour"] = arg.substr(2);
        } else if (arg == "--reply") {
            // Takes two values, the status and then the body. The content type stays at
            // apply_control's default.
            const int status = std::stoi(next());
            switches["reply"] = {{"status", status}, {"body", next()}};
        } else {
            std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    apply_control(switches);
    if (cert.empty() || key.empty()) {
        std::fprintf(stderr, "--cert and --key are required\n");
        return 2;
    }
    httplib::SSLServer server(cert.c_str(), key.c_str());
    if (!server.is_valid()) {
        std::fprintf(stderr, "the certificate or key cannot be used\n");
        return 1;
    }
    // The reply's head and body leave in separate writes; with Nagle's algorithm the
    // body would wait for the client's delayed acknowledgement of the head (about 40 ms
    // a request on a kept-alive connection), which no production server makes a client
    // pay.
    server.set_tcp_nodelay(true);
    server.Post("/api/session", handle_session);
    server.Post("/api/scores", handle_scores);
    server.Post("/_test/control", [](const httplib::Request& req, httplib::Response& res) {
        const json control = json::parse(req.body, nullptr, false);
        if (!control.is_object()) {
            res.status = 400;
            return;
        }
        // Taken after the parsing, so that a bad request never waits for the lock.
        const std::lock_guard guard(state.lock);
        apply_control(control);
        res.set_content("{}", "application/json");
    });
    server.Get("/_test/stats", [](const httplib::Request&, httplib::Response& res) {
        const std::lock_guard guard(state.lock);
        // These come out sorted by clientId, the order of the map. For the order of arrival, look
        // at the requests.
        json scores = json::array();
        for (const auto& [id, score] : state.scores) scores.push_back(score);
        send_json(res, 200,
                  {{"sessionRequests", state.session_requests},
                   {"scoreRequests", state.score_requests},
                   {"scores", scores},
                   {"requests", state.requests}});
    });
    // Binding and serving are separate steps because the system picks the port, and it has to be
    // printed before listen_after_bind blocks.
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("port %d\n", port);
    // Output to a pipe is buffered, so without the flush a test waiting for the port would not see
    // it while the server runs.
    std::fflush(stdout);
    server.listen_after_bind();
    return 0;
}
