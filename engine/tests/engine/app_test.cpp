/*
 * Checks how an App runs frames: schedule order, chained systems, run conditions, errors, state
 * transitions, plugins and the exit code, and how change detection works for systems run straight
 * on a World. Systems leave marks in Log or Counter, which are compared after the updates. Errors
 * go to a handler that collects them, so a test can check that none came, or which came and in
 * what order. The change detection tests have no App and call run on each system by hand, which
 * makes the order of runs explicit.
 */
#include "engine/app.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

struct Marker {
    int n = 0;
};
struct Counter {
    int value = 0;
};
struct Log {
    std::vector<std::string> lines;
};
// Cast to int in the logged lines: Menu 0, Game 1, Over 2.
enum class Screen { Menu, Game, Over };

struct Errors {
    std::vector<EngineError> list;
};

// The handler keeps a reference to errors, so callers declare Errors before the App and it is
// destroyed after it.
void prepare(App& app, Errors& errors) {
    app.set_error_handler([&errors](const EngineError& e) { errors.list.push_back(e); });
    app.insert_resource(Log{});
}

TEST(Frame, a_chain_sees_the_previous_systems_spawns) {
    Errors errors;
    App app;
    prepare(app, errors);
    // The chain applies spawn's queued command before count runs; without that, the first frame
    // would count 0.
    app.add_systems(Update, chain(system("spawn", [](Commands c) { c.spawn(Marker{1}); }),
                                  system("count", [](Query<const Marker> q, ResMut<Counter> n) {
                                      n->value = static_cast<int>(q.count());
                                  })));
    app.insert_resource(Counter{});
    app.update();
    EXPECT_EQ(app.world().resource<Counter>().value, 1);
    app.update();
    EXPECT_EQ(app.world().resource<Counter>().value, 2);
    EXPECT_TRUE(errors.list.empty());
}

TEST(Frame, schedules_run_in_frame_order_and_startup_once) {
    Errors errors;
    App app;
    prepare(app, errors);
    auto note = [](const char* what) {
        return [what](ResMut<Log> log) { log->lines.push_back(what); };
    };
    // Registered out of order on purpose.
    app.add_systems(Last, system("last", note("Last")));
    app.add_systems(Update, system("update", note("Update")));
    app.add_systems(PreUpdate, system("pre", note("PreUpdate")));
    app.add_systems(PostUpdate, system("post", note("PostUpdate")));
    app.add_systems(Startup, system("startup", note("Startup")));
    app.add_systems(First, system("first", note("First")));
    app.add_systems(Render, system("render", note("Render")));
    app.update();
    app.update();
    // Two updates: Startup leads the first and is missing from the second, and the rest follows
    // frame order, not the order of registration.
    EXPECT_EQ(app.world().resource<Log>().lines,
              (std::vector<std::string>{"Startup", "First", "PreUpdate", "Update", "PostUpdate",
                                        "Last", "Render", "First", "PreUpdate", "Update",
                                        "PostUpdate", "Last", "Render"}));
    EXPECT_EQ(app.world().resource<FrameCount>().frames_run, 2u);
}

TEST(Schedule, after_and_before_reorder_and_chain_holds) {
    Errors errors;
    App app;
    prepare(app, errors);
    auto note = [](const char* what) {
        return [what](ResMut<Log> log) { log->lines.push_back(what); };
    };
    // Names b before it is registered, so order is settled from names later, not at this call.
    app.add_systems(Update, system("c", note("c")).after("b"));
    app.add_systems(Update, chain(system("a", note("a")), system("b", note("b"))));
    app.add_systems(Update, system("z", note("z")).before("a"));
    app.update();
    // z before a, a before b and c after b leave this single order.
    EXPECT_EQ(app.world().resource<Log>().lines, (std::vector<std::string>{"z", "a", "b", "c"}));
}

TEST(ChangeDetection, relative_to_each_systems_last_run_with_added_and_bypass) {
    World w;
    struct Seen {
        std::vector<int> changed, added;
    };
    // Clears both lists each run, so they hold what that run alone saw.
    auto watcher = make_system_of<void>(
        "watch", [](Query<const Marker, Changed<Marker>> changed,
                    Query<const Marker, Added<Marker>> added, ResMut<Seen> seen) {
            seen->changed.clear();
            seen->added.clear();
            for (auto m : changed) seen->changed.push_back(m->n);
            for (auto m : added) seen->added.push_back(m->n);
        });
    // Marker 1 is written through the arrow and becomes 10, marked; marker 2 becomes 102,
    // unmarked. get reads the value without marking it.
    auto writer = make_system_of<void>("write", [](Query<Marker> q) {
        for (auto m : q)
            if (m.get().n == 1)
                m->n = 10;  // marks changed
            else
                m.bypass_change_detection().n += 100;  // does not
    });
    w.insert_resource(Seen{});
    const Entity a = w.spawn(Marker{1});
    w.spawn(Marker{2});
    ASSERT_TRUE(watcher->run(w).ok());
    // First run: everything counts as changed and added.
    EXPECT_EQ(w.resource<Seen>().changed, (std::vector<int>{1, 2}));
    EXPECT_EQ(w.resource<Seen>().added, (std::vector<int>{1, 2}));
    ASSERT_TRUE(watcher->run(w).ok());
    EXPECT_TRUE(w.resource<Seen>().changed.empty());
    ASSERT_TRUE(writer->run(w).ok());
    ASSERT_TRUE(watcher->run(w).ok());
    // 102 is missing although its value did change, because that write bypassed detection.
    EXPECT_EQ(w.resource<Seen>().changed, (std::vector<int>{10}));
    EXPECT_TRUE(w.resource<Seen>().added.empty());
    // A component inserted later counts as added and changed for the watcher only once.
    w.insert(a, Counter{});
    w.spawn(Marker{3});
    ASSERT_TRUE(watcher->run(w).ok());
    // Giving a a Counter does not touch its Marker, so the new marker is listed alone.
    EXPECT_EQ(w.resource<Seen>().added, (std::vector<int>{3}));
    EXPECT_EQ(w.resource<Seen>().changed, (std::vector<int>{3}));
}

