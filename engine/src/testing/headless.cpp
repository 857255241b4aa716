/*
 * Drives an app from code instead of from a user: input calls build SDL events and put them in
 * SDL's queue, and the app meets them when a later frame reads that queue. Queuing therefore does
 * nothing visible until step or run_for is called, though the press, click and tap helpers step by
 * themselves. Time is a shared number the app reads through its TimeSource. step moves it by a
 * fixed amount, while run_for lets the platform loop's own waits move it, so neither sleeps
 * through the simulated time.
 */
#include "engine/testing/headless.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "../platform/sdl_platform.hpp"
#include "engine/app/time.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/platform/render_target.hpp"
#include "engine/ui/node.hpp"

namespace engine::testing {
namespace {

// Searches the engine's own mapping backwards. If several scancodes map to one code, the lowest
// wins; if none does, the key goes out as SDL_SCANCODE_UNKNOWN.
SDL_Scancode scancode_of(KeyCode code) {
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s)
        if (key_code_from_scancode(s) == code) return static_cast<SDL_Scancode>(s);
    return SDL_SCANCODE_UNKNOWN;
}

void push(SDL_Event ev) {
    ev.common.timestamp = SDL_GetTicks();
    // SDL returns 0 for an event its filter dropped and a negative value on error, so both trip
    // the assert.
    VG_ASSERT(SDL_PushEvent(&ev) == 1, "SDL_PushEvent failed: {}", SDL_GetError());
}

uint8_t sdl_button(MouseButton b) {
    switch (b) {
        case MouseButton::Left:
            return SDL_BUTTON_LEFT;
        case MouseButton::Right:
            return SDL_BUTTON_RIGHT;
        case MouseButton::Middle:
            return SDL_BUTTON_MIDDLE;
        case MouseButton::Back:
            return SDL_BUTTON_X1;
        case MouseButton::Forward:
            return SDL_BUTTON_X2;
        case MouseButton::Other:
            return 6;
    }
    return SDL_BUTTON_LEFT;
}

// Needs the SdlPlatform resource to exist, as the pointer is not checked.
SdlState& sdl_of(World& w) {
    return *w.get_resource_ptr<SdlPlatform>()->state;
}

}  // namespace

HeadlessApp::HeadlessApp(HeadlessOptions options)
    : clock_(std::make_shared<double>(options.start_secs)), app_(std::make_unique<App>()) {
    // The lambda holds its own share of the clock rather than `this`, so the time source does not
    // depend on this object's address or lifetime.
    auto clock = clock_;
    app_->insert_resource(TimeSource{[clock] { return *clock; }});
    app_->add_plugin(DefaultPlugins{options.window, options.asset_folder, true});
    wait_for_assets_ = options.wait_for_assets;
    if (options.focused) {
        // Set directly on the component, so no focus event is queued, unlike focus().
        if (auto window = world().get_mut<Window>(this->window())) window->focused = true;
    }
}

void HeadlessApp::settle_assets() {
    if (!wait_for_assets_) return;
    if (const auto* server = world().get_resource<AssetServer>()) server->wait_idle();
}

HeadlessApp::~HeadlessApp() {
    // Destroys the app while the other members, such as the clock, are still alive.
    app_.reset();
}

Entity HeadlessApp::window() const {
    return sdl_of(app_->world()).window_entity;
}

// The clock moves first, so the frame already sees the new time. Callbacks registered with at() do
// not fire here, only inside run_for's waits.
void HeadlessApp::step(double dt_secs) {
    *clock_ += dt_secs;
    settle_assets();
    app_->update();
}

void HeadlessApp::steps(int n, double dt_secs) {
    for (int i = 0; i < n; ++i) step(dt_secs);
}

// The time is absolute on the app's clock: with a start of 10, a callback for 12 fires two seconds
// in. Each fires once.
void HeadlessApp::at(double secs, std::function<void(HeadlessApp&)> fn) {
    timed_.push_back(Timed{secs, std::move(fn)});
}

// Returns the iterations begun, including one that ends the loop early. Only the wait hook moves
// the clock here, and a wait is not cut at the end time, so the clock may finish past it.
uint64_t HeadlessApp::run_for(double secs) {
    SdlState& sdl = sdl_of(world());
    const auto saved = sdl.wait_event;
    sdl.wait_event = [this](SDL_Event* ev, int ms) {
        // Events already queued are delivered with no time passing.
        if (SDL_PollEvent(ev)) return true;
        // A 16 ms wait at 2.0 reaches to 2.016. A callback due at 2.010 stops the clock there and
        // drops the rest of the wait.
        const double until = *clock_ + ms / 1000.0;
        // The earliest timed injection that falls inside this wait.
        auto next = timed_.end();
        // The strict comparison keeps the first registered of callbacks due at the same time.
        for (auto it = timed_.begin(); it != timed_.end(); ++it)
            if (it->at <= until && (next == timed_.end() || it->at < next->at)) next = it;
        if (next == timed_.end()) {
            *clock_ = until;
            return false;
        }
        *clock_ = std::max(*clock_, next->at);
        // Taken out of the list before it runs, since the callback may call at(), which can
        // reallocate the list and invalidate the iterator.
        auto fn = std::move(next->fn);
        timed_.erase(next);
        fn(*this);
        // Reports an event only if the callback queued one; otherwise the wait ends like a
        // timeout.
        return SDL_PollEvent(ev) == 1;
    };
    const double end = *clock_ + secs;
    uint64_t frames = 0;
    while (*clock_ < end) {
        ++frames;
        settle_assets();
        if (run_loop_iteration(*app_)) break;
    }
    sdl.wait_event = saved;
    return frames;
}

