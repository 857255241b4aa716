// Queues 1,000 scores while the sync thread sends them to a local family test server
// over TLS, with the main thread reading the status every "frame" as the UI does.
// Prints: scores sent per second (only those the server took: a sender that falls 300
// behind loses the oldest to the person cap, counted apart) beside a floor of one bare
// request and one plain durable write a score, the same for a backlog of 300 scores
// waiting at start, the longest locked queue cycle of either thread, the
// longest queue_score call (a cycle plus any wait for the lock), the median and longest
// cycle on a 1,000-score file beside a plain durable write of the same bytes, the
// longest wait of the main thread for the state lock, and one score added to a
// 50,000-score file (the cycle, and its trimming alone).
#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../common/durable_write_floor.hpp"
#include "vg_family/hub/protocol.hpp"
#include "vg_family/log.hpp"
#include "vg_family/queue/changes.hpp"
#include "vg_family/sync/handle.hpp"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace vg_family;

namespace {

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void run(const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// A throwaway root and a certificate for 127.0.0.1 signed by it.
void make_pki(const fs::path& dir) {
    run(fmt::format(
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout '{0}/ca.key' "
        "-out '{0}/ca.pem' -days 1 -subj '/CN=bench root' -addext "
        "basicConstraints=critical,CA:TRUE "
        "-addext keyUsage=critical,keyCertSign",
        dir.string()));
    std::ofstream(dir / "ext")
        << "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1\n";
    run(fmt::format(
        "openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout '{0}/server.key' "
        "-out '{0}/server.csr' -subj '/CN=127.0.0.1'",
        dir.string()));
    run(
        fmt::format("openssl x509 -req -in '{0}/server.csr' -CA '{0}/ca.pem' -CAkey '{0}/ca.key' "
                    "-CAcreateserial "
                    "-out '{0}/server.pem' -days 1 -extfile '{0}/ext'",
                    dir.string()));
}

struct Server {
    pid_t pid = -1;
    int port = 0;
    ~Server() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

void start_server(Server& server, const fs::path& pki) {
    int out[2];
    if (pipe(out) != 0) std::exit(1);
    server.pid = fork();
    if (server.pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        execl(FAMILY_SERVER, FAMILY_SERVER, "--cert", (pki / "server.pem").c_str(), "--key",
              (pki / "server.key").c_str(), "--person", "Ada:1234:7", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    FILE* from = fdopen(out[0], "r");
    if (!from || std::fscanf(from, "port %d", &server.port) != 1) {
        std::fprintf(stderr, "the family server did not start\n");
        std::exit(1);
    }
    std::fclose(from);
}

queue::PendingScore bench_score(int i, int64_t person) {
    queue::PendingScore s;
    s.id = fmt::format("bench-{:04}", i);
    s.person_id = person;
    s.game = "blockdrop";
    s.score = static_cast<uint32_t>(i * 10);
    s.played_at = 1'700'000'000'000 + i;
    s.detail.set("lines", i % 40);
    return s;
}

// The median of the floor under a cycle (a plain durable write of the same bytes).
double floor_write_ms(const fs::path& target, const std::string& bytes, int rounds) {
    std::vector<double> times = bench_common::durable_write_floor_ms(target, bytes, rounds);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct CycleFigures {
    double median = 0;
    double longest = 0;
    double floor = 0;
};

// Median and longest locked cycle on a file that holds 1,000 scores, and the floor of
// a plain durable write of the same file in the same folder.
CycleFigures cycle_on_full_file(const fs::path& dir) {
    auto opened = queue::open_score_queue(dir / "cycle" / "scores.json");
    if (!opened) std::exit(1);
    queue::ScoreQueue q = std::move(opened->queue);
    std::vector<queue::PendingScore> full;
    for (int i = 0; i < 1000; ++i) full.push_back(bench_score(i, i % 3));
    if (!queue::write_queue_file(q, full)) std::exit(1);
    std::vector<double> times;
    for (int i = 0; i < 200; ++i) {
        const auto t0 = Clock::now();
        (void)queue::queue_record_try_locked(q, full[static_cast<std::size_t>(i)].id, i);
        times.push_back(ms_since(t0));
    }
    std::sort(times.begin(), times.end());
    auto bytes = queue::render_queue_file(q.scores);
    if (!bytes) std::exit(1);
    return {times[times.size() / 2], times.back(),
            floor_write_ms(dir / "cycle" / "floor.json", *bytes, 200)};
}

// One finished score added to a file far over the caps (an old queue, or one written
// by another program): the locked cycle that trims it, and the trimming alone.
std::pair<double, double> add_to_overfull_file(const fs::path& dir, int count) {
    auto opened = queue::open_score_queue(dir / "overfull" / "scores.json");
    if (!opened) std::exit(1);
    queue::ScoreQueue q = std::move(opened->queue);
    std::vector<queue::PendingScore> many;
    for (int i = 0; i < count; ++i) many.push_back(bench_score(i, i % 4));
    if (!queue::write_queue_file(q, many)) std::exit(1);
    std::vector<queue::PendingScore> list = many;
    auto t0 = Clock::now();
    (void)queue::add_with_caps(list, bench_score(count, 1));
    const double trim = ms_since(t0);
    t0 = Clock::now();
    (void)queue::queue_add_locked(q, bench_score(count, 1));
    return {ms_since(t0), trim};
}

// The person's full backlog (the person cap) waiting when the sync thread starts, as
// after a long time offline: scores per second until none is left.
double drain_backlog(const fs::path& dir, const std::string& base, const hub::HubOptions& options,
                     const AccountStore& store) {
    auto opened = queue::open_score_queue(dir / "backlog" / "scores.json");
    if (!opened) std::exit(1);
    const int64_t person = load_account(store).account->person_id;
    for (std::size_t i = 0; i < queue::MAX_SCORES_PER_PERSON; ++i) {
        queue::PendingScore s = bench_score(static_cast<int>(i), person);
        s.id = fmt::format("backlog-{:04}", i);
        if (!queue::queue_add_locked(opened->queue, std::move(s)).written) std::exit(1);
    }
    const auto start = Clock::now();
    auto handle = sync::start_sync_thread(
        sync::prepare_sync_state(hub::Hub(base, options), store, std::move(opened->queue)), [] {});
    while (handle->family_status().mine_waiting > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double seconds = ms_since(start) / 1000.0;
    handle.reset();
    return static_cast<double>(queue::MAX_SCORES_PER_PERSON) / seconds;
}

}  // namespace

int main() {
    char pattern[] = "/tmp/vg-bench-family-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) return 1;
    const fs::path root = made;
    fs::create_directories(root / "pki");
    make_pki(root / "pki");
    Server server;
    start_server(server, root / "pki");
    const std::string base = fmt::format("https://127.0.0.1:{}", server.port);
    hub::HubOptions options;
    options.extra_trust_root_pem = (root / "pki" / "ca.pem").string();

    // Sign in as an earlier run would have; the bench seals nothing in a keyring.
    Sealer plain{[](std::string_view t) -> vg::Result<std::string> { return std::string(t); },
                 [](std::string_view t) -> vg::Result<std::string> { return std::string(t); }};
    const AccountStore store = open_account_store(root / "data", plain);
    double bare_request_ms = 0;
    {
        hub::Hub hub(base, options);
        auto signed_in = hub::post_session(hub, "Ada", "1234");
        if (!std::holds_alternative<Account>(signed_in) ||
            !save_account(store, std::get<Account>(signed_in)))
            return 1;
        // The network's share of the floor: the same request, nothing around it.
        std::vector<double> times;
        for (int i = 0; i < 200; ++i) {
            queue::PendingScore s = bench_score(i, 7);
            s.id = fmt::format("floor-{:04}", i);
            const auto t0 = Clock::now();
            if (!std::holds_alternative<bool>(
                    hub::post_score(hub, std::get<Account>(signed_in).token, s)))
                return 1;
            times.push_back(ms_since(t0));
        }
        // The mean, not the median: the server closes a kept connection now and then,
        // and a rate pays for every handshake.
        for (const double t : times) bare_request_ms += t / static_cast<double>(times.size());
    }
    auto opened = queue::open_score_queue(root / "data" / "scores.json");
    if (!opened) return 1;
    // Both threads run their cycles under the state lock, so one at a time.
    double longest_run_cycle = 0;
    opened->queue.on_cycle_time = [&longest_run_cycle](std::chrono::nanoseconds took) {
        longest_run_cycle =
            std::max(longest_run_cycle, std::chrono::duration<double, std::milli>(took).count());
    };
    auto handle = sync::start_sync_thread(
        sync::prepare_sync_state(hub::Hub(base, options), store, std::move(opened->queue)), [] {});

    double longest_add = 0;
    double longest_lock_wait = 0;
    int sent = 0;
    int dropped = 0;
    (void)take_sync_log();
    auto count_log = [&] {
        for (const std::string& line : take_sync_log()) {
            if (line.rfind("sent ", 0) == 0) ++sent;
            if (line.rfind("queue full: dropped", 0) == 0) ++dropped;
        }
    };
    auto frame = [&] {
        const auto t0 = Clock::now();
        { const std::lock_guard guard(handle->shared().lock); }
        longest_lock_wait = std::max(longest_lock_wait, ms_since(t0));
        (void)handle->family_status();
        count_log();
    };
    const auto start = Clock::now();
    for (int i = 0; i < 1000; ++i) {
        const auto t0 = Clock::now();
        (void)handle->queue_score("blockdrop", static_cast<uint32_t>(i), {}, 1'700'000'000'000 + i);
        longest_add = std::max(longest_add, ms_since(t0));
        (void)handle->send_command(sync::SendNow{});
        frame();
    }
    const int sent_while_queueing = sent;
    for (;;) {
        frame();
        if (handle->family_status().mine_waiting == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double seconds = ms_since(start) / 1000.0;
    handle.reset();
    count_log();

    const double backlog_rate = drain_backlog(root, base, options, store);
    (void)take_sync_log();
    const CycleFigures cycle = cycle_on_full_file(root);
    const auto [overfull_cycle, overfull_trim] = add_to_overfull_file(root, 50'000);
    const double send_rate = sent / seconds;
    const double send_floor = 1000.0 / (bare_request_ms + cycle.floor);
    fmt::print("family_scores_sent_per_second {:.1f} scores/s\n", send_rate);
    fmt::print("family_scores_sent_while_queueing {} scores\n", sent_while_queueing);
    fmt::print("family_scores_lost_to_the_person_cap {} scores\n", dropped);
    fmt::print("family_backlog_of_300_sent_per_second {:.1f} scores/s\n", backlog_rate);
    fmt::print("family_bare_request_mean {:.3f} ms\n", bare_request_ms);
    fmt::print("family_send_floor_per_second {:.1f} scores/s\n", send_floor);
    fmt::print("family_scores_sent_to_floor {:.2f} ratio\n", send_rate / send_floor);
    fmt::print("family_backlog_sent_to_floor {:.2f} ratio\n", backlog_rate / send_floor);
    fmt::print("family_longest_locked_cycle {:.3f} ms\n", longest_run_cycle);
    fmt::print("family_longest_queue_score_call {:.3f} ms\n", longest_add);
    fmt::print("family_cycle_1000_scores_median {:.3f} ms\n", cycle.median);
    fmt::print("family_cycle_1000_scores_longest {:.3f} ms\n", cycle.longest);
    fmt::print("family_cycle_floor_median {:.3f} ms\n", cycle.floor);
    fmt::print("family_cycle_1000_scores_to_floor {:.2f} ratio\n", cycle.median / cycle.floor);
    fmt::print("family_longest_state_lock_wait {:.3f} ms\n", longest_lock_wait);
    fmt::print("family_add_to_50000_score_file {:.3f} ms\n", overfull_cycle);
    fmt::print("family_trim_50000_scores {:.3f} ms\n", overfull_trim);
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
