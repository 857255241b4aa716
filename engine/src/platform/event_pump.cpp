// The input pump: SDL events, in arrival order, into input resources and messages.
#include <array>
#include <string>

#include "engine/platform/button_input.hpp"
#include "engine/platform/keyboard.hpp"
#include "engine/platform/mouse.hpp"
#include "engine/platform/render_target.hpp"
#include "engine/platform/touch.hpp"
#include "sdl_platform.hpp"
#include "vg_base/utf8.hpp"

namespace engine {
namespace {

MouseButton mouse_button(uint8_t b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return MouseButton::Left;
        case SDL_BUTTON_RIGHT:
            return MouseButton::Right;
        case SDL_BUTTON_MIDDLE:
            return MouseButton::Middle;
        case SDL_BUTTON_X1:
            return MouseButton::Back;
        case SDL_BUTTON_X2:
            return MouseButton::Forward;
        default:
            // Any further button ends up as the same Other, so two extra buttons cannot be told
            // apart by this value.
            return MouseButton::Other;
    }
}

// Gives the key's meaning under the current layout, unlike the key code, which handle() derives
// from the scancode. Left and right modifiers share one name here, as do Return and the keypad's
// Enter. Named keys come first, then printable characters, then whatever name SDL has.
LogicalKey logical_key(SDL_Keycode k) {
    switch (k) {
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER:
            return {LogicalKey::Kind::Named, "Enter"};
        case SDLK_ESCAPE:
            return {LogicalKey::Kind::Named, "Escape"};
        case SDLK_BACKSPACE:
            return {LogicalKey::Kind::Named, "Backspace"};
        case SDLK_TAB:
            return {LogicalKey::Kind::Named, "Tab"};
        case SDLK_DELETE:
            return {LogicalKey::Kind::Named, "Delete"};
        case SDLK_LEFT:
            return {LogicalKey::Kind::Named, "ArrowLeft"};
        case SDLK_RIGHT:
            return {LogicalKey::Kind::Named, "ArrowRight"};
        case SDLK_UP:
            return {LogicalKey::Kind::Named, "ArrowUp"};
        case SDLK_DOWN:
            return {LogicalKey::Kind::Named, "ArrowDown"};
        case SDLK_HOME:
            return {LogicalKey::Kind::Named, "Home"};
        case SDLK_END:
            return {LogicalKey::Kind::Named, "End"};
        case SDLK_PAGEUP:
            return {LogicalKey::Kind::Named, "PageUp"};
        case SDLK_PAGEDOWN:
            return {LogicalKey::Kind::Named, "PageDown"};
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return {LogicalKey::Kind::Named, "Shift"};
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return {LogicalKey::Kind::Named, "Control"};
        case SDLK_LALT:
        case SDLK_RALT:
            return {LogicalKey::Kind::Named, "Alt"};
        case SDLK_LGUI:
        case SDLK_RGUI:
            return {LogicalKey::Kind::Named, "Super"};
        case SDLK_UNKNOWN:
            return {LogicalKey::Kind::Unidentified, ""};
        default:
            break;
    }
    // SDL sets bit 0x40000000 on key codes that have no character, so values from 32 up to there
    // are code points, except 127, the delete control character. The a key has code 97 and gives
    // "a"; F1 lies above the limit and gets its name from SDL below.
    if (k >= 32 && k < 0x40000000 && k != 127) {
        return {LogicalKey::Kind::Character, vg::encode_utf8(static_cast<char32_t>(k))};
    }
    const char* name = SDL_GetKeyName(k);
    // SDL returns an empty string for a key without a name, hence the second test.
    if (name && *name) return {LogicalKey::Kind::Named, name};
    return {LogicalKey::Kind::Unidentified, ""};
}

// Translates the events of one pump_events() call. It holds references to the input resources, so
// it must not outlive that call or see those resources replaced. Button and touch state is updated
// directly and most messages are written at once; keyboard messages are collected first.
struct Pump {
    World& world;
    SdlState& sdl;
    Entity window;
    ButtonInput<KeyCode>& keys;
    ButtonInput<MouseButton>& mouse;
    Touches& touches;
    // Held back until all events are handled, because the text of a key press arrives as a
    // separate, later event and must still be added to its entry.
    std::vector<KeyboardInput> keyboard;
    // Whether the last event handled was a key press that text may still attach to.
    bool text_can_attach = false;

