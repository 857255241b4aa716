// Intents by phase, and purchases and picks on a real progress store.
#include "games/marbleglide/intents.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/app/log.hpp"
#include "games/marbleglide/lifecycle.hpp"
#include "vg_core/store/files.hpp"
#include "vg_core/store/progress_store.hpp"

namespace fs = std::filesystem;
namespace mgr = vg_core::marbleglide;
using namespace vorrel_games::games::marbleglide;

namespace {

// Applies lists of intents to a Mg together with a real progress store on disk, then checks the
// phase, the coins, the note shown to the player and the bytes in the file. Tests put coins in
// through store_put and copy the record into mg.progress, because Mg holds its own copy and does
// not see a direct write to the store. The expected totals hold only if the data directory starts
// without a progress file, so tests must not share one.
fs::path progress_file() {
    return vg_core::data_dir() / "marbleglide.json";
}

vg_core::MarbleStore open_store() {
    fs::create_directories(progress_file().parent_path());
    return vg_core::open_progress_store<vg_core::MarbleStore>(progress_file()).store;
}

std::string slurp(const fs::path& p) {
    // Binary mode keeps line endings as they are, which the byte-for-byte comparison with a newer
    // file needs.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void apply(Mg& mg, vg_core::MarbleStore& store, std::vector<MarbleIntent> intents,
           IntentEffects* effects = nullptr) {
    // The time is fixed at 10.0, the value bought_at is later compared with.
    const IntentEffects e = apply_marble_intents(mg, store, intents, {10.0f, 0});
    if (effects) *effects = e;
}

Mg in_phase(MarblePhase phase) {
    Mg mg;
    mg.phase = phase;
    return mg;
}

}  // namespace

// Each row applies a single intent to a new Mg in the given phase, and an intent that does not
// belong to that phase must leave it unchanged. Back leaves the phase alone even where it works,
// since it is reported through the effects.
TEST(MarbleIntents, each_intent_acts_only_in_its_phases) {
    using K = IntentKind;
    using P = MarblePhase;
    struct Case {
        K kind;
        P from;
        P to;
        uint64_t value = 0;
    };
    const Case cases[] = {
        {K::Press, P::Ready, P::Rolling},     {K::Press, P::Paused, P::Paused},
        {K::Press, P::NightFell, P::NightFell}, {K::Start, P::Ready, P::Rolling},
        {K::Start, P::Rolling, P::Rolling},   {K::OpenShop, P::Ready, P::Shop},
        {K::OpenShop, P::Rolling, P::Rolling}, {K::CloseShop, P::Shop, P::Ready},
        {K::CloseShop, P::Ready, P::Ready},   {K::Pause, P::Rolling, P::Paused},
        {K::Pause, P::Ready, P::Ready},       {K::KeepRolling, P::Paused, P::Rolling},
        {K::KeepRolling, P::Rolling, P::Rolling}, {K::EndRun, P::Paused, P::NightFell},
        {K::EndRun, P::Rolling, P::Rolling},  {K::PlayAgain, P::NightFell, P::Ready},
        {K::PlayAgain, P::Paused, P::Paused}, {K::BuyUpgrade, P::Shop, P::Shop},
        {K::PickStyle, P::Ready, P::Ready},   {K::PickStyle, P::Shop, P::Shop, 4},
        {K::Back, P::Rolling, P::Rolling},
    };
    // One store serves every row, so the run count at the end covers the whole table.
    vg_core::MarbleStore store = open_store();
    for (const Case& c : cases) {
        Mg mg = in_phase(c.from);
        IntentEffects effects;
        // The second field is the upgrade's index and the third the style's, so each intent reads
        // only the one it needs.
        apply(mg, store, {{c.kind, 0, c.value}}, &effects);
        EXPECT_EQ(mg.phase, c.to) << static_cast<int>(c.kind) << " from " << static_cast<int>(c.from);
        EXPECT_EQ(effects.back, c.kind == K::Back);
    }
    // Nothing above that should not write did: only EndRun recorded a run.
    EXPECT_EQ(vg_core::marble_record_or_default(store, vg_core::PlayerKey::guest()).runs, 1u);
}

