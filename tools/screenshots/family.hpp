// The family side of a screenshots run: the family test server the run can talk to
// (--family-server) and the steps about scores and the sync thread.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/testing/headless.hpp"
#include "vorrel_games/family/family_plugin.hpp"

namespace screenshots {

struct FamilyServerState;

// tools/family-server with Ada (PIN 1234, id 7) and Bo (PIN 0000, id 8), its test CA
// made in `ca_dir`; the run trusts that CA and seals its sign-in without a keyring.
class FamilyServerRun {
public:
    // Null, with `error` set, when the server cannot be started.
    static std::unique_ptr<FamilyServerRun> start(const std::filesystem::path& ca_dir,
                                                  std::string& error);
    ~FamilyServerRun();

    // The options the program is started with: this server, its CA, the test sealer and
    // a cycle observer that counts the sync thread's cycles and can hold it.
    [[nodiscard]] vorrel_games::family::FamilyOptions options() const;
    // Lets a held sync thread go on.
    void resume();

    std::shared_ptr<FamilyServerState> state;
};

// Runs a family step: "score:GAME:POINTS", "server:JSON", "pause:family" (holds the sync
// thread before its next command, so that a request stays unanswered) and "wait:family"
// (lets it go and waits until it has done what it was asked and the screens show it).
// Nullopt when the step is not one of these; false with `error` set when it failed.
std::optional<bool> run_family_step(engine::testing::HeadlessApp& h, FamilyServerRun* server,
                                    std::string_view verb, std::string_view arg,
                                    std::string& error);

}  // namespace screenshots
