// screenshots: runs the program headless at a window size, walks it through a list of
// steps and saves a PNG of each screen it is asked to.
//
//   screenshots [--size WxH] [--out DIR] [--assets ROOT] [STEP...]
//
// Steps: key:NAME (press and release a key, named as the engine names it: Tab,
// Enter, Escape, ArrowRight, …), click:TEXT (a mouse click on the node showing that
// text), frames:N (run N more frames), resize:WxH, shot:NAME (save DIR/NAME.png).
// Without steps it walks the standard tour: the picker, the picker after Tab, the
// not-yet screen for Zavevorid and the picker again after Escape. ROOT is the folder
// holding assets/ (default: ENGINE_ASSET_ROOT, else the source tree).

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_server.hpp"
#include "engine/testing/headless.hpp"
#include "engine/ui/node.hpp"
#include "vorrel_games/run_app.hpp"

namespace fs = std::filesystem;
using engine::KeyCode;

namespace {

std::optional<KeyCode> key_named(std::string_view name) {
#define SCREENSHOTS_KEY(k) \
    if (name == #k) return KeyCode::k;
    ENGINE_KEY_CODES(SCREENSHOTS_KEY)
#undef SCREENSHOTS_KEY
    return std::nullopt;
}

std::optional<vorrel_games::shell::WindowSize> size_named(std::string_view text) {
    auto size = vorrel_games::shell::parse_window_size(text);
    if (text.find('x') == std::string_view::npos) return std::nullopt;
    return size;
}

struct Tour {
    engine::testing::HeadlessApp& harness;
    fs::path out;
    int failures = 0;

    // Lets fonts and posters finish loading and the layout take them in.
    void settle() {
        harness.steps(2);
        if (const auto* assets = harness.world().get_resource<engine::AssetServer>())
            assets->wait_idle();
        harness.steps(3);
    }

    std::optional<engine::Vec2> centre_of_text(std::string_view text) {
        auto& w = harness.world();
        for (auto [e, t, global, computed] :
             w.query<engine::Entity, const engine::Text, const engine::UiGlobalTransform,
                     const engine::ComputedNode>()) {
            if (t->text == text) {
                return engine::Vec2{global->center.x * computed->inverse_scale_factor,
                                    global->center.y * computed->inverse_scale_factor};
            }
        }
        return std::nullopt;
    }

    bool run(std::string_view step) {
        const size_t colon = step.find(':');
        const std::string_view verb = step.substr(0, colon);
        const std::string_view arg = colon == std::string_view::npos ? "" : step.substr(colon + 1);
        if (verb == "key") {
            const auto key = key_named(arg);
            if (!key) return false;
            harness.key_down(*key);
            harness.step();
            harness.key_up(*key);
            harness.step();
        } else if (verb == "click") {
            settle();
            const auto at = centre_of_text(arg);
            if (!at) return false;
            harness.mouse_move(*at);
            harness.mouse_down(engine::MouseButton::Left);
            harness.step();
            harness.mouse_up(engine::MouseButton::Left);
            harness.step();
        } else if (verb == "frames") {
            harness.steps(std::max(1, std::atoi(std::string(arg).c_str())));
        } else if (verb == "resize") {
            const auto size = size_named(arg);
            if (!size) return false;
            harness.resize(static_cast<float>(size->width), static_cast<float>(size->height));
            harness.step();
        } else if (verb == "shot") {
            settle();
            const fs::path file = out / (std::string(arg) + ".png");
            const auto saved = harness.save_png(file);
            if (!saved.ok()) {
                fmt::print(stderr, "screenshots: {}: {}\n", file.string(), saved.error());
                ++failures;
            } else {
                fmt::print("{}\n", file.string());
            }
        } else {
            return false;
        }
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    vorrel_games::shell::WindowSize size = vorrel_games::shell::DEFAULT_WINDOW_SIZE;
    fs::path out = "screenshots";
    std::vector<std::string> steps;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--size" && i + 1 < argc) {
            const auto s = size_named(argv[++i]);
            if (!s) {
                fmt::print(stderr, "screenshots: bad size {}\n", argv[i]);
                return 2;
            }
            size = *s;
        } else if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--assets" && i + 1 < argc) {
            setenv("ENGINE_ASSET_ROOT", argv[++i], 1);
        } else {
            steps.emplace_back(arg);
        }
    }
    if (!std::getenv("ENGINE_ASSET_ROOT")) setenv("ENGINE_ASSET_ROOT", VG_SOURCE_DIR, 1);
    const std::string tag = fmt::format("{}x{}", size.width, size.height);
    if (steps.empty()) {
        steps = {"shot:picker-" + tag,
                 "key:Tab",
                 "shot:picker-focus-" + tag,
                 "click:Zavevorid",
                 "shot:not-yet-" + tag,
                 "key:Escape",
                 "key:Tab",
                 "shot:picker-back-" + tag};
    }
    std::error_code ec;
    fs::create_directories(out, ec);

    engine::testing::HeadlessOptions options;
    options.window = vorrel_games::primary_window(vorrel_games::shell::clamp_window_size(size));
    engine::testing::HeadlessApp harness(options);
    vorrel_games::add_shell(harness.app());
    harness.step();
    Tour tour{harness, out};
    for (const auto& step : steps) {
        if (!tour.run(step)) {
            fmt::print(stderr, "screenshots: cannot do {}\n", step);
            return 2;
        }
    }
    return tour.failures == 0 ? 0 : 1;
}
