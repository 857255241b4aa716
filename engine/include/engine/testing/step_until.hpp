// Stepping the harness until something another thread does has shown up.
//
// run_for moves fake time and never waits for a real thread (the family sync thread,
// the asset worker), so a test that needs one to finish steps frames in real time:
//
//   ASSERT_TRUE(engine::testing::step_until(h, [&] { return signed_in(); }, 10.0));
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "engine/testing/headless.hpp"

namespace engine::testing {

// Runs frames (1/60 s of fake time each, a short real pause between them) until
// `done` holds; false when `real_secs` of real time passed first.
inline bool step_until(HeadlessApp& h, const std::function<bool()>& done, double real_secs) {
    const auto limit = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(real_secs));
    while (!done()) {
        if (std::chrono::steady_clock::now() >= limit) return false;
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace engine::testing