TEST(MarbleIntents, one_frames_intents_apply_in_order_and_presses_follow_the_phase) {
    vg_core::MarbleStore store = open_store();
    Mg mg;
    // Press starts the run and holds the pointer down, then Pause in the same list stops it and
    // lets go of the pointer.
    apply(mg, store, {{IntentKind::Press}, {IntentKind::Pause}});
    EXPECT_EQ(mg.phase, MarblePhase::Paused);
    EXPECT_FALSE(mg.pointer_down);
    // Order matters here: a Press that came first would meet a paused run and do nothing.
    apply(mg, store, {{IntentKind::KeepRolling}, {IntentKind::Press}});
    EXPECT_EQ(mg.phase, MarblePhase::Rolling);
    EXPECT_TRUE(mg.pointer_down);
    // No leftover time may carry over from before the pause, or the run would jump on resuming.
    EXPECT_EQ(mg.step_acc, 0.0);

    Mg shop;
    apply(shop, store, {{IntentKind::OpenShop}, {IntentKind::CloseShop}});
    EXPECT_EQ(shop.phase, MarblePhase::Ready);
    apply(shop, store, {{IntentKind::CloseShop}, {IntentKind::OpenShop}});
    EXPECT_EQ(shop.phase, MarblePhase::Shop);
}

TEST(MarbleIntents, buying_upgrades_takes_coins_and_refusals_say_why) {
    vg_core::MarbleStore store = open_store();
    const auto guest = vg_core::PlayerKey::guest();
    (void)vg_core::store_put(store, guest, mgr::RunFinished{400, 0});
    Mg mg;
    mg.progress = vg_core::marble_record_or_default(store, guest);
    apply(mg, store, {{IntentKind::BuyUpgrade, 1}});
    EXPECT_EQ(mg.progress.coins, 300u);
    EXPECT_EQ(mg.bought, 1);
    EXPECT_EQ(mg.bought_at, 10.0f);
    EXPECT_FALSE(mg.shop_note);
    // The purchase also reaches the run that is waiting to start, not just the saved record, so
    // the next roll uses the new level.
    EXPECT_EQ(mg.run.run.levels, (std::array<uint8_t, 3>{0, 1, 0}));
    EXPECT_EQ(mg.run.run.coin_value, 2u);
    EXPECT_NE(slurp(progress_file()).find(R"("coinValue":1)"), std::string::npos);

    // The second level costs 250 and takes 300 down to 50. The third is refused, and its note is
    // the one left standing.
    apply(mg, store, {{IntentKind::BuyUpgrade, 1}, {IntentKind::BuyUpgrade, 1}});
    ASSERT_TRUE(mg.shop_note);
    EXPECT_EQ(mg.shop_note->text, "Not enough coins for Coin value yet. Coins come from runs.");
    EXPECT_EQ(mg.progress.coins, 50u);

    (void)vg_core::store_put(store, guest, mgr::RunFinished{3850, 0});
    mg.progress = vg_core::marble_record_or_default(store, guest);
    // 50 and 3850 make 3900, and the five levels together cost 3850, which leaves 50 again. The
    // first success also clears the earlier refusal.
    for (int i = 0; i < 5; ++i) apply(mg, store, {{IntentKind::BuyUpgrade, 0}});
    EXPECT_EQ(mg.progress.coins, 50u);
    ASSERT_FALSE(mg.shop_note);
    apply(mg, store, {{IntentKind::BuyUpgrade, 0}});
    ASSERT_TRUE(mg.shop_note);
    // With 50 coins left the player could not pay either, so the top level has to be checked
    // before the price.
    EXPECT_EQ(mg.shop_note->text, "Push is already at its top level.");
    EXPECT_EQ(mg.progress.coins, 50u);
}

