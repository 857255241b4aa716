// The family plugin's every-frame systems: sending at once when the program comes
// back, forwarding the family log, and going on after the sync thread died.
#include <gtest/gtest.h>

#include <thread>

#include "family_app.hpp"
#include "vg_base/panic.hpp"
#include "vg_family/log.hpp"
#include "vg_family/queue/file.hpp"
#include "vorrel_games/crashlog/error_log.hpp"

using namespace family_test;
using engine::AppLifecycle;

namespace {

// Each SendNow makes the idle sync thread run one cycle. A count is read once it has
// held for a moment, so a late extra send is seen too.
uint64_t settled_cycles(FamilyRun& run, uint64_t at_least) {
    (void)run.wait_for_cycles(at_least, 5.0);
    // When at_least has already been reached there is nothing to wait for, so this pause is what
    // lets an unwanted cycle show up in the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return run.cycle_count();
}

}  // namespace

TEST(SendNowOnMessage, one_send_per_frame_when_resuming_or_gaining_focus) {
    struct Case {
        std::string name;
        std::function<void(engine::testing::HeadlessApp&)> messages;
        // Cycles expected from the first frame after the messages; next_frame is for the frame
        // after that, which gets no new messages.
        uint64_t first_frame;
        uint64_t next_frame;
    };
    const Case cases[] = {
        {"about to resume and focus gained",
         [](auto& h) {
             h.lifecycle(AppLifecycle::WillResume);
             h.focus(true);
         },
         1, 0},
        {"focus lost", [](auto& h) { h.focus(false); }, 0, 0},
        {"suspended", [](auto& h) { h.lifecycle(AppLifecycle::Suspended); }, 0, 0},
        {"about to suspend", [](auto& h) { h.lifecycle(AppLifecycle::WillSuspend); }, 0, 0},
        {"about to resume twice",
         [](auto& h) {
             // Two messages of the same kind are spent one per frame, giving 1 and then 1. The
             // resume and focus pair in the first case shares a single send, giving 1 and then 0.
             h.lifecycle(AppLifecycle::WillResume);
             h.lifecycle(AppLifecycle::WillResume);
         },
         1, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder name for each case keeps one case's files out of the next.
        const Folders folders(fmt::format("send-now-{}", ++n));
        FamilyRun run;
        // Focus is gained and settled before the count is taken, so sends from start-up fall into
        // before and not into the differences below.
        run.h->focus(true);
        run.h->steps(3);
        const uint64_t before = settled_cycles(run, 1);
        c.messages(*run.h);
        run.h->step();
        const uint64_t after_first = settled_cycles(run, before + c.first_frame);
        EXPECT_EQ(after_first - before, c.first_frame);
        run.h->step();
        EXPECT_EQ(settled_cycles(run, after_first + c.next_frame) - after_first, c.next_frame);
    }
}

TEST(ForwardSyncLog, lines_pushed_between_frames_reach_the_log_in_order) {
    const Folders folders("forward");
    FamilyRun run;
    run.h->steps(2);
    // Capturing starts after two frames, so lines from start-up cannot mix with the pushed ones.
    engine::LogCapture log;
    run.h->step();
    EXPECT_EQ(family_lines(log), std::vector<std::string>{});
    vg_family::push_sync_log("one");
    vg_family::push_sync_log("two");
    vg_family::push_sync_log("three");
    run.h->step();
    EXPECT_EQ(family_lines(log),
              (std::vector<std::string>{"family: one", "family: two", "family: three"}));
    for (const engine::LogRecord& r : log.records()) EXPECT_EQ(r.level, engine::LogLevel::Info);
    run.h->step();
    // Still three after another frame: forwarding a line also takes it out of the waiting ones, so
    // it is not logged twice.
    EXPECT_EQ(family_lines(log).size(), 3u);
}

TEST(FamilyPlugin, the_app_goes_on_after_the_sync_thread_dies) {
    vorrel_games::crashlog::install_crash_hook();
    const Folders folders("thread-dies");
    RunOptions options;
    // The callback runs on the sync thread, so the panic ends that thread and leaves the main one
    // running. The crash line checked below names family-sync for the same reason.
    options.on_cycle = [] { VG_PANIC("observer broke"); };
    FamilyRun run(options);
    ASSERT_TRUE(run.step_until([&] { return run.handle()->sync->sync_thread_finished(); }));
    const std::string errors = read_bytes(vorrel_games::crashlog::error_log_path());
    EXPECT_NE(errors.find("CRASH on thread family-sync at "), std::string::npos) << errors;
    EXPECT_NE(errors.find(": observer broke"), std::string::npos) << errors;

    engine::LogCapture log;
    run.h->focus(false);
    run.h->step();
    // Regaining the focus asks the dead thread for a send. The second frame shows that the
    // complaint is logged once and not repeated each frame.
    run.h->focus(true);
    run.h->steps(2);
    EXPECT_EQ(lines_starting(log, "family: family sync thread is gone").size(), 1u);

    // Keeping a score does not depend on the sync thread: the hand-over still gets it into the
    // queue file, which is read back below.
    const ScoreSaveStatus status = run.hand_over("blockdrop", 12);
    EXPECT_TRUE(std::holds_alternative<KeptOnDevice>(status)) << score_save_status_debug(status);
    const auto file = vg_family::queue::parse_queue_file(read_bytes(folders.data / "scores.json"));
    ASSERT_EQ(file.scores.size(), 1u);
    EXPECT_EQ(file.scores[0].score, 12u);
}