void HeadlessApp::key_down(KeyCode code, bool repeat) {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.windowID = SDL_GetWindowID(sdl_of(world()).window);
    ev.key.state = SDL_PRESSED;
    ev.key.repeat = repeat ? 1 : 0;
    ev.key.keysym.scancode = scancode_of(code);
    ev.key.keysym.sym = SDL_GetKeyFromScancode(ev.key.keysym.scancode);
    push(ev);
}

void HeadlessApp::key_up(KeyCode code) {
    SDL_Event ev{};
    ev.type = SDL_KEYUP;
    ev.key.windowID = SDL_GetWindowID(sdl_of(world()).window);
    ev.key.state = SDL_RELEASED;
    ev.key.keysym.scancode = scancode_of(code);
    ev.key.keysym.sym = SDL_GetKeyFromScancode(ev.key.keysym.scancode);
    push(ev);
}

// Queues the key before its text, the order SDL uses for typing. The key stays down until key_up.
void HeadlessApp::key_with_text(KeyCode code, const std::string& t) {
    key_down(code);
    text(t);
}

void HeadlessApp::text(const std::string& t) {
    SDL_Event ev{};
    ev.type = SDL_TEXTINPUT;
    ev.text.windowID = SDL_GetWindowID(sdl_of(world()).window);
    // Copies one byte less than the buffer holds; the zeroed event supplies the terminator, and
    // longer text is cut.
    std::strncpy(ev.text.text, t.c_str(), sizeof(ev.text.text) - 1);
    push(ev);
}

void HeadlessApp::mouse_move(Vec2 logical) {
    // Remembered because button events carry a position too, and mouse_button takes it from here.
    mouse_ = logical;
    const double k = sdl_of(world()).coords_per_logical;
    SDL_Event ev{};
    ev.type = SDL_MOUSEMOTION;
    ev.motion.windowID = SDL_GetWindowID(sdl_of(world()).window);
    // With 2 coordinates per logical unit, 10.3 becomes 20.6 and rounds to 21.
    ev.motion.x = static_cast<int>(std::lround(logical.x * k));
    ev.motion.y = static_cast<int>(std::lround(logical.y * k));
    push(ev);
}

namespace {
void finger_event(World& w, uint32_t type, SDL_TouchID device, uint64_t id, Vec2 logical) {
    const Window* win = w.get<Window>(sdl_of(w).window_entity);
    SDL_Event ev{};
    ev.type = type;
    ev.tfinger.touchId = device;
    ev.tfinger.fingerId = static_cast<SDL_FingerID>(id);
    // SDL gives finger positions as fractions of the window: 200 in a window 800 wide is 0.25.
    ev.tfinger.x = win ? logical.x / win->width() : 0.0f;
    ev.tfinger.y = win ? logical.y / win->height() : 0.0f;
    ev.tfinger.pressure = 1.0f;
    ev.tfinger.windowID = SDL_GetWindowID(sdl_of(w).window);
    push(ev);
}

void window_event(World& w, uint8_t event, int32_t d1 = 0, int32_t d2 = 0) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.windowID = SDL_GetWindowID(sdl_of(w).window);
    ev.window.event = event;
    ev.window.data1 = d1;
    ev.window.data2 = d2;
    push(ev);
}
}  // namespace

void HeadlessApp::mouse_button(MouseButton b, bool down, uint32_t which) {
    SdlState& sdl = sdl_of(world());
    SDL_Event ev{};
    ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.windowID = SDL_GetWindowID(sdl.window);
    ev.button.which = which;
    ev.button.button = sdl_button(b);
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.button.clicks = 1;
    ev.button.x = static_cast<int>(std::lround(mouse_.x * sdl.coords_per_logical));
    ev.button.y = static_cast<int>(std::lround(mouse_.y * sdl.coords_per_logical));
    push(ev);
}

void HeadlessApp::mouse_down(MouseButton button) {
    mouse_button(button, true, 0);
}
void HeadlessApp::mouse_up(MouseButton button) {
    mouse_button(button, false, 0);
}
void HeadlessApp::synthetic_mouse_down_from_touch() {
    // This id is how SDL marks mouse events it makes from touches, letting a receiver tell them
    // from a real mouse.
    mouse_button(MouseButton::Left, true, SDL_TOUCH_MOUSEID);
}

void HeadlessApp::mouse_leave() {
    window_event(world(), SDL_WINDOWEVENT_LEAVE);
}

