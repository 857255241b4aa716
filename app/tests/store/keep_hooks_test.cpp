/*
 * Opens a game store while the log is captured and checks the path it uses and the first record it
 * logs, down to the wording of the load report.
 */
#include <gtest/gtest.h>

#include "engine/app/log.hpp"
#include "test_env.hpp"
#include "vg_core/store/game_records.hpp"
#include "vorrel_games/keep/keep.hpp"

TEST(KeepHooks, the_opening_logs_its_report_under_the_keep_target) {
    // The capture has to exist before the store is opened, because the report is logged during the
    // opening.
    engine::LogCapture capture;
    {
        vg_core::KeptGames<vg_core::BlockdropForm> store =
            vorrel_games::keep::open_game_store<vg_core::BlockdropForm>();
        EXPECT_EQ(store.path(), vg_core::data_dir() / "blockdrop-game.json");
    }
    const auto records = capture.records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].target, "vorrel_games::keep");
    EXPECT_EQ(records[0].level, engine::LogLevel::Info);
    EXPECT_EQ(records[0].message,
              "blockdrop: game in progress kept in " +
                  (vg_core::data_dir() / "blockdrop-game.json").string() +
                  " (LoadReport { backed_up: false, skipped: 0, newer: None, error: None })");
}
