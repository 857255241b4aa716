// The Wordwheel screen driven headless at 430 x 880 with the whole program: a drag over
// the wheel, opening the next level, building the level map, dragging its list, and
// the frames an idle level view runs in a minute. "systems" is the frame up to the end
// of Last (input, systems, layout); "drawn" adds the drawing.
#include <fmt/format.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/frame_stats.hpp"
#include "engine/app/log.hpp"
#include "engine/app/time.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/testing/headless.hpp"
#include "engine/ui/node.hpp"
#include "vg_core/wordwheel/levels.hpp"
#include "vg_core/wordwheel/play.hpp"
#include "vorrel_games/games/wordwheel/actions.hpp"
#include "vorrel_games/games/wordwheel/state.hpp"
#include "vorrel_games/games/wordwheel/view_rules.hpp"
#include "vorrel_games/run_app.hpp"
#include "vorrel_games/shell/app_state.hpp"
#include "vorrel_games/shell/names.hpp"

namespace ww = vorrel_games::games::wordwheel;
using engine::Vec2;

namespace {

struct FrameCost {
    double systems_ms = 0.0;
    double drawn_ms = 0.0;
    uint64_t nodes = 0;
};

FrameCost last_frame(engine::World& w) {
    const auto& stats = w.resource<engine::FrameStats>();
    FrameCost c;
    for (const engine::ScheduleTime& t : stats.schedules) {
        const bool drawing = t.name == "PreRender" || t.name == "Render" || t.name == "PostRender";
        if (!drawing) c.systems_ms += t.secs * 1e3;
        c.drawn_ms += t.secs * 1e3;
    }
    c.nodes = stats.nodes_laid_out;
    return c;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void print(const char* name, double value, const char* unit) {
    fmt::print("{} {:.3f} {}\n", name, value, unit);
}

Vec2 wheel_corner(engine::World& w) {
    auto [node, at] = *w.query<const engine::ComputedNode, const engine::UiGlobalTransform,
                               engine::With<ww::WheelNode>>()
                           .single();
    const float k = node->inverse_scale_factor;
    const Vec2 size = node->logical_size();
    return {at->center.x * k - size.x / 2, at->center.y * k - size.y / 2};
}

void settle(engine::testing::HeadlessApp& h) {
    h.step();
    h.world().resource<engine::AssetServer>().wait_idle();
    h.steps(3);
}

}  // namespace

int main() {
    char folder[] = "/tmp/bench-wordwheel-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    setenv("HOME", folder, 1);
    setenv("APPDATA", (std::string(folder) + "/appdata").c_str(), 1);
    setenv("ENGINE_ASSET_ROOT", VG_SOURCE_DIR, 1);
    engine::set_log_level(engine::LogLevel::Warn);
    {
        engine::testing::HeadlessApp h;
        vorrel_games::add_shell(h.app());
        settle(h);
        engine::World& w = h.world();
        w.resource_mut<vorrel_games::CurrentGame>().index = ww::GAME_INDEX;
        w.resource_mut<engine::NextState<vorrel_games::Screen>>().set(vorrel_games::Screen::Game);
        settle(h);

        // A drag round the wheel: press on slot 0, then move in small steps.
        const Vec2 corner = wheel_corner(w);
        const float wheel = w.resource<ww::Metrics>().wheel;
        const size_t n = w.resource<ww::Play>().wheel.size();
        h.mouse_move(corner + ww::wheel_slot_centre(0, n, wheel));
        h.step();
        h.mouse_down(engine::MouseButton::Left);
        h.step();
        std::vector<double> drag_systems, drag_drawn;
        for (int i = 0; i < 240; ++i) {
            const float t = static_cast<float>(i) * 0.05f;
            const Vec2 p{0.5f * wheel + 0.3f * wheel * std::cos(t),
                         0.5f * wheel + 0.3f * wheel * std::sin(t)};
            h.mouse_move(corner + p);
            h.step();
            const FrameCost c = last_frame(w);
            drag_systems.push_back(c.systems_ms);
            drag_drawn.push_back(c.drawn_ms);
        }
        h.mouse_up(engine::MouseButton::Left);
        h.steps(120);
        print("wheel_drag_frame_systems_median", median(drag_systems), "ms");
        print("wheel_drag_frame_drawn_median", median(drag_drawn), "ms");

        // Next level: the frame that opens it plus the frame that builds and lays it out.
        std::vector<double> next_ms;
        for (int level = 0; level < 20; ++level) {
            ww::Play& p = w.resource_mut<ww::Play>();
            for (const auto& word : p.play.level.words)
                (void)vg_core::wordwheel::check_guess(p.play, word.word);
            ww::wordwheel_level_done(p, w.resource<engine::Time>().elapsed_secs() - 5.0f);
            h.steps(3);
            w.resource_mut<ww::Intents>().queue.push_back({ww::IntentKind::NextLevel});
            h.step();
            double sum = last_frame(w).systems_ms;
            h.step();
            sum += last_frame(w).systems_ms;
            next_ms.push_back(sum);
            h.steps(3);
        }
        print("next_level_open_and_build_systems_median", median(next_ms), "ms");
        print("levels_opened", static_cast<double>(w.resource<ww::Play>().level), "levels");

        // The map: the frame that asks plus the one that builds ~790 nodes and lays them out.
        std::vector<double> map_ms;
        uint64_t map_nodes = 0;
        for (int i = 0; i < 10; ++i) {
            w.resource_mut<ww::Intents>().queue.push_back({ww::IntentKind::LevelMap});
            h.step();
            double sum = last_frame(w).systems_ms;
            h.step();
            sum += last_frame(w).systems_ms;
            map_nodes = last_frame(w).nodes;
            map_ms.push_back(sum);
            h.steps(3);
            if (i + 1 < 10) {
                w.resource_mut<ww::Intents>().queue.push_back({ww::IntentKind::BackToLevel});
                h.steps(3);
            }
        }
        print("map_build_and_first_layout_systems_median", median(map_ms), "ms");
        print("map_nodes_laid_out", static_cast<double>(map_nodes), "nodes");

        // A touch drag over the list, a few points a frame.
        std::vector<double> list_systems, list_drawn;
        const Vec2 start{215.0f, 500.0f};
        h.touch_down(77, start);
        h.step();
        for (int i = 0; i < 200; ++i) {
            // Up 300 points, then back down.
            const float step = 3.0f * static_cast<float>(i < 100 ? i : 200 - i);
            h.touch_move(77, {start.x, start.y - step});
            h.step();
            const FrameCost c = last_frame(w);
            list_systems.push_back(c.systems_ms);
            list_drawn.push_back(c.drawn_ms);
        }
        h.touch_up(77, start);
        h.steps(3);
        print("map_list_drag_frame_systems_median", median(list_systems), "ms");
        print("map_list_drag_frame_drawn_median", median(list_drawn), "ms");

        // Idle on the level view for a minute of fake time with the real loop.
        w.resource_mut<ww::Intents>().queue.push_back({ww::IntentKind::BackToLevel});
        h.steps(120);
        const uint64_t frames = h.run_for(60.0);
        print("idle_frames_per_60s", static_cast<double>(frames), "frames");
    }
    std::filesystem::remove_all(folder);
    return 0;
}
