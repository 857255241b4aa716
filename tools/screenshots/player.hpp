// Plays a list of steps on the headless program and saves the shots they ask for.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/testing/headless.hpp"
#include "family.hpp"

namespace screenshots {

class Player {
public:
    Player(engine::testing::HeadlessApp& harness, std::filesystem::path out)
        : h_(harness), out_(std::move(out)) {}
    // A sync thread held by pause:family goes on before the program stops.
    ~Player() {
        if (family_) family_->resume();
    }
    // The family test server the family steps talk to (--family-server), if any.
    void use_family_server(FamilyServerRun* server) { family_ = server; }

    // Runs one step; false with error() set when it cannot be done.
    bool run(std::string_view step);
    [[nodiscard]] const std::string& error() const { return error_; }
    // The files the shot steps wrote.
    [[nodiscard]] const std::vector<std::filesystem::path>& shots() const { return shots_; }

    // Lets fonts and pictures finish loading and the layout take them in.
    void settle();

private:
    bool fail(std::string text);
    bool text_target(std::string_view arg, engine::Vec2& at);
    bool point_or_text(std::string_view arg, engine::Vec2& at);

    engine::testing::HeadlessApp& h_;
    std::filesystem::path out_;
    std::string error_;
    std::vector<std::filesystem::path> shots_;
    uint64_t next_touch_ = 1;
    FamilyServerRun* family_ = nullptr;
};

}  // namespace screenshots
