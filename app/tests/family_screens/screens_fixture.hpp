// The whole program's shell against the family test server, with helpers to read what
// the screens show and to type, for the sign-in screen and who's-playing row tests.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../family/family_app.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ui/node.hpp"
#include "vorrel_games/family/sign_in_screen.hpp"
#include "vorrel_games/shell/app_state.hpp"

namespace screens_test {

using namespace family_test;
using engine::Entity;
using engine::KeyCode;
using vorrel_games::KeyFocus;
using vorrel_games::Screen;

// Holds the sync thread between two cycles once armed, until released, so that a
// sign-in request waits as long as a test likes.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool armed = false, holding = false, released = false;

    // Arms the gate and waits until the thread is held (a SendNow wakes it).
    bool hold(vg_family::sync::FamilyHandle& sync) {
        {
            const std::lock_guard guard(lock);
            armed = true;
        }
        (void)sync.send_command(vg_family::sync::SendNow{});
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(20), [&] { return holding; });
    }
    void release() {
        {
            const std::lock_guard guard(lock);
            released = true;
        }
        changed.notify_all();
    }
};

class Screens : public ::testing::Test {
protected:
    Screens() : folders(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

    void start(std::string server_address, std::function<void()> on_cycle = {},
               std::optional<vg_family::Sealer> sealer = std::nullopt) {
        RunOptions options;
        options.on_cycle = std::move(on_cycle);
        options.server = std::move(server_address);
        options.whole_shell = true;
        options.sealer = std::move(sealer);
        run = std::make_unique<FamilyRun>(std::move(options));
        run->h->steps(3);
    }
    engine::testing::HeadlessApp& h() { return *run->h; }
    engine::World& world() { return h().world(); }

    std::vector<std::string> texts() {
        std::vector<std::string> all;
        for (auto t : world().query<const engine::Text>()) all.push_back(t->text);
        return all;
    }
    bool shows(std::string_view part) {
        for (const std::string& t : texts())
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
    // The button whose label is `label` (the nearest Button above the text).
    std::optional<Entity> button(std::string_view label) {
        for (auto [e, t] : world().query<Entity, const engine::Text>()) {
            if (t->text != label) continue;
            Entity at = e;
            while (!world().get<engine::Button>(at)) {
                const auto* parent = world().get<engine::Parent>(at);
                if (!parent) return std::nullopt;
                at = parent->entity;
            }
            return at;
        }
        return std::nullopt;
    }
    std::optional<Entity> focused() { return world().resource<KeyFocus>().entity; }
    bool outline_shown() { return world().resource<KeyFocus>().shown; }
    Screen screen() { return world().resource<engine::State<Screen>>().current; }

    void type(const std::string& s) {
        for (char c : s) {
            KeyCode code = KeyCode::Space;
            if (c >= 'a' && c <= 'z')
                code = static_cast<KeyCode>(static_cast<int>(KeyCode::KeyA) + (c - 'a'));
            if (c >= '0' && c <= '9')
                code = static_cast<KeyCode>(static_cast<int>(KeyCode::Digit0) + (c - '0'));
            h().key_with_text(code, std::string(1, c));
            h().step();
            h().key_up(code);
            h().step();
        }
    }
    bool until(const std::function<bool()>& done) { return run->step_until(done, 20.0); }
    uint64_t generation() { return run->handle()->sync->family_status().generation; }

    Folders folders;
    std::unique_ptr<FamilyRun> run;
};

}  // namespace screens_test
