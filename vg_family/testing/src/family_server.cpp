#include "vg_family/testing/family_server.hpp"

#include <fmt/format.h>
#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>

namespace fs = std::filesystem;

namespace vg_family::testing {
namespace {

void run(const std::string& command) {
    const std::string quiet = command + " >/dev/null 2>&1";
    if (std::system(quiet.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

void make_root(const fs::path& dir, const std::string& name) {
    run(
        fmt::format("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes "
                    "-keyout '{0}/{1}.key' -out '{0}/{1}.pem' -days 2 -subj '/CN={1}' "
                    "-addext basicConstraints=critical,CA:TRUE "
                    "-addext keyUsage=critical,keyCertSign,cRLSign",
                    dir.string(), name));
}

void make_leaf(const fs::path& dir, const std::string& root, const std::string& name,
               const std::string& san) {
    const fs::path ext = dir / (name + ".ext");
    std::ofstream(ext) << "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName="
                       << san << "\n";
    run(
        fmt::format("openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes "
                    "-keyout '{0}/{1}.key' -out '{0}/{1}.csr' -subj '/CN={1}'",
                    dir.string(), name));
    run(
        fmt::format("openssl x509 -req -in '{0}/{1}.csr' -CA '{0}/{2}.pem' -CAkey '{0}/{2}.key' "
                    "-CAcreateserial -out '{0}/{1}.pem' -days 2 -extfile '{3}'",
                    dir.string(), name, root, ext.string()));
}

}  // namespace

fs::path default_pki_dir() {
    // Fixed at the first call: a test that points TMPDIR elsewhere later must still
    // find the server's certificates and their root together.
    static const fs::path dir = fs::temp_directory_path() / "family-test-pki";
    return dir;
}

const TestPki& test_pki(const fs::path& dir) {
    static std::mutex lock;
    static std::map<fs::path, TestPki> made;
    const std::lock_guard guard(lock);
    if (auto found = made.find(dir); found != made.end()) return found->second;
    fs::create_directories(dir);
    make_root(dir, "family-test-root");
    make_root(dir, "stranger-root");
    make_leaf(dir, "family-test-root", "server", "IP:127.0.0.1,DNS:localhost");
    make_leaf(dir, "family-test-root", "wrong-host", "DNS:elsewhere.invalid");
    make_leaf(dir, "stranger-root", "untrusted", "IP:127.0.0.1,DNS:localhost");
    return made[dir] =
               TestPki{dir / "family-test-root.pem", dir / "server.pem",     dir / "server.key",
                       dir / "wrong-host.pem",       dir / "wrong-host.key", dir / "untrusted.pem",
                       dir / "untrusted.key"};
}

std::vector<std::string> default_people() {
    return {"--person", "Ada:1234:7", "--person", "Bo:0000:8"};
}

FamilyServer::FamilyServer(std::vector<std::string> args, Cert cert, const fs::path& pki_dir) {
    const TestPki& pki = test_pki(pki_dir);
    const fs::path cert_path = cert == Cert::Good        ? pki.server_cert
                               : cert == Cert::WrongHost ? pki.wrong_host_cert
                                                         : pki.untrusted_cert;
    const fs::path key_path = cert == Cert::Good        ? pki.server_key
                              : cert == Cert::WrongHost ? pki.wrong_host_key
                                                        : pki.untrusted_key;
    std::vector<std::string> argv_text = {VG_BINARY_DIR "/tools/family-server/family-server",
                                          "--cert", cert_path.string(), "--key", key_path.string()};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    FILE* from_server = fdopen(out[0], "r");
    if (!from_server || std::fscanf(from_server, "port %d", &port_) != 1) {
        if (from_server) std::fclose(from_server);
        throw std::runtime_error("the family test server did not start");
    }
    std::fclose(from_server);
}

FamilyServer::~FamilyServer() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

std::string FamilyServer::base_address() const {
    return fmt::format("https://127.0.0.1:{}", port_);
}

namespace {

// The harness talks to its own child, also when that child has a certificate
// made to fail verification.
void trust_test_root(httplib::SSLClient& client) {
    client.enable_server_certificate_verification(false);
}

}  // namespace

void FamilyServer::control(const nlohmann::json& switches) {
    httplib::SSLClient client("127.0.0.1", port_);
    trust_test_root(client);
    const auto res = client.Post("/_test/control", switches.dump(), "application/json");
    if (!res || res->status != 200) throw std::runtime_error("control request failed");
}

nlohmann::json FamilyServer::stats() {
    httplib::SSLClient client("127.0.0.1", port_);
    trust_test_root(client);
    const auto res = client.Get("/_test/stats");
    if (!res || res->status != 200) throw std::runtime_error("stats request failed");
    return nlohmann::json::parse(res->body);
}

Sealer test_sealer() {
    auto flip = [](std::string_view in) {
        std::string out(in);
        for (char& c : out) c = static_cast<char>(c ^ 0x5a);
        return out;
    };
    return {[flip](std::string_view plain) -> vg::Result<std::string> { return "S" + flip(plain); },
            [flip](std::string_view sealed) -> vg::Result<std::string> {
                if (sealed.empty() || sealed[0] != 'S') return vg::error("sealed for someone else");
                return flip(sealed.substr(1));
            }};
}

hub::HubOptions trusting_test_root(const fs::path& pki_dir) {
    hub::HubOptions options;
    options.extra_trust_root_pem = test_pki(pki_dir).ca.string();
    return options;
}

}  // namespace vg_family::testing