    // Physical pixels per SDL window coordinate. With a scale factor of 2 and one coordinate per
    // logical pixel the result is 2; with two coordinates per logical pixel it is 1. Without a
    // Window component it falls back to 1.
    [[nodiscard]] double physical_per_coord() const {
        const Window* w = world.get<Window>(window);
        return w ? w->scale_factor() / sdl.coords_per_logical : 1.0;
    }
    [[nodiscard]] double scale() const {
        const Window* w = world.get<Window>(window);
        return w ? w->scale_factor() : 1.0;
    }
    // SDL window coordinates to logical pixels.
    [[nodiscard]] Vec2 logical(float x, float y) const {
        // With two coordinates per logical pixel, x = 100 becomes 50.
        const auto k = static_cast<float>(1.0 / sdl.coords_per_logical);
        return Vec2{x * k, y * k};
    }
    // Fills in the window for every pointer message, so callers leave it unset.
    void pointer(PointerInput ev) {
        ev.window = window;
        world.write_message(ev);
    }
    void focus_lost() {
        // Nothing stays held across focus loss: the release would never arrive.
        for (const Touch& t : touches.active())
            pointer(PointerInput{PointerId{PointerId::Kind::Touch, t.id},
                                 PointerInput::Action::Cancelled,
                                 MouseButton::Left,
                                 t.position,
                                 {}});
        // Follows the loop, which needs the active touches and their last positions for the
        // Cancelled messages. Keys and mouse buttons are released in their resources only; no
        // message is written for them here.
        touches.cancel_all();
        keys.release_all();
        mouse.release_all();
    }
    void set_window_flag(bool Window::*field, bool value) {
        // Compares through the read-only access first, so that a flag which already has the value
        // does not open the component for writing.
        if (const Window* w = world.get<Window>(window); w && w->*field != value)
            (*world.get_mut<Window>(window)).*field = value;
    }

    void count_exposure() {
        if (auto* target = world.get_resource_ptr<RenderTarget>()) target->exposures += 1;
    }

