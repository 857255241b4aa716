// Whose run the screen shows on entering, and when the run reaches its file.
#include "games/marbleglide/keep.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/app/log.hpp"
#include "games/marbleglide/lifecycle.hpp"
#include "vg_core/store/files.hpp"
#include "vg_core/store/game_file.hpp"
#include "vg_core/store/progress_store.hpp"

namespace fs = std::filesystem;
namespace mgr = vg_core::marbleglide;
using namespace vorrel_games::games::marbleglide;

namespace {

// Follows a player's run between the screen and its file: taken up on entering, written by
// autosave while playing, and kept or dropped on leaving. The tests call enter_screen, autosave
// and keep_on_exit by hand, in the order the screen would need them. Run times are set directly,
// so two seconds of play pass without waiting. What was written is checked by opening the file
// afresh, not by asking the KeptRuns under test.
const vg_core::PlayerKey GUEST = vg_core::PlayerKey::guest();
const vg_core::PlayerKey ANNA = vg_core::PlayerKey::of_person(7);

fs::path game_file() {
    return vg_core::data_dir() / "marbleglide-game.json";
}

KeptRuns open_kept() {
    return vg_core::open_kept_games_at<vg_core::RunForm>(game_file(), "marbleglide", {}).first;
}

vg_core::MarbleStore open_progress() {
    fs::create_directories(vg_core::data_dir());
    return vg_core::open_progress_store<vg_core::MarbleStore>(vg_core::data_dir() /
                                                              "marbleglide.json")
        .store;
}

// The run kept in the file for a player, read straight from the file.
std::optional<mgr::Run> on_disk(const vg_core::PlayerKey& who) {
    // A second KeptRuns reads the file itself, so a run held only in the first one's memory does
    // not count as written.
    KeptRuns fresh = open_kept();
    return fresh.keep_get(who);
}

// Time, score and position are changed, so the run can be told from a newly made one.
mgr::Run moved_run(double time, double score = 123.0) {
    mgr::Run run = mgr::new_run_state(42, 0).run;
    run.time = time;
    run.score = score;
    run.pos.x += 300.0;
    return run;
}

struct Entered {
    Mg mg;
    Intents intents;
    // Every Entered opens the progress file anew as it is built.
    vg_core::MarbleStore progress = open_progress();
};

void enter(Entered& e, KeptRuns* kept, const vg_core::PlayerKey& who) {
    // The 5 added at the end is what yields the seed 500 expected below, at 100 nanoseconds a
    // tick.
    enter_screen(e.mg, e.intents, e.progress, kept, who, 116444736000000000ull + 5);
}

}  // namespace

TEST(MarbleKeep, a_kept_run_comes_back_paused_with_its_points) {
    {
        KeptRuns kept = open_kept();
        ASSERT_TRUE(kept.keep_write(GUEST, moved_run(12.34, 456.7)));
    }
    engine::LogCapture capture;
    KeptRuns kept = open_kept();
    Entered e;
    // An intent left over from before must be thrown away on entering, or it would act on the
    // restored run.
    e.intents.list.push_back({IntentKind::Start});
    enter(e, &kept, GUEST);
    EXPECT_TRUE(e.intents.list.empty());
    EXPECT_EQ(e.mg.phase, MarblePhase::Paused);
    // The shown points start at the kept score instead of counting up from zero.
    EXPECT_EQ(e.mg.shown_points, 456.7);
    EXPECT_EQ(e.mg.run_owner, GUEST);
    // The ground must reach at least as far as the marble before the run can carry on.
    EXPECT_GE(e.mg.run.terrain.points.back().x, e.mg.run.run.pos.x);
    // Both numbers are shortened for the log: 12.34 to 12.3 and 456.7 to 456.
    EXPECT_EQ(capture.count_containing("marbleglide: carrying on Guest's run at 12.3 s, 456 points"),
              1u);
}

TEST(MarbleKeep, over_and_out_of_range_runs_give_a_fresh_ready_run) {
    mgr::Run over = moved_run(5);
    over.over = true;
    mgr::Run wild = moved_run(5);
    wild.pos.x = 2e7;
    for (const mgr::Run& bad : {over, wild}) {
        {
            KeptRuns kept = open_kept();
            ASSERT_TRUE(kept.keep_write(GUEST, bad));
        }
        KeptRuns kept = open_kept();
        Entered e;
        enter(e, &kept, GUEST);
        EXPECT_EQ(e.mg.phase, MarblePhase::Ready);
        // The seed differs from the 42 in moved_run, which shows that nothing of the rejected run
        // was taken over.
        EXPECT_EQ(e.mg.run.run.seed, 500u);  // from the pinned ticks
        EXPECT_EQ(e.mg.run.run.time, 0.0);
        // The next flush removes the entry.
        autosave(e.mg, kept, false);
        EXPECT_FALSE(on_disk(GUEST));
    }
}