void HeadlessApp::wheel(float x, float y) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEWHEEL;
    ev.wheel.windowID = SDL_GetWindowID(sdl_of(world()).window);
    // The whole-number fields truncate, so a scroll of 0.5 reads as 0 there and survives only in
    // the precise ones.
    ev.wheel.x = static_cast<int>(x);
    ev.wheel.y = static_cast<int>(y);
    ev.wheel.preciseX = x;
    ev.wheel.preciseY = y;
    ev.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    push(ev);
}

void HeadlessApp::touch_down(uint64_t id, Vec2 p) {
    finger_event(world(), SDL_FINGERDOWN, 1, id, p);
}
void HeadlessApp::touch_move(uint64_t id, Vec2 p) {
    finger_event(world(), SDL_FINGERMOTION, 1, id, p);
}
void HeadlessApp::touch_up(uint64_t id, Vec2 p) {
    finger_event(world(), SDL_FINGERUP, 1, id, p);
}
void HeadlessApp::synthetic_touch_from_mouse(Vec2 p) {
    finger_event(world(), SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, p);
}

void HeadlessApp::press(KeyCode code) {
    key_down(code);
    // Puts the press and the release in separate frames.
    step();
    key_up(code);
    step();
}

std::optional<Vec2> HeadlessApp::centre_of(Entity node) {
    const auto* global = world().get<UiGlobalTransform>(node);
    const auto* computed = world().get<ComputedNode>(node);
    if (!global || !computed) return std::nullopt;
    // Scales the centre to the logical units mouse_move takes: 300 with an inverse factor of 0.5
    // gives 150.
    return Vec2{global->center.x * computed->inverse_scale_factor,
                global->center.y * computed->inverse_scale_factor};
}

void HeadlessApp::click_at(Vec2 logical) {
    mouse_move(logical);
    mouse_down(MouseButton::Left);
    step();
    mouse_up(MouseButton::Left);
    step();
}

// The click goes to a point, not to the node itself. Without a transform or computed size it
// returns false and queues nothing.
bool HeadlessApp::click(Entity node) {
    const auto at = centre_of(node);
    if (!at) return false;
    click_at(*at);
    return true;
}

void HeadlessApp::tap_at(Vec2 logical) {
    // A fresh id per tap keeps it from being taken for an earlier finger.
    const uint64_t id = next_tap_id_++;
    touch_down(id, logical);
    step();
    touch_up(id, logical);
    step();
}

bool HeadlessApp::tap(Entity node) {
    const auto at = centre_of(node);
    if (!at) return false;
    tap_at(*at);
    return true;
}

void HeadlessApp::resize(float width, float height) {
    SdlState& sdl = sdl_of(world());
    const int w = static_cast<int>(std::lround(width * sdl.coords_per_logical));
    const int h = static_cast<int>(std::lround(height * sdl.coords_per_logical));
    SDL_SetWindowSize(sdl.window, w, h);
    window_event(world(), SDL_WINDOWEVENT_SIZE_CHANGED, w, h);
}

void HeadlessApp::focus(bool focused) {
    window_event(world(), focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}

void HeadlessApp::occlude(bool occluded) {
    window_event(world(), occluded ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED);
}

void HeadlessApp::lifecycle(AppLifecycle state) {
    SDL_Event ev{};
    switch (state) {
        case AppLifecycle::WillSuspend:
            ev.type = SDL_APP_WILLENTERBACKGROUND;
            break;
        case AppLifecycle::Suspended:
            ev.type = SDL_APP_DIDENTERBACKGROUND;
            break;
        case AppLifecycle::WillResume:
            ev.type = SDL_APP_WILLENTERFOREGROUND;
            break;
        case AppLifecycle::Running:
            ev.type = SDL_APP_DIDENTERFOREGROUND;
            break;
        case AppLifecycle::Idle:
            // Idle has no matching SDL event, so it returns before an event without a type is
            // pushed.
            return;
    }
    push(ev);
}

void HeadlessApp::close() {
    window_event(world(), SDL_WINDOWEVENT_CLOSE);
}

// Rows are packed without padding, four bytes a pixel, in renderer output pixels, which may differ
// from logical size.
std::vector<uint8_t> HeadlessApp::read_pixels(uint32_t& width, uint32_t& height) {
    SdlState& sdl = sdl_of(world());
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl.renderer, &w, &h);
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    SDL_RenderReadPixels(sdl.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.data(), w * 4);
    width = static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h);
    return out;
}

vg::Status HeadlessApp::save_png(const std::filesystem::path& file) {
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> px = read_pixels(w, h);
    // The surface borrows the pixel buffer without copying it, so `px` must outlive it.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(px.data(), static_cast<int>(w), static_cast<int>(h), 32,
                                           static_cast<int>(w * 4), SDL_PIXELFORMAT_RGBA32);
    if (!s) return vg::error(SDL_GetError());
    const int rc = IMG_SavePNG(s, file.string().c_str());
    // Freed before the result is checked, so the failure path releases it too.
    SDL_FreeSurface(s);
    if (rc != 0) return vg::error(IMG_GetError());
    return vg::success();
}

}  // namespace engine::testing
