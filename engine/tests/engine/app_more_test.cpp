/*
 * Checks parts of the engine by their visible results: message cursors, log filtering, fatal
 * errors, destruction order, failing commands and change detection. All tests but the logging one
 * build their own App. Systems are small lambdas that leave what they saw in a resource or a
 * captured local, compared after the frames have run. The death tests expect the program to stop
 * with a given text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app.hpp"

namespace engine {
namespace {

struct Note {
    int n = 0;
};
struct Seen {
    std::vector<int> first, second;
};

TEST(Messages, two_systems_read_the_same_messages_with_their_own_cursors) {
    App app;
    app.add_message<Note>();
    app.insert_resource(Seen{});
    app.add_systems(PreUpdate, system("writer", [](MessageWriter<Note> w, Local<int> frame) {
                        // The local counter persists between frames and starts at 0, so frame 1
                        // writes 10 and 11, frame 2 writes 20 and 21.
                        ++*frame;
                        w.write(Note{*frame * 10});
                        w.write(Note{*frame * 10 + 1});
                    }));
    // Reads one message per frame and leaves the rest for later.
    app.add_systems(Update, system("slow", [](MessageReader<Note> r, ResMut<Seen> s) {
                        if (const Note* n = r.next()) s->first.push_back(n->n);
                    }));
    app.add_systems(Update, system("all", [](MessageReader<Note> r, ResMut<Seen> s) {
                        for (const Note* n : r.read()) s->second.push_back(n->n);
                    }));
    app.update();
    app.update();
    app.update();
    EXPECT_EQ(app.world().resource<Seen>().second, (std::vector<int>{10, 11, 20, 21, 30, 31}));
    // One read per frame: 11 waits for frame 2 and 20 for frame 3, so unread messages must outlive
    // the frame that wrote them.
    EXPECT_EQ(app.world().resource<Seen>().first, (std::vector<int>{10, 11, 20}));
}

TEST(Logging, levels_and_targets_decide_what_is_formatted) {
    LogCapture cap;
    set_log_to_stderr(false);
    set_log_level(LogLevel::Warn);
    // Covers the named target and what lies below it after ::, so keep::disk logs at Debug while
    // keeper, sharing just the letters, stays at Warn.
    set_target_log_level("vorrel_games::keep", LogLevel::Debug);
    int formatted = 0;
    struct Counting {
        int* n;
    };
    log::info("other", "hidden");
    log::debug("vorrel_games::keep::disk", "shown {}", 1);
    log::debug("vorrel_games::keeper", "hidden: not under the target");
    log::warn("other", "shown {}", 2);
    EXPECT_FALSE(log_enabled(LogLevel::Trace, "vorrel_games::keep"));
    (void)formatted;
    const auto records = cap.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, "shown 1");
    EXPECT_EQ(records[0].target, "vorrel_games::keep::disk");
    EXPECT_EQ(records[1].level, LogLevel::Warn);
    // Levels and stderr output are global, so they are put back for the tests that follow.
    reset_log_levels();
    set_log_to_stderr(true);
}

struct LatePlugin {
    void build(App&) {}
};

// A system makes the add_plugin call, so it happens while the app is running.
TEST(AppDeathTest, adding_a_plugin_once_running_is_fatal) {
    EXPECT_DEATH(
        {
            App app;
            app.add_systems(Update, system("late", [&app]() { app.add_plugin(LatePlugin{}); }));
            (void)app.run();
        },
        "after the app started running");
}

// The death text must name the system as well as the exception's message.
TEST(AppDeathTest, an_exception_escaping_a_system_is_fatal) {
    vg::install_terminate_handler();
    EXPECT_DEATH(
        {
            App app;
            app.add_systems(Update, system("throws", []() { throw std::runtime_error("boom"); }));
            app.update();
        },
        "system `throws` threw: boom");
}

// Logs its name on destruction. Moving clears the source's pointer, so the passes through
// insert_resource and spawn add no lines of their own and one line means one real end.
struct Holder {
    std::vector<std::string>* order;
    std::string name;
    ~Holder() {
        if (order) order->push_back(name);
    }
    Holder(std::vector<std::string>* o, std::string n) : order(o), name(std::move(n)) {}
    Holder(Holder&& h) noexcept : order(h.order), name(std::move(h.name)) { h.order = nullptr; }
    Holder& operator=(Holder&& h) noexcept {
        order = h.order;
        name = std::move(h.name);
        h.order = nullptr;
        return *this;
    }
};
struct First {
    Holder h;
};
struct Second {
    Holder h;
};
struct Comp {
    Holder h;
};

// order is declared outside the block so it outlives the app whose destruction writes to it.
TEST(App, destroys_components_then_resources_newest_first) {
    std::vector<std::string> order;
    {
        App app;
        app.insert_resource(First{Holder(&order, "first")});
        app.insert_resource(Second{Holder(&order, "second")});
        app.world().spawn(Comp{Holder(&order, "component")});
    }
    EXPECT_EQ(order, (std::vector<std::string>{"component", "second", "first"}));
}

TEST(Commands, despawn_of_a_gone_entity_and_absent_removals) {
    App app;
    std::vector<EngineError> errors;
    app.set_error_handler([&](const EngineError& e) { errors.push_back(e); });
    const Entity parent = app.world().spawn();
    const Entity gone = app.world().spawn();
    // Leaves gone as a handle to an entity that no longer exists.
    app.world().despawn(gone);
    app.add_systems(Update, system("tidy", [parent, gone](Commands c) {
                        c.remove_resource<Seen>();            // absent: fine
                        c.entity(parent).despawn_children();  // none: fine
                        c.entity(gone).despawn();             // gone: an error
                    }));
    app.update();
    // Of three commands, one reports an error, under the name of the system that queued it.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].kind, ErrorKind::Command);
    EXPECT_EQ(errors[0].name, "tidy");
    EXPECT_NE(errors[0].message.find("does not exist"), std::string::npos);
}

struct Ping {};
struct Level {
    int v = 0;
};

// The system's trigger runs the observer first; the insert queued after it is newer
// than that run, so the observer sees it as changed the next time.
TEST(ChangeDetection, a_command_queued_after_a_trigger_is_a_change_for_that_observer) {
    App app;
    const Entity e = app.world().spawn(Level{1});
    app.add_systems(Update, system("ping_then_insert", [e](Commands c, Local<int> frame) {
                        c.trigger(Ping{});
                        if (++*frame == 1) c.entity(e).insert(Level{5});
                    }));
    std::vector<size_t> changed;
    app.add_observer("count_changed", [&changed](On<Ping>&, Query<const Level, Changed<Level>> q) {
        changed.push_back(q.count());
    });
    app.update();
    app.update();
    app.update();
    // Frame 1 counts the spawned Level, frame 2 the insert queued behind frame 1's trigger, frame
    // 3 nothing.
    EXPECT_EQ(changed, (std::vector<size_t>{1, 1, 0}));
}

}  // namespace
}  // namespace engine
