// The headless harness: the real engine on SDL's offscreen driver with a software
// renderer, stepped one frame at a time on a fake clock, with injected input.
//
//   engine::testing::HeadlessApp h;            // DefaultPlugins, headless
//   h.app().add_systems(Update, system(...));
//   h.key_down(KeyCode::Enter);  h.step();      // the press arrives in this frame
//   h.press(KeyCode::Tab);  h.click(button);  h.tap(button);  // a frame down, a frame up
//
// Injected events queue in SDL's event queue and are handled, in order, by the next
// step's input pump, exactly like real ones.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/platform/keyboard.hpp"
#include "engine/platform/mouse.hpp"
#include "engine/platform/platform_plugin.hpp"
#include "engine/platform/window.hpp"
#include "vg_base/result.hpp"

namespace engine::testing {

struct HeadlessOptions {
    Window window = default_window();
    std::string asset_folder = "assets";
    double start_secs = 1000.0;  // the fake clock's first reading
    // Before each frame, wait until the asset worker has finished what was asked for,
    // so a load started in one frame is in by the next, however busy the machine is.
    // Off: loads arrive whenever the worker gets to them (to test "still loading").
    bool wait_for_assets = true;
    // The window starts with the input focus, as a program the player just started
    // does (so the pacing is the focused one). Off: it starts unfocused.
    bool focused = true;

    static Window default_window() {
        Window w;
        w.title = "headless";
        w.requested_width = 430;
        w.requested_height = 880;
        return w;
    }
};

class HeadlessApp {
public:
    explicit HeadlessApp(HeadlessOptions options = {});
    ~HeadlessApp();
    HeadlessApp(const HeadlessApp&) = delete;
    HeadlessApp& operator=(const HeadlessApp&) = delete;

    [[nodiscard]] App& app() { return *app_; }
    [[nodiscard]] World& world() { return app_->world(); }
    [[nodiscard]] Entity window() const;

    // Advances the fake clock by dt, then runs one frame.
    void step(double dt_secs = 1.0 / 60.0);
    void steps(int n, double dt_secs = 1.0 / 60.0);
    // Runs the real event loop (frames and pacing waits) for `secs` of fake time: a
    // wait that no event ends advances the clock by its full length, so the figures
    // show how often an idle app wakes. Returns the frames run.
    uint64_t run_for(double secs);
    // Calls fn (usually to inject input) once the fake clock reaches `secs` during
    // run_for, as if the input arrived then.
    void at(double secs, std::function<void(HeadlessApp&)> fn);
    [[nodiscard]] double now() const { return *clock_; }
    void set_now(double secs) { *clock_ = secs; }

    void key_down(KeyCode code, bool repeat = false);
    void key_up(KeyCode code);
    // A key press with the text it types (merged into one KeyboardInput).
    void key_with_text(KeyCode code, const std::string& text);
    // Text without a key (an input method).
    void text(const std::string& text);
    // Mouse, in logical pixels.
    void mouse_move(Vec2 logical);
    void mouse_down(MouseButton button);
    void mouse_up(MouseButton button);
    void mouse_leave();
    void wheel(float x, float y);
    // A mouse event that SDL synthesised from a touch (must be ignored).
    void synthetic_mouse_down_from_touch();
    // Touches, in logical pixels.
    void touch_down(uint64_t id, Vec2 logical);
    void touch_move(uint64_t id, Vec2 logical);
    void touch_up(uint64_t id, Vec2 logical);
    // A touch event SDL synthesised from the mouse (must be ignored).
    void synthetic_touch_from_mouse(Vec2 logical);

    // Whole gestures, each a frame for the press and a frame for the release. A node is
    // aimed at its centre as the last frame laid it out (logical pixels, whatever the
    // scale factor); false, with nothing sent, when it has no layout.
    void press(KeyCode code);
    bool click(Entity node);
    void click_at(Vec2 logical);
    bool tap(Entity node);
    void tap_at(Vec2 logical);
    // A node's centre in logical pixels, from its last layout.
    [[nodiscard]] std::optional<Vec2> centre_of(Entity node);
    // The window's logical size.
    void resize(float width, float height);
    void focus(bool focused);
    void occlude(bool occluded);
    void lifecycle(AppLifecycle state);
    void close();

    // The last presented frame as RGBA rows (physical pixels).
    [[nodiscard]] std::vector<uint8_t> read_pixels(uint32_t& width, uint32_t& height);
    [[nodiscard]] vg::Status save_png(const std::filesystem::path& file);

private:
    void mouse_button(MouseButton button, bool down, uint32_t which);

    struct Timed {
        double at;
        std::function<void(HeadlessApp&)> fn;
    };
    void settle_assets();

    std::shared_ptr<double> clock_;
    std::vector<Timed> timed_;
    bool wait_for_assets_ = true;
    Vec2 mouse_;                   // the last injected cursor position (logical)
    uint64_t next_tap_id_ = 9000;  // touch ids for tap(), apart from a test's own
    std::unique_ptr<App> app_;
};

}  // namespace engine::testing