    void handle(const SDL_Event& ev) {
        // The flag is taken and cleared for every event, and only a key press sets it again. Text
        // therefore attaches only when it directly follows the press; any event in between breaks
        // the link.
        const bool was_key = text_can_attach;
        text_can_attach = false;
        switch (ev.type) {
            case SDL_QUIT:
                // Asks for the exit only; App::run() sees the message after the current update()
                // has finished.
                world.write_message(AppExit{0});
                break;
            // SDL sends these when the content of render targets or the whole device was lost, so
            // they count as an exposure just like an uncovered window.
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                count_exposure();
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const bool down = ev.type == SDL_KEYDOWN;
                KeyboardInput k;
                k.key_code = key_code_from_scancode(ev.key.keysym.scancode);
                k.scancode = static_cast<uint32_t>(ev.key.keysym.scancode);
                k.logical_key = logical_key(ev.key.keysym.sym);
                k.state = down ? ButtonState::Pressed : ButtonState::Released;
                k.repeat = ev.key.repeat != 0;
                k.window = window;
                // Auto-repeat still produces a message, with repeat set, but does not press the
                // key again, so a held key does not register as newly pressed.
                if (!k.repeat) {
                    if (down) {
                        keys.press(k.key_code);
                    } else {
                        keys.release(k.key_code);
                    }
                }
                keyboard.push_back(std::move(k));
                // A release clears the link, so text that follows it becomes an entry of its own.
                text_can_attach = down;
                break;
            }
            case SDL_TEXTINPUT: {
                std::string text = ev.text.text;
                // Pressing a and then receiving the text "a" gives one entry with both. Text
                // without a press just before it, such as a phrase committed by an input method,
                // becomes a text_only entry with no key.
                if (was_key && !keyboard.empty() && !keyboard.back().text) {
                    keyboard.back().text = std::move(text);
                } else {
                    KeyboardInput k;
                    k.text = std::move(text);
                    k.text_only = true;
                    k.window = window;
                    keyboard.push_back(std::move(k));
                }
                break;
            }
            case SDL_MOUSEMOTION: {
                if (ev.motion.which == SDL_TOUCH_MOUSEID) break;  // synthesised from a touch
                // The cursor is kept in physical pixels while the message below carries logical
                // ones. With a scale factor of 2 and one coordinate per logical pixel, a motion to
                // (10, 5) stores (20, 10) and sends (10, 5).
                const auto k = static_cast<float>(physical_per_coord());
                const Vec2 physical{static_cast<float>(ev.motion.x) * k,
                                    static_cast<float>(ev.motion.y) * k};
                // Written only when the position differs, so repeated events at one spot leave the
                // Window untouched.
                if (const Window* w = world.get<Window>(window);
                    w && w->cursor_position != physical)
                    world.get_mut<Window>(window)->cursor_position = physical;
                pointer(PointerInput{
                    PointerId{},
                    PointerInput::Action::Moved,
                    MouseButton::Left,
                    logical(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)),
                    {}});
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // Without this a tap would press a mouse button as well as start a touch.
                if (ev.button.which == SDL_TOUCH_MOUSEID) break;
                const MouseButton b = mouse_button(ev.button.button);
                const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
                if (down) {
                    mouse.press(b);
                } else {
                    mouse.release(b);
                }
                pointer(PointerInput{
                    PointerId{},
                    down ? PointerInput::Action::Pressed : PointerInput::Action::Released,
                    b,
                    logical(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)),
                    {}});
                break;
            }
            case SDL_MOUSEWHEEL: {
                if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
                // SDL marks a reversed scroll direction instead of correcting it, so the sign is
                // turned back here: a flipped 1.5 becomes -1.5. The precise values keep the
                // fractions that touchpads and fine wheels report.
                const float flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                world.write_message(MouseWheel{MouseScrollUnit::Line, ev.wheel.preciseX * flip,
                                               ev.wheel.preciseY * flip, window});
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // synthesised from the mouse
                const Window* w = world.get<Window>(window);
                // SDL gives finger positions as fractions of the window, so they are multiplied by
                // its logical size: 0.5 across a width of 800 is 400. Without a Window component
                // the position is zero.
                const Vec2 pos =
                    w ? Vec2{ev.tfinger.x * w->width(), ev.tfinger.y * w->height()} : Vec2{};
                const auto id = static_cast<uint64_t>(ev.tfinger.fingerId);
                // A touch cancelled by focus loss is over: its later moves and its
                // lift must not reach anyone as a drag or a release.
                if (ev.type != SDL_FINGERDOWN && !touches.get(id)) break;
                PointerInput p{PointerId{PointerId::Kind::Touch, id},
                               PointerInput::Action::Moved,
                               MouseButton::Left,
                               pos,
                               {}};
                // The touch state is updated before the message is written. A motion needs no
                // change of action, because p starts out as Moved.
                if (ev.type == SDL_FINGERDOWN) {
                    touches.start(id, pos);
                    p.action = PointerInput::Action::Pressed;
                } else if (ev.type == SDL_FINGERUP) {
                    touches.end(id, pos);
                    p.action = PointerInput::Action::Released;
                } else {
                    touches.move(id, pos);
                }
                pointer(p);
                break;
            }
            case SDL_WINDOWEVENT:
                handle_window(ev.window);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                world.write_message(AppLifecycle::WillSuspend);
                break;
            case SDL_APP_DIDENTERBACKGROUND:
                world.write_message(AppLifecycle::Suspended);
                break;
            case SDL_APP_WILLENTERFOREGROUND:
                world.write_message(AppLifecycle::WillResume);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                world.write_message(AppLifecycle::Running);
                break;
            default:
                break;
        }
    }

    void handle_window(const SDL_WindowEvent& w) {
        switch (w.event) {
            case SDL_WINDOWEVENT_CLOSE:
                // Closing the window ends the app with the same code as SDL_QUIT.
                world.write_message(AppExit{0});
                break;
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                // SDL can send both events for one resize. The second finds the size already
                // stored, sync_window_size() returns false and no second message is written. A
                // true result also guarantees that the Window exists, so win is not tested.
                if (sync_window_size(world, sdl)) {
                    const Window* win = world.get<Window>(window);
                    world.write_message(WindowResized{window, win->width(), win->height()});
                }
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                set_window_flag(&Window::focused, true);
                world.write_message(WindowFocused{window, true});
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                set_window_flag(&Window::focused, false);
                // Runs before the message below, so the Cancelled touches are written ahead of
                // WindowFocused and the keys are already released.
                focus_lost();
                world.write_message(WindowFocused{window, false});
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                set_window_flag(&Window::occluded, true);
                world.write_message(WindowOccluded{window, true});
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
                // Counted each time, since the content may need drawing again even if the window
                // was not marked as occluded. The message below is sent only on the change, so a
                // restore followed by an expose reports it once.
                count_exposure();
                if (const Window* win = world.get<Window>(window); win && win->occluded) {
                    set_window_flag(&Window::occluded, false);
                    world.write_message(WindowOccluded{window, false});
                }
                break;
            case SDL_WINDOWEVENT_LEAVE:
                // The position is reset rather than kept, so that nothing appears to hover under a
                // pointer that has gone.
                if (const Window* win = world.get<Window>(window); win && win->cursor_position) {
                    world.get_mut<Window>(window)->cursor_position.reset();
                }
                // Action::Left says that the pointer has left the window; MouseButton::Left has no
                // meaning in this message.
                pointer(PointerInput{
                    PointerId{}, PointerInput::Action::Left, MouseButton::Left, {}, {}});
                break;
            default:
                break;
        }
    }
};

}  // namespace

