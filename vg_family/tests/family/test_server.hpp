// Test helpers: a test certificate authority made with openssl, and the family test
// server run as a child process on an ephemeral port of 127.0.0.1.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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

// Made once per test process, in the process's private folder.
const TestPki& test_pki();

enum class Cert { Good, WrongHost, Untrusted };

class FamilyServer {
public:
    explicit FamilyServer(std::vector<std::string> args = {}, Cert cert = Cert::Good);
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

// The people every test server knows unless told otherwise.
std::vector<std::string> default_people();

}  // namespace vg_family::testing
