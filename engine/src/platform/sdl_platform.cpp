// SDL start-up, the primary window and its renderer, and the standard plugins.
#include "sdl_platform.hpp"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/app/frame_stats.hpp"
#include "engine/app/time.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/platform/button_input.hpp"
#include "engine/platform/keyboard.hpp"
#include "engine/platform/mouse.hpp"
#include "engine/platform/platform_plugin.hpp"
#include "engine/platform/render_target.hpp"
#include "engine/platform/touch.hpp"

namespace engine {
namespace {

constexpr const char* TARGET = "engine::platform";

// The OpenGL renderer string of the current context ("llvmpipe (LLVM 15.0.6, 256
// bits)", …), or empty when there is none.
std::string gl_renderer_string() {
    using GetString = const unsigned char* (*)(unsigned int);
    // SDL looks the function up at run time, so nothing here links against OpenGL. The answer
    // describes the context current on this thread, so create_renderer asks while its OpenGL
    // renderer still exists.
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!get) return {};
    constexpr unsigned int GL_RENDERER = 0x1F01;
    const unsigned char* s = get(GL_RENDERER);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

// A case-sensitive substring search, so "llvmpipe (LLVM 15.0.6, 256 bits)" matches on its first
// word. An empty string matches nothing, which means a renderer that reports no name is kept as if
// it were hardware.
bool names_software_rasteriser(const std::string& gl) {
    for (const char* soft :
         {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer", "GDI Generic"})
        if (gl.find(soft) != std::string::npos) return true;
    return false;
}

SDL_Renderer* create_software_renderer(SDL_Window* window) {
    // The window framebuffer without a GL stack behind it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The index -1 lets SDL pick the first render driver that supports the requested flags.
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// Whether a GPU driver could run here at all. On Linux every GPU driver shows a device
// node (/dev/dri/* for Mesa's hardware drivers, /dev/nvidia* for NVIDIA's); without
// one any OpenGL is a software rasteriser, so even probing it (which maps LLVM and
// tens of MB) is not worth it.
bool may_have_gpu() {
#if defined(__linux__)
    // Passing the error code keeps a missing or unreadable path from throwing here. If /dev cannot
    // be opened, the iterator starts at its end and the answer is false.
    std::error_code ec;
    if (std::filesystem::exists("/dev/dri", ec)) return true;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", ec))
        if (entry.path().filename().string().rfind("nvidia", 0) == 0) return true;
    return false;
#else
    return true;
#endif
}

// Asks which driver SDL really started, so an offscreen or dummy driver chosen through the
// environment counts even when the plugin was not asked to be headless. Before video starts the
// name is null and the answer is false.
bool is_headless_driver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Accelerated where a real GPU drives it, SDL's software renderer otherwise: a
// software GL rasteriser costs a thread per core and tens of MB for nothing.
SDL_Renderer* create_renderer(SDL_Window*& window, bool headless, bool& software) {
    // Set first so that each early return through the software renderer already reports the right
    // value; only a renderer that is kept at the end overwrites it.
    software = true;
    if (headless || is_headless_driver()) return create_software_renderer(window);
    if (!may_have_gpu()) {
        log::info(TARGET, "no GPU device; using SDL's software renderer");
        return create_software_renderer(window);
    }
    // Should the probe land on Mesa's llvmpipe, it would start a rasteriser thread per
    // core that outlives the probe; this only affects llvmpipe, never a real GPU.
#if defined(_WIN32)
    if (!std::getenv("LP_NUM_THREADS")) _putenv_s("LP_NUM_THREADS", "0");
#else
    // The last argument 0 keeps a value the user has already set. This has to precede
    // SDL_CreateRenderer, because the driver reads the variable when it starts up.
    setenv("LP_NUM_THREADS", "0", 0);
#endif
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!r) {
        log::warn(TARGET, "no accelerated renderer ({}); using the software renderer",
                  SDL_GetError());
        return create_software_renderer(window);
    }
    // Zeroed so that a failed query leaves a null name, which the next test treats as not OpenGL.
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    // Comparing six characters covers "opengl", "opengles" and "opengles2". Other backends have no
    // OpenGL context to ask, so their string stays empty.
    const bool is_gl = info.name && std::strncmp(info.name, "opengl", 6) == 0;
    const std::string gl = is_gl ? gl_renderer_string() : std::string();
    if (is_gl && names_software_rasteriser(gl)) {
        log::info(TARGET,
                  "OpenGL runs on a software rasteriser ({}); using SDL's software renderer", gl);
        SDL_DestroyRenderer(r);
        // A fresh window without the GL flag, and GL unloaded, so that nothing of the
        // software GL stack stays behind.
        int x = 0, y = 0, w = 0, h = 0;
        // Everything worth keeping is read before the window is destroyed. The title is copied
        // into a string because the pointer SDL returns belongs to the window.
        SDL_GetWindowPosition(window, &x, &y);
        SDL_GetWindowSize(window, &w, &h);
        const std::string title = SDL_GetWindowTitle(window);
        // The mask drops the OpenGL flag and passing states such as focus. The hidden flag
        // survives, so the new window also stays unseen until WindowPlugin::build shows it.
        const uint32_t flags =
            SDL_GetWindowFlags(window) &
            (SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        SDL_DestroyWindow(window);
        SDL_GL_UnloadLibrary();
        // The caller's pointer is replaced through the reference, so a copy taken before this call
        // would dangle. Other window settings do not carry over, which is why the minimum size is
        // applied only after the renderer is chosen.
        window = SDL_CreateWindow(title.c_str(), x, y, w, h, flags);
        if (!window) return nullptr;
        return create_software_renderer(window);
    }
    software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    return r;
}

void init_video(bool headless) {
    // With these two hints off, SDL does not invent mouse events from touches or touches from the
    // mouse; otherwise one finger would arrive as two kinds of input.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SDL turns the screensaver off when video starts unless this hint is set beforehand.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (headless && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return;
    // Only a headless start gets a second attempt; with a visible window requested, the first
    // failure goes straight to the panic.
    if (headless) {
        log::warn(TARGET, "offscreen video failed ({}); trying the dummy driver", SDL_GetError());
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return;
    }
    VG_PANIC("SDL video could not start: {}", SDL_GetError());
}

void clear_frame(Res<SdlPlatform> platform, MaybeRes<ClearColor> clear,
                 MaybeRes<RenderTarget> target) {
    SDL_Renderer* r = platform->state->renderer;
    // A target that keeps its frame must not be cleared, since unchanged pixels from earlier
    // frames are still needed.
    if (!r || (target && target->keeps_frame)) return;
    const ClearColor c = clear ? clear.get() : ClearColor{};
    auto byte = [](float v) {
        // Clamping comes before the conversion because a value outside 0 to 255 would wrap in a
        // byte. For example, 0.5 gives 127.5 and rounds to 128, while 1.2 is held at 255.
        const float clamped = v < 0 ? 0 : (v > 1 ? 1 : v);
        return static_cast<uint8_t>(std::lround(clamped * 255.0f));
    };
    // Returns to the window in case a texture is still bound as the target; the clear would
    // otherwise land in that texture.
    SDL_SetRenderTarget(r, nullptr);
    SDL_SetRenderDrawColor(r, byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    SDL_RenderClear(r);
}

void present_frame(Res<SdlPlatform> platform, ResMut<FrameCount> frames,
                   MaybeResMut<RenderTarget> target, MaybeResMut<FrameStats> stats) {
    SDL_Renderer* r = platform->state->renderer;
    if (!r) return;
    if (target && target->keeps_frame) {
        // Nothing new drawn: the window still shows the last frame.
        if (!target->present_requested) return;
        // The request is used up by this one present. Going around change detection keeps this
        // bookkeeping from marking the resource as changed, and the counters below do the same.
        target.bypass_change_detection().present_requested = false;
    }
    SDL_RenderPresent(r);
    // Reached only when something was presented, so frames skipped by the returns above are not
    // counted.
    frames.bypass_change_detection().frames_drawn += 1;
    if (stats) stats.bypass_change_detection().presents += 1;
}

}  // namespace

void push_window_settings(World& world) {
    auto* platform = world.get_resource_ptr<SdlPlatform>();
    if (!platform || !platform->state || !platform->state->window) return;
    SdlState& sdl = *platform->state;
    const Window* w = world.get<Window>(sdl.window_entity);
    if (!w) return;
    // Compares with the last value handed to SDL, so this can run every frame and still call SDL
    // only on a real difference.
    if (w->title != sdl.applied_title) {
        SDL_SetWindowTitle(sdl.window, w->title.c_str());
        sdl.applied_title = w->title;
    }
    if (w->min_width != sdl.applied_min_width || w->min_height != sdl.applied_min_height) {
        // SDL takes both minimums together, in window coordinates. With coords_per_logical at 1.5,
        // a logical minimum of 400 becomes 600.
        SDL_SetWindowMinimumSize(
            sdl.window, static_cast<int>(std::lround(w->min_width * sdl.coords_per_logical)),
            static_cast<int>(std::lround(w->min_height * sdl.coords_per_logical)));
        sdl.applied_min_width = w->min_width;
        sdl.applied_min_height = w->min_height;
    }
}

SdlState::~SdlState() {
    // EventLoopWaker::wake holds this mutex while it pushes its event, so a push under way
    // finishes before SDL shuts down, and later calls see alive as false and return. The shared
    // state itself lives on while any waker still holds it.
    if (waker) {
        std::lock_guard lock(waker->mutex);
        waker->alive = false;
    }
    // The renderer draws into the window, so it goes first, and both go before SDL quits.
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    SDL_Quit();
}

// Only sets up the storage for input; pump_events, which WindowPlugin schedules, is what fills it.
void InputPlugin::build(App& app) {
    app.init_resource<ButtonInput<KeyCode>>();
    app.init_resource<ButtonInput<MouseButton>>();
    app.init_resource<Touches>();
    app.add_message<KeyboardInput>();
    app.add_message<MouseWheel>();
    app.add_message<PointerInput>();
    app.add_message<WindowResized>();
    app.add_message<WindowFocused>();
    app.add_message<WindowOccluded>();
    app.add_message<AppLifecycle>();
    app.add_message<RequestRedraw>();
}

void WindowPlugin::build(App& app) {
    VG_ASSERT(app.has_plugin<InputPlugin>(), "WindowPlugin needs InputPlugin first");
    init_video(headless);
    auto state = std::make_unique<SdlState>();
    state->headless = headless;
    World& world = app.world();

    Window settings = primary_window;
    const double scale_override = settings.resolution.scale_factor_override.value_or(1.0);
    // An override enlarges the window itself: 800 logical units at 1.5 ask for 1200. The lower
    // bound of 1 covers a requested size of zero.
    const int cw =
        std::max(1, static_cast<int>(std::lround(settings.requested_width * scale_override)));
    const int ch =
        std::max(1, static_cast<int>(std::lround(settings.requested_height * scale_override)));
    uint32_t flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    // Shown once its renderer is settled (the renderer choice may recreate it).
    if (!headless) flags |= SDL_WINDOW_HIDDEN;
    const int pos = settings.centered ? static_cast<int>(SDL_WINDOWPOS_CENTERED)
                                      : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
    state->window = SDL_CreateWindow(settings.title.c_str(), pos, pos, cw, ch, flags);
    VG_ASSERT(state->window, "SDL could not create the window: {}", SDL_GetError());
    // May swap state->window for a new one, so settings made on the window or renderer belong
    // after this line.
    state->renderer = create_renderer(state->window, headless, state->software);
    VG_ASSERT(state->renderer, "SDL could not create a renderer: {}", SDL_GetError());
    SDL_SetRenderDrawBlendMode(state->renderer, SDL_BLENDMODE_BLEND);
    if (!headless) SDL_ShowWindow(state->window);

    int pw = cw, ph = ch;
    SDL_GetRendererOutputSize(state->renderer, &pw, &ph);
    // Physical pixels per window coordinate: an 800-wide window with 1600 pixels of output gives
    // 2.
    const double base = static_cast<double>(pw) / cw;
    settings.resolution.physical_width = static_cast<uint32_t>(pw);
    settings.resolution.physical_height = static_cast<uint32_t>(ph);
    settings.resolution.base_scale_factor = base;
    state->coords_per_logical = settings.resolution.scale_factor() / base;
    if (settings.min_width > 0 || settings.min_height > 0) {
        SDL_SetWindowMinimumSize(
            state->window,
            static_cast<int>(std::lround(settings.min_width * state->coords_per_logical)),
            static_cast<int>(std::lround(settings.min_height * state->coords_per_logical)));
    }
    // Records what SDL already has, so the first push_window_settings finds no difference.
    state->applied_title = settings.title;
    state->applied_min_width = settings.min_width;
    state->applied_min_height = settings.min_height;
    // Read after the window is shown, since a hidden window does not hold the input focus.
    settings.focused = (SDL_GetWindowFlags(state->window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    SDL_StartTextInput();

    state->waker = std::make_shared<EventLoopWaker::Shared>();
    state->waker->event_type = SDL_RegisterEvents(1);
    if (is_headless_driver()) {
        // The lambda holds its own reference to the waker's shared state, so that state lasts as
        // long as the wait function does.
        state->wait_event = [waker = state->waker](SDL_Event* ev, int ms) {
            return wait_without_native_events(*waker, ev, ms);
        };
    }
    // A TimeSource must be in the world before this plugin is built for its clock to be used here;
    // otherwise the system clock stays.
    if (const auto* source = world.get_resource<TimeSource>()) state->clock = source->clock;

    RenderTarget target{state->renderer, state->window, pw, ph, settings.resolution.scale_factor(),
                        state->software};
    const EventLoopWaker waker(state->waker);
    // Taken before the unique_ptr is moved into the world. The move leaves the SdlState at the
    // same address, so the pointer stays good for storing the entity.
    SdlState* raw = state.get();
    // The platform goes in first, so that it is destroyed after everything else.
    world.insert_resource(SdlPlatform{std::move(state)});
    // Moves the settings away, so this follows their last use in building the render target.
    raw->window_entity = world.spawn(std::move(settings), PrimaryWindow{});
    world.insert_resource(target);
    world.insert_resource(waker);
    world.init_resource<ClearColor>();
    world.init_resource<UpdateSettings>();

    app.add_systems(Input, system("pump_events", [](World& w) { pump_events(w); }));
    app.add_systems(Last,
                    system("push_window_settings", [](World& w) { push_window_settings(w); }));
    app.add_systems(PreRender, system("clear_frame", clear_frame));
    app.add_systems(PostRender, system("present_frame", present_frame));
    app.set_runner(run_sdl_loop);
}

// InputPlugin has to come before WindowPlugin, whose build asserts it.
void DefaultPlugins::build(App& app) {
    app.add_plugin(TimePlugin{});
    app.add_plugin(InputPlugin{});
    app.add_plugin(WindowPlugin{primary_window, headless});
    app.add_plugin(AssetPlugin{asset_folder});
}

}  // namespace engine
