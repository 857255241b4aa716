// The family side through the whole program's shell, over two starts on the same
// folders: a score kept on the device, a sign-in, a score sent, a focus change.
#include <gtest/gtest.h>

#include <thread>

#include "family_app.hpp"
#include "vg_family/queue/file.hpp"

using namespace family_test;

// Drives a guest score and a signed-in score through the whole shell against a test server, then
// starts the program again on the same folders and checks what lasted. The first run lives in its
// own block, so it is destroyed before the second is built, while the folders, the server and the
// options outlive both. The blockdrop score has to be handed over before the sign-in, or it would
// not be kept as nobody's. Its id is carried out of the block in kept_id and matched against the
// queue file at the end.
TEST(FamilyJourney, kept_signed_in_sent_and_still_there_at_the_next_start) {
    const Folders folders("journey");
    vg_family::testing::FamilyServer server(vg_family::testing::default_people());
    RunOptions options;
    options.server = server.base_address();
    options.whole_shell = true;
    std::string kept_id;
    {
        // The capture has to exist before the run, because the hub line is logged while FamilyRun
        // is being built.
        engine::LogCapture log;
        FamilyRun run(options);
        EXPECT_EQ(
            lines_starting(log, "family: hub "),
            std::vector<std::string>{fmt::format("family: hub {}, data {}, 0 scores waiting",
                                                 server.base_address(), folders.data.string())});
        run.h->steps(3);

        const ScoreSaveStatus kept = run.hand_over("blockdrop", 1200,
                                                   score_detail_map({{"lines", 14},
                                                                     {"placed", 40},
                                                                     {"bestCombo", 3},
                                                                     {"perfects", 0},
                                                                     {"secondChance", 1},
                                                                     {"from", "app"}}));
        ASSERT_TRUE(std::holds_alternative<KeptOnDevice>(kept)) << score_save_status_debug(kept);
        kept_id = std::get<KeptOnDevice>(kept).id;

        ASSERT_TRUE(run.sign_in("Ada", "1234", 7));
        const ScoreSaveStatus sent = run.hand_over(
            "puzzlestack", 880,
            score_detail_map({{"mode", "solo"}, {"lines", 31}, {"level", 4}, {"from", "app"}}));
        ASSERT_TRUE(std::holds_alternative<Queued>(sent)) << score_save_status_debug(sent);
        const std::string sent_id = std::get<Queued>(sent).id;
        nlohmann::json got;
        // The server is asked again on each try. got stays null until a score with the sent id
        // appears, so the null check decides when the stepping stops.
        ASSERT_TRUE(run.step_until([&] {
            const nlohmann::json stats = server.stats();
            for (const nlohmann::json& s : stats["scores"]) {
                if (s["clientId"] == sent_id) got = s;
            }
            return !got.is_null();
        }));
        EXPECT_EQ(got["personId"], 7);
        EXPECT_EQ(got["game"], "puzzlestack");
        EXPECT_EQ(got["detail"],
                  nlohmann::json::parse(R"({"from":"app","level":4,"lines":31,"mode":"solo"})"));
        // This holds only while nothing moves the run's clock between the hand-over and this line.
        EXPECT_EQ(got["playedAt"], run.now_ms->load());

        // Losing and regaining the focus asks for one send.
        run.h->steps(2);
        (void)run.wait_for_cycles(run.cycle_count());
        // A cycle still on its way gets time to finish here, or it would be counted as one caused
        // by the focus change.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const uint64_t before = run.cycle_count();
        run.h->focus(false);
        run.h->step();
        run.h->focus(true);
        run.h->step();
        (void)run.wait_for_cycles(before + 1, 5.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        // The count must match exactly: losing the focus adds no cycle and regaining it adds one.
        // The pause before this gives a surplus cycle time to show.
        EXPECT_EQ(run.cycle_count(), before + 1);
        run.h->close();
        run.h->step();
    }

    engine::LogCapture log;
    FamilyRun again(options);
    EXPECT_EQ(lines_starting(log, "family: hub "),
              std::vector<std::string>{fmt::format("family: hub {}, data {}, 1 scores waiting",
                                                   server.base_address(), folders.data.string())});
    EXPECT_EQ(signed_in_person_id(again.handle()), vg_core::PlayerKey::of_person(7));
    const vg_family::sync::FamilyStatus status = again.handle()->sync->family_status();
    // One and not two: the puzzlestack score reached the server, and signing in as person 7 did
    // not claim the guest score.
    EXPECT_EQ(status.unclaimed_waiting, 1u);
    EXPECT_EQ(status.unclaimed_by_game,
              (std::vector<vg_family::sync::GameCount>{{"blockdrop", 1}}));
    const auto file = vg_family::queue::parse_queue_file(read_bytes(folders.data / "scores.json"));
    ASSERT_EQ(file.scores.size(), 1u);
    EXPECT_EQ(file.scores[0].id, kept_id);
    // Person 0 marks a score that belongs to nobody yet.
    EXPECT_EQ(file.scores[0].person_id, 0);
}