TEST(ChangeDetection, a_systems_own_commands_are_seen_on_its_next_run) {
    World w;
    w.insert_resource(Counter{});
    // Each run counts markers new to it, then queues one more. The queued spawn happens after the
    // count, so run 1 finds 0 and run 2 finds the one from run 1.
    auto sys = make_system_of<void>(
        "self", [](Query<const Marker, Added<Marker>> q, Commands c, ResMut<Counter> seen) {
            seen.bypass_change_detection().value += static_cast<int>(q.count());
            c.spawn(Marker{});
        });
    ASSERT_TRUE(sys->run(w).ok());
    EXPECT_EQ(w.resource<Counter>().value, 0);
    ASSERT_TRUE(sys->run(w).ok());
    EXPECT_EQ(w.resource<Counter>().value, 1);
}

TEST(ChangeDetection, a_systems_own_writes_are_not_seen_on_its_next_run) {
    World w;
    w.insert_resource(Counter{});
    const Entity e = w.spawn(Marker{1});
    auto sys = make_system_of<void>(
        "bump", [](Query<Marker, Changed<Marker>> q, ResMut<Counter> seen) {
            // Run 1 takes the marker from 1 to 2 and counts it. Were its own write seen as a
            // change, runs 2 and 3 would count it again and the total would be 3.
            for (auto m : q) {
                m->n += 1;
                seen.bypass_change_detection().value += 1;
            }
        });
    for (int run = 0; run < 3; ++run) ASSERT_TRUE(sys->run(w).ok());
    EXPECT_EQ(w.resource<Counter>().value, 1) << "only the first run sees the marker";
    // A write from outside is newer than the system's last run, so the next run does count it.
    w.get_mut<Marker>(e)->n = 5;  // somebody else writes
    ASSERT_TRUE(sys->run(w).ok());
    EXPECT_EQ(w.resource<Counter>().value, 2);
}

TEST(RunConditions, gate_a_group_evaluated_once_per_group) {
    Errors errors;
    App app;
    prepare(app, errors);
    app.insert_resource(Counter{});
    int evaluations = 0;
    // Counts its calls: two systems share the group, yet one frame must add 1, not 2.
    auto cond = condition("counted", [&evaluations](Res<Counter>) {
        ++evaluations;
        return true;
    });
    app.add_systems(Update, group(system("a", [](ResMut<Log> l) { l->lines.push_back("a"); }),
                                  system("b", [](ResMut<Log> l) { l->lines.push_back("b"); }))
                                .run_if(cond)
                                .run_if(not_(in_state(Screen::Game))));
    app.init_state(Screen::Menu);
    app.update();
    EXPECT_EQ(evaluations, 1);
    EXPECT_EQ(app.world().resource<Log>().lines, (std::vector<std::string>{"a", "b"}));
    // The request takes effect in the next update before Update runs, so the second condition
    // turns false and Log stays at two lines.
    app.world().resource_mut<NextState<Screen>>().set(Screen::Game);
    app.update();
    EXPECT_EQ(app.world().resource<Log>().lines.size(), 2u);
}