TEST(MarbleKeep, the_same_player_coming_back_keeps_the_run_without_reading_the_file) {
    KeptRuns kept = open_kept();
    Entered e;
    enter(e, &kept, GUEST);
    e.mg.run.run = moved_run(3.0);
    e.mg.phase = MarblePhase::Paused;
    {
        KeptRuns other = open_kept();
        // A different run is planted in the file, so a time of 99 would reveal that entering had
        // read it.
        ASSERT_TRUE(other.keep_write(GUEST, moved_run(99.0)));
    }
    enter(e, &kept, GUEST);
    EXPECT_EQ(e.mg.run.run.time, 3.0);
    EXPECT_EQ(e.mg.phase, MarblePhase::Paused);
    // The camera is placed anew on each entry, even though the run itself goes on.
    EXPECT_FALSE(e.mg.camera_placed);

    e.mg.phase = MarblePhase::Shop;
    enter(e, &kept, GUEST);
    EXPECT_EQ(e.mg.phase, MarblePhase::Ready);
    // A shop left open is not returned to: the player gets a fresh run in Ready.
    EXPECT_EQ(e.mg.run.run.time, 0.0);
}

TEST(MarbleKeep, another_player_entering_writes_the_first_players_run_first) {
    KeptRuns kept = open_kept();
    Entered e;
    enter(e, &kept, GUEST);
    start_marble_run(e.mg);
    e.mg.run.run = moved_run(1.0);
    autosave(e.mg, kept, false);  // nothing written yet for the guest: written now
    e.mg.run.run = moved_run(1.5);
    autosave(e.mg, kept, false);  // half a second later: waits
    EXPECT_EQ(on_disk(GUEST)->time, 1.0);
    // The half second since the last write would normally wait, but the first player's run must be
    // saved before Mg is handed to the next.
    enter(e, &kept, ANNA);
    EXPECT_EQ(on_disk(GUEST)->time, 1.5);
    EXPECT_EQ(e.mg.player, ANNA);
    EXPECT_EQ(e.mg.phase, MarblePhase::Ready);
}

TEST(MarbleKeep, rolling_writes_every_2_s_of_play_and_at_once_in_the_background) {
    KeptRuns kept = open_kept();
    Entered e;
    enter(e, &kept, GUEST);
    start_marble_run(e.mg);
    e.mg.run.run = moved_run(10.0);
    autosave(e.mg, kept, false);
    EXPECT_EQ(on_disk(GUEST)->time, 10.0);
    // Only 1.9 s of play have passed since the write at 10.0, so the file keeps the older run. At
    // 12.0 the 2 s are reached and it is written.
    e.mg.run.run = moved_run(11.9);
    autosave(e.mg, kept, false);
    EXPECT_EQ(on_disk(GUEST)->time, 10.0);
    e.mg.run.run = moved_run(12.0);
    autosave(e.mg, kept, false);
    EXPECT_EQ(on_disk(GUEST)->time, 12.0);
    e.mg.run.run = moved_run(12.5);
    // The last argument says the program is in the background, where waiting could lose the run,
    // so half a second is enough.
    autosave(e.mg, kept, true);
    EXPECT_EQ(on_disk(GUEST)->time, 12.5);
    e.mg.phase = MarblePhase::Paused;
    e.mg.run.run = moved_run(12.6);
    autosave(e.mg, kept, false);
    // A paused run is written at once too, here only 0.1 s after the last write.
    EXPECT_EQ(on_disk(GUEST)->time, 12.6);
}

TEST(MarbleKeep, leaving_pauses_and_writes_and_an_open_shop_leaves_no_entry) {
    KeptRuns kept = open_kept();
    Entered e;
    enter(e, &kept, GUEST);
    start_marble_run(e.mg);
    e.mg.pointer_down = true;
    e.mg.run.run = moved_run(0.5);
    keep_on_exit(e.mg, &kept);
    EXPECT_EQ(e.mg.phase, MarblePhase::Paused);
    EXPECT_FALSE(e.mg.pointer_down);
    EXPECT_EQ(on_disk(GUEST)->time, 0.5);
    e.mg.phase = MarblePhase::Shop;
    keep_on_exit(e.mg, &kept);
    // A shop holds no run worth keeping, so the entry written a moment ago is removed.
    EXPECT_FALSE(on_disk(GUEST));
}
