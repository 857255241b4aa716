/*
 * Carries out the family steps of a screenshot script against a headless app and, where built in,
 * a local test server. run_family_step picks the handler by verb; the handlers send commands to
 * the sync thread and wait for it to answer. The two sides meet in FamilyServerState, which the
 * observer installed by options() updates on every cycle. Only that observer can count or hold
 * cycles, so pausing needs an app that was set up with those options.
 */
#include "family.hpp"

#include <fmt/format.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "engine/testing/step_until.hpp"
#include "vorrel_games/family/form.hpp"
#include "vorrel_games/family/hand_over.hpp"

#if VG_SCREENSHOTS_FAMILY_SERVER
#include <nlohmann/json.hpp>

#include "vg_family/testing/family_server.hpp"
#endif

namespace screenshots {

namespace fs = std::filesystem;
using vorrel_games::family::FamilyHandle;

// Shared with the sync thread's cycle observer.
struct FamilyServerState {
    // Guards cycles, paused and holding, which the script's thread and the sync thread both use.
    std::mutex lock;
    std::condition_variable changed;
    uint64_t cycles = 0;
    // paused is the script's request; holding is the sync thread's answer that it has really
    // stopped.
    bool paused = false, holding = false;
    fs::path ca_dir;
#if VG_SCREENSHOTS_FAMILY_SERVER
    std::unique_ptr<vg_family::testing::FamilyServer> server;
#endif
};

namespace {

// A held thread goes on by itself after this, so that a run never hangs on a hold.
constexpr auto LONGEST_HOLD = std::chrono::seconds(30);
constexpr double LONGEST_WAIT_SECS = 30.0;

uint64_t cycles_of(FamilyServerState& s) {
    const std::lock_guard guard(s.lock);
    return s.cycles;
}

bool form_waiting(engine::testing::HeadlessApp& h) {
    const auto* form = h.world().get_resource<vorrel_games::family::Form>();
    return form && form->waiting;
}

// Returns once the sync thread is idle and no form is waiting for a reply. With a test server it
// can count cycles to prove that earlier commands were taken; without one it has only the busy
// flag to go by.
bool wait_for_family(engine::testing::HeadlessApp& h, FamilyServerRun* server, std::string& error) {
    const FamilyHandle* handle = h.world().get_resource<FamilyHandle>();
    if (!handle || !handle->sync) {
        error = "wait:family: no family connection";
        return false;
    }
    vg_family::sync::FamilyHandle& sync = *handle->sync;
    bool settled = false;
    if (server) {
        // A held thread would never begin the cycles awaited below.
        server->resume();
        // A cycle begins after each command the thread takes. Two rounds of a SendNow
        // and the next cycle: whatever the thread was doing at the first, it has then
        // come round again after taking every command sent before it.
        settled = true;
        for (int round = 0; round < 2 && settled; ++round) {
            // Read before sending: a cycle that began between the send and a later read would be
            // missed.
            const uint64_t from = cycles_of(*server->state);
            (void)sync.send_command(vg_family::sync::SendNow{});
            settled = engine::testing::step_until(
                h, [&] { return cycles_of(*server->state) > from && !sync.family_status().busy; },
                LONGEST_WAIT_SECS);
        }
    } else {
        settled = engine::testing::step_until(
            h, [&] { return !sync.family_status().busy; }, LONGEST_WAIT_SECS);
    }
    // Skipped when the first wait failed, so a stuck thread does not cost a second timeout.
    settled = settled && engine::testing::step_until(
                             h, [&] { return !form_waiting(h); }, LONGEST_WAIT_SECS);
    if (!settled) {
        error = fmt::format("wait:family: the sync thread was still busy after {} s",
                            LONGEST_WAIT_SECS);
        return false;
    }
    h.steps(3);  // the screens take in the last snapshot
    return true;
}

// Returns only when the sync thread is held inside its observer, so what follows sees a sync that
// stands still.
bool pause_family(engine::testing::HeadlessApp& h, FamilyServerRun* server, std::string& error) {
    const FamilyHandle* handle = h.world().get_resource<FamilyHandle>();
    if (!server || !handle || !handle->sync) {
        error = "pause:family needs --family-server";
        return false;
    }
    FamilyServerState& s = *server->state;
    {
        const std::lock_guard guard(s.lock);
        // Set before the command goes out, so that the cycle it causes already finds the request.
        s.paused = true;
    }
    (void)handle->sync->send_command(vg_family::sync::SendNow{});  // to the next cycle
    std::unique_lock guard(s.lock);
    // Waiting lets go of the lock, which the observer needs in order to set holding.
    if (!s.changed.wait_for(guard, LONGEST_HOLD, [&] { return s.holding; })) {
        error = "pause:family: the sync thread did not come round";
        return false;
    }
    return true;
}

bool record_score(engine::testing::HeadlessApp& h, std::string_view arg, std::string& error) {
    // Splits at the last colon, so the name may contain colons: "a:b:12" is game "a:b" with 12
    // points. With no colon the name comes out empty and the step is refused.
    const size_t colon = arg.rfind(':');
    const std::string game(arg.substr(0, colon == std::string_view::npos ? 0 : colon));
    uint32_t points = 0;
    bool ok = !game.empty() && colon + 1 < arg.size();
    for (size_t i = colon + 1; ok && i < arg.size(); ++i) {
        // Checked before the next digit is added, so the largest score is 999999999, which fits in
        // 32 bits.
        ok = arg[i] >= '0' && arg[i] <= '9' && points < 100'000'000;
        points = points * 10 + static_cast<uint32_t>(arg[i] - '0');
    }
    if (!ok) {
        error = "score:GAME:POINTS";
        return false;
    }
    // As a finished game hands its score over.
    (void)vorrel_games::family::record_finished_score(
        h.world().get_resource<FamilyHandle>(), game, points,
        vorrel_games::family::score_detail_map({{"from", "app"}}));
    h.step();
    return true;
}

bool control_server(FamilyServerRun* server, std::string_view arg, std::string& error) {
#if VG_SCREENSHOTS_FAMILY_SERVER
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // fails the check below.
    const nlohmann::json switches = nlohmann::json::parse(arg, nullptr, false);
    if (!server || !switches.is_object()) {
        error = server ? "server:JSON takes a JSON object" : "server:JSON needs --family-server";
        return false;
    }
    try {
        server->state->server->control(switches);
    } catch (const std::exception& e) {
        error = fmt::format("server: {}", e.what());
        return false;
    }
    return true;
#else
    (void)server;
    (void)arg;
    error = "server:JSON needs --family-server";
    return false;
#endif
}

}  // namespace

// Returns null with error set when the server throws while starting or the build has none.
std::unique_ptr<FamilyServerRun> FamilyServerRun::start(const fs::path& ca_dir,
                                                        std::string& error) {
#if VG_SCREENSHOTS_FAMILY_SERVER
    auto run = std::make_unique<FamilyServerRun>();
    run->state = std::make_shared<FamilyServerState>();
    run->state->ca_dir = ca_dir;
    try {
        run->state->server = std::make_unique<vg_family::testing::FamilyServer>(
            vg_family::testing::default_people(), vg_family::testing::Cert::Good, ca_dir);
    } catch (const std::exception& e) {
        error = fmt::format("the family test server did not start: {}", e.what());
        return nullptr;
    }
    return run;
#else
    (void)ca_dir;
    error = "this build has no family test server";
    return nullptr;
#endif
}

FamilyServerRun::~FamilyServerRun() {
    // Frees a held sync thread at once instead of leaving it to wait out the longest hold.
    resume();
}

vorrel_games::family::FamilyOptions FamilyServerRun::options() const {
    vorrel_games::family::FamilyOptions o;
#if VG_SCREENSHOTS_FAMILY_SERVER
    o.server_address = state->server->base_address();
    o.hub = vg_family::testing::trusting_test_root(state->ca_dir);
    o.sealer = vg_family::testing::test_sealer();
#endif
    // Runs on the sync thread. The copied pointer keeps the state, and the server in it, alive for
    // as long as the observer exists, even after the run is gone.
    o.on_cycle = [s = state](int64_t) {
        std::unique_lock guard(s->lock);
        ++s->cycles;
        s->changed.notify_all();
        if (!s->paused) return;
        s->holding = true;
        s->changed.notify_all();
        // Gives up after the longest hold, but paused stays set, so the next cycle is held again
        // until resume().
        s->changed.wait_for(guard, LONGEST_HOLD, [&] { return !s->paused; });
        s->holding = false;
    };
    return o;
}

void FamilyServerRun::resume() {
    // A run has no state until start() fills it in, and the destructor comes through here too.
    if (!state) return;
    {
        const std::lock_guard guard(state->lock);
        state->paused = false;
    }
    state->changed.notify_all();
}

// An empty result means the step is not a family one and is left to the caller; false means it was
// tried and failed, with error set. "pause" and "wait" count only with the argument "family".
std::optional<bool> run_family_step(engine::testing::HeadlessApp& h, FamilyServerRun* server,
                                    std::string_view verb, std::string_view arg,
                                    std::string& error) {
    if (verb == "score") return record_score(h, arg, error);
    if (verb == "server") return control_server(server, arg, error);
    if (verb == "pause" && arg == "family") return pause_family(h, server, error);
    if (verb == "wait" && arg == "family") return wait_for_family(h, server, error);
    return std::nullopt;
}

}  // namespace screenshots