// No Marker resource is inserted, so needs_marker and the condition on gated both fail for lack of
// it. Four systems give four errors, in the order they were added.
TEST(Errors, handler_gets_counts_and_kinds_and_a_missing_resource_skips_without_side_effects) {
    Errors errors;
    App app;
    prepare(app, errors);
    app.insert_resource(Counter{});
    app.add_systems(Update, system("needs_marker", [](Commands c, ResMut<Counter> n, Res<Marker>) {
                        n->value += 1;
                        c.spawn(Marker{});
                    }));
    app.add_systems(Update, system("fails", []() -> vg::Status { return vg::error("broken"); }));
    app.add_systems(Update, system("bad_command", [](Commands c) {
                        c.entity(Entity{12345, 0}).insert(Marker{});
                    }));
    app.add_systems(Update, system("gated", [](ResMut<Counter>) {
                            }).run_if(condition("needs_log", [](Res<Marker>) { return true; })));
    app.update();
    ASSERT_EQ(errors.list.size(), 4u);
    EXPECT_EQ(errors.list[0].kind, ErrorKind::System);
    EXPECT_EQ(errors.list[0].name, "needs_marker");
    EXPECT_EQ(errors.list[0].message, "Resource does not exist");
    EXPECT_EQ(errors.list[1].name, "fails");
    EXPECT_EQ(errors.list[1].message, "broken");
    EXPECT_EQ(errors.list[2].kind, ErrorKind::Command);
    EXPECT_EQ(errors.list[2].name, "bad_command");
    EXPECT_EQ(errors.list[3].kind, ErrorKind::RunCondition);
    EXPECT_EQ(errors.list[3].name, "needs_log");
    EXPECT_EQ(kind_name(errors.list[3].kind), "run condition");
    // The body of needs_marker would have raised this to 1; parameters are checked before any of
    // it runs.
    EXPECT_EQ(app.world().resource<Counter>().value, 0);
    EXPECT_EQ(app.world().query<const Marker>().count(), 0u);
    EXPECT_EQ(app.world().entity_count(), 0u);
}

struct InMenu {};

TEST(States, exit_then_despawn_then_enter_and_two_requests_give_one_transition) {
    Errors errors;
    App app;
    prepare(app, errors);
    app.add_message<StateTransitionEvent<Screen>>();
    app.init_state(Screen::Menu);
    app.add_systems(
        OnEnter(Screen::Menu), system("enter_menu", [](Commands c, ResMut<Log> log) {
            log->lines.push_back("enter Menu");
            // The child carries the Marker and no DespawnOnExit of its own, so it shows whether
            // despawning reaches children.
            c.spawn(InMenu{}, DespawnOnExit<Screen>{Screen::Menu}).with_child(Marker{1});
        }));
    app.add_systems(
        OnExit(Screen::Menu),
        system("exit_menu", [](Query<const InMenu> q, ResMut<Log> log, Res<State<Screen>> s) {
            // Runs before the despawn and while the current state is still Menu, hence 1 alive and
            // state 0.
            log->lines.push_back(fmt::format("exit Menu ({} alive, state {})", q.count(),
                                             static_cast<int>(s->current)));
        }));
    app.add_systems(OnEnter(Screen::Over),
                    system("enter_over", [](Query<const Marker> q, ResMut<Log> log) {
                        log->lines.push_back(fmt::format("enter Over ({} markers)", q.count()));
                    }));
    // Must stay silent, as the request for Game is replaced before it is applied.
    app.add_systems(OnEnter(Screen::Game), system("enter_game", [](ResMut<Log> log) {
                        log->lines.push_back("enter Game");
                    }));
    app.add_systems(Update, system("transitions", [](MessageReader<StateTransitionEvent<Screen>> r,
                                                     ResMut<Log> log) {
                        // exited is empty on the first transition, which is printed as -1.
                        for (const auto* ev : r.read())
                            log->lines.push_back(fmt::format(
                                "event {}->{}", ev->exited ? static_cast<int>(*ev->exited) : -1,
                                static_cast<int>(*ev->entered)));
                    }));
    app.update();
    auto& next = app.world().resource_mut<NextState<Screen>>();
    next.set(Screen::Game);
    // Overrides the request for Game made just before; one update then goes from Menu straight to
    // Over.
    next.set(Screen::Over);
    app.update();
    app.update();
    EXPECT_EQ(app.world().resource<State<Screen>>().current, Screen::Over);
    EXPECT_EQ(app.world().resource<Log>().lines,
              (std::vector<std::string>{"enter Menu", "event -1->0", "exit Menu (1 alive, state 0)",
                                        "enter Over (0 markers)", "event 0->2"}));
    EXPECT_TRUE(errors.list.empty());
}

// Adds 1 for each build, so the value shows how often build ran.
struct TwiceTestPlugin {
    void build(App& app) {
        app.init_resource<Counter>().world().resource_mut<Counter>().value += 1;
    }
};

TEST(Plugins, build_runs_at_once) {
    App app;
    app.add_plugin(TwiceTestPlugin{});
    EXPECT_EQ(app.world().resource<Counter>().value, 1);
    EXPECT_TRUE(app.has_plugin<TwiceTestPlugin>());
}

TEST(PluginsDeathTest, adding_one_plugin_type_twice_stops_the_program) {
    EXPECT_DEATH(
        {
            App app;
            app.add_plugin(TwiceTestPlugin{});
            app.add_plugin(TwiceTestPlugin{});
        },
        "added twice");
}

TEST(AppRun, without_a_runner_returns_the_exit_code) {
    App app;
    app.add_systems(Update, system("quit", [](MessageWriter<AppExit> w, Local<int> frames) {
                        if (++*frames == 3) w.write(AppExit{7});
                    }));
    // The third frame writes AppExit and is still counted; run then returns its code, 7.
    EXPECT_EQ(app.run(), 7);
    EXPECT_EQ(app.world().resource<FrameCount>().frames_run, 3u);
}

}  // namespace
}  // namespace engine
