// Test helpers shared by every test program that talks to a family server: a test
// certificate authority made with openssl, the family test server run as a child
// process on an ephemeral port of 127.0.0.1, a sealer that needs no keyring, and the
// Hub options that trust the test root.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "vg_family/account.hpp"
#include "vg_family/hub/hub.hpp"

namespace vg_family::testing {

struct TestPki {
    std::filesystem::path ca;           // the trust root the tests hand to the Hub
    std::filesystem::path server_cert;  // for 127.0.0.1, signed by ca
    std::filesystem::path server_key;
    std::filesystem::path wrong_host_cert;  // signed by ca, for another host name
    std::filesystem::path wrong_host_key;
    std::filesystem::path untrusted_cert;  // for 127.0.0.1, signed by a root nobody trusts
    std::filesystem::path untrusted_key;
};

// A folder in the temporary folder (as it was at the first call), which each test
// process has to itself.
[[nodiscard]] std::filesystem::path default_pki_dir();
// Made once per process and folder.
const TestPki& test_pki(const std::filesystem::path& dir = default_pki_dir());

enum class Cert { Good, WrongHost, Untrusted };

class FamilyServer {
public:
    explicit FamilyServer(std::vector<std::string> args = {}, Cert cert = Cert::Good,
                          const std::filesystem::path& pki_dir = default_pki_dir());
    ~FamilyServer();
    FamilyServer(const FamilyServer&) = delete;
    FamilyServer& operator=(const FamilyServer&) = delete;

    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] std::string base_address() const;
    // Changes the server's switches (see the server's usage text).
    void control(const nlohmann::json& switches);
    [[nodiscard]] nlohmann::json stats();

private:
    int pid_ = -1;
    int port_ = 0;
};

// The people every test server knows unless told otherwise: Ada (PIN 1234, id 7) and
// Bo (PIN 0000, id 8).
std::vector<std::string> default_people();

// Seals by flipping bits behind a marker: no keyring needed, and a token sealed by
// anything else does not open.
[[nodiscard]] Sealer test_sealer();

// Hub options that also trust the test root of the PKI in the folder.
[[nodiscard]] hub::HubOptions trusting_test_root(
    const std::filesystem::path& pki_dir = default_pki_dir());

}  // namespace vg_family::testing