// Copies SDL's current sizes into the Window and the RenderTarget. Returns true only if the
// logical size changed: when the physical size and the scale factor double together, the new
// resolution is stored but the result is false, as the layout has the same room as before.
bool sync_window_size(World& world, SdlState& sdl) {
    if (!sdl.window) return false;
    int cw = 0, ch = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(sdl.window, &cw, &ch);
    // The renderer's output size is preferred, as that is the surface actually drawn to.
    if (sdl.renderer) {
        SDL_GetRendererOutputSize(sdl.renderer, &pw, &ph);
    } else {
        SDL_GetWindowSizeInPixels(sdl.window, &pw, &ph);
    }
    // An empty size keeps the last resolution, so nothing downstream has to divide by or lay out
    // into zero.
    if (pw <= 0 || ph <= 0) return false;
    const Window* w = world.get<Window>(sdl.window_entity);
    if (!w) return false;
    // Edited as a copy, so that comparing it with the stored one shows whether anything changed.
    WindowResolution r = w->resolution;
    r.physical_width = static_cast<uint32_t>(pw);
    r.physical_height = static_cast<uint32_t>(ph);
    // Physical pixels per window coordinate: 1600 pixels over a width of 800 give 2.0. The test
    // avoids a division by zero.
    r.base_scale_factor = cw > 0 ? static_cast<double>(pw) / cw : 1.0;
    // Updated ahead of the early return below, so the target is filled in even when the Window is
    // already up to date.
    if (auto* target = world.get_resource_ptr<RenderTarget>()) {
        target->physical_width = pw;
        target->physical_height = ph;
        target->scale_factor = r.scale_factor();
    }
    if (r == w->resolution) return false;
    // Worked out before the assignment, because w points at the very component that is overwritten
    // next.
    const bool logical_changed = r.width() != w->width() || r.height() != w->height();
    world.get_mut<Window>(sdl.window_entity)->resolution = r;
    return logical_changed;
}

// Handles one frame of input: drops the last frame's edges, feeds the waiting events through a
// Pump, writes the keyboard messages and marks the resources that changed. Without platform state
// it does nothing. The three input resources are dereferenced unchecked, so they must be
// registered before the first call.
void pump_events(World& world) {
    auto* platform = world.get_resource_ptr<SdlPlatform>();
    if (!platform || !platform->state) return;
    SdlState& sdl = *platform->state;
    auto& keys = *world.get_resource_ptr<ButtonInput<KeyCode>>();
    auto& mouse = *world.get_resource_ptr<ButtonInput<MouseButton>>();
    auto& touches = *world.get_resource_ptr<Touches>();
    // An input resource counts as changed in a frame where its edges changed.
    auto has_edges = [&] {
        return std::array<bool, 3>{
            !keys.get_just_pressed().empty() || !keys.get_just_released().empty(),
            !mouse.get_just_pressed().empty() || !mouse.get_just_released().empty(),
            !touches.just_pressed().empty() || !touches.just_released().empty() ||
                !touches.just_cancelled().empty()};
    };
    // Taken before clearing, since the disappearance of an edge is a change as well. For a key
    // pressed in frame 1 and held, frame 1 has after set, frame 2 has before set, and frame 3 has
    // neither and leaves the resource unchanged.
    const auto before = has_edges();
    keys.clear();
    mouse.clear();
    touches.clear_frame();
    Pump pump{world, sdl, sdl.window_entity, keys, mouse, touches, {}, false};
    // Events already collected in sdl.pending are older than those still in SDL's queue, so they
    // go first. The list is moved out so that the loop does not walk a vector that could grow
    // meanwhile.
    std::vector<SDL_Event> pending = std::move(sdl.pending);
    sdl.pending.clear();
    for (const SDL_Event& ev : pending) pump.handle(ev);
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) pump.handle(ev);
    // Only now is every text attached to its key. The keyboard messages keep their own order but
    // come after all pointer and window messages of this frame.
    for (auto& k : pump.keyboard) world.write_message(std::move(k));
    const auto after = has_edges();
    if (before[0] || after[0]) world.get_resource_mut<ButtonInput<KeyCode>>().set_changed();
    if (before[1] || after[1]) world.get_resource_mut<ButtonInput<MouseButton>>().set_changed();
    // Touches also count as changed as long as a finger is down, even if it neither moved nor has
    // an edge in this frame.
    if (before[2] || after[2] || !touches.active().empty())
        world.get_resource_mut<Touches>().set_changed();
}

}  // namespace engine