TEST(MarbleIntents, styles_are_bought_once_then_picked_for_free) {
    vg_core::MarbleStore store = open_store();
    const auto guest = vg_core::PlayerKey::guest();
    (void)vg_core::store_put(store, guest, mgr::RunFinished{350, 0});
    Mg mg = in_phase(MarblePhase::Shop);
    mg.progress = vg_core::marble_record_or_default(store, guest);
    apply(mg, store, {{IntentKind::PickStyle, 0, 3}});
    EXPECT_EQ(mg.shop_note->text, "Not enough coins for Starry night yet. Coins come from runs.");
    apply(mg, store, {{IntentKind::PickStyle, 0, 1}});
    EXPECT_FALSE(mg.shop_note);
    EXPECT_EQ(mg.progress.style, "ember");
    // The style costs 300 of the 350 coins, so a second charge could not be paid.
    EXPECT_EQ(mg.progress.coins, 50u);
    // Switching away and back within one list shows that an owned style is not charged again.
    apply(mg, store, {{IntentKind::PickStyle, 0, 0}, {IntentKind::PickStyle, 0, 1}});
    EXPECT_EQ(mg.progress.style, "ember");
    EXPECT_EQ(mg.progress.coins, 50u);
}

TEST(MarbleIntents, a_failed_write_counts_in_memory_and_says_so) {
    vg_core::MarbleStore store = open_store();
    const auto guest = vg_core::PlayerKey::guest();
    (void)vg_core::store_put(store, guest, mgr::RunFinished{1000, 0});
    // A folder under the temporary name makes the save fail, because the store writes there before
    // replacing the real file.
    fs::create_directories(vg_core::path_with_suffix(progress_file(), ".tmp"));
    engine::LogCapture capture;
    Mg mg;
    mg.progress = vg_core::marble_record_or_default(store, guest);
    apply(mg, store, {{IntentKind::BuyUpgrade, 0}});
    // 100 coins are gone although nothing reached the disk: the purchase counts for this session
    // and the note tells the player.
    EXPECT_EQ(mg.progress.coins, 900u);
    EXPECT_EQ(mg.bought, 0);
    ASSERT_TRUE(mg.shop_note);
    EXPECT_EQ(mg.shop_note->text, SAVE_FAILED_NOTE);
    EXPECT_EQ(capture.count_containing("marbleglide: purchase not saved: "), 1u);

    mg.phase = MarblePhase::Shop;
    apply(mg, store, {{IntentKind::PickStyle, 0, 2}});
    EXPECT_EQ(mg.progress.style, "lagoon");
    EXPECT_EQ(mg.shop_note->text, SAVE_FAILED_NOTE);
    EXPECT_EQ(capture.count_containing("marbleglide: style not saved: "), 1u);
    // The purchase and the style wait as two separate entries, though both belong to the same
    // player.
    EXPECT_EQ(store.unwritten.size(), 2u);
}

TEST(MarbleIntents, a_newer_file_is_left_byte_for_byte) {
    fs::create_directories(progress_file().parent_path());
    const std::string newer = R"({"version":2,"players":{"guest":{"coins":5000}}})";
    std::ofstream(progress_file(), std::ios::binary) << newer;
    vg_core::MarbleStore store = open_store();
    Mg mg;
    apply(mg, store, {{IntentKind::BuyUpgrade, 0}});
    // The 5000 coins in the newer file are not used, so even the cheapest level is refused.
    EXPECT_EQ(mg.shop_note->text, "Not enough coins for Push yet. Coins come from runs.");
    finish_marble_run(mg, store);
    // The run still ends and gets a result, which says it was not saved.
    EXPECT_FALSE(mg.result->saved);
    EXPECT_EQ(slurp(progress_file()), newer);
}
