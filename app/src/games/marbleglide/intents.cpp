/*
 * Carries out queued intents on the screen state, each one checked against the phase it needs.
 * Starting, finishing and preparing runs go to the lifecycle functions, while purchases and style
 * picks go through the store, which decides whether they succeed. After a store action the
 * player's record is read back into mg.progress, then the outcome sets the note, and a write error
 * replaces that note last. Leaving is only reported to the caller through the effects.
 */
#include "games/marbleglide/intents.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <variant>

#include "engine/app/log.hpp"
#include "games/marbleglide/lifecycle.hpp"
#include "games/marbleglide/progress_store.hpp"

namespace vorrel_games::games::marbleglide {

namespace mgr = vg_core::marbleglide;

namespace {

// index must be below UPGRADE_COUNT, which apply_one checks before calling, since it picks the
// name before the store sees the purchase.
void buy_upgrade(Mg& mg, vg_core::MarbleStore& store, uint8_t index, float now) {
    const std::string_view name = UPGRADE_NAMES[index];
    auto put = vg_core::store_put(store, mg.player, mgr::BuyUpgrade{index});
    // Read back after a refusal too, so mg.progress matches what the store holds whatever the
    // outcome.
    mg.progress = vg_core::marble_record_or_default(store, mg.player);
    if (const auto* bought = std::get_if<mgr::UpgradeBought>(&put.outcome)) {
        engine::log::info(LOG_TARGET, "marbleglide: bought {} level {}", name, bought->level);
        mg.bought = index;
        mg.bought_at = now;
        mg.shop_note.reset();
        // The prepared run takes the new levels here, so start_marble_run finds them equal to the
        // record's and need not rebuild the run for them.
        mg.run.run.levels = unpack_levels(mgr::upgrade_levels(mg.progress));
        // A coin is worth the level of upgrade 1 plus one: level 0 gives 1 per coin, level 3 gives
        // 4.
        mg.run.run.coin_value = static_cast<uint32_t>(mgr::upgrade_level(mg.progress, 1)) + 1u;
    } else if (const auto* refused = std::get_if<mgr::Refused>(&put.outcome)) {
        mg.shop_note = ShopNote{refusal_note(refused->reason, name), now};
    }
    // The error is separate from the outcome: a purchase can go through in memory and still fail
    // to be written. Coming last, this note replaces the refusal or the cleared note, while the
    // level flash set above stays.
    if (put.error) {
        report_progress_failure("purchase not saved", *put.error);
        mg.shop_note = ShopNote{std::string(SAVE_FAILED_NOTE), now};
    }
}

void pick_style(Mg& mg, vg_core::MarbleStore& store, size_t row, float now) {
    const mgr::MarbleStyle& style = mgr::MARBLE_STYLES[row];
    const std::string key(style.key);
    // The glass style counts as owned without being listed in the record, so picking it is never
    // sent as a purchase.
    const bool owned = style.key == mgr::GLASS_STYLE ||
                       std::find(mg.progress.styles.begin(), mg.progress.styles.end(), key) !=
                           mg.progress.styles.end();
    const mgr::ShopAction action =
        owned ? mgr::ShopAction{mgr::PickStyle{key}} : mgr::ShopAction{mgr::BuyStyle{key}};
    auto put = vg_core::store_put(store, mg.player, action);
    mg.progress = vg_core::marble_record_or_default(store, mg.player);
    if (const auto* refused = std::get_if<mgr::Refused>(&put.outcome)) {
        mg.shop_note = ShopNote{refusal_note(refused->reason, style.name), now};
    } else {
        engine::log::info(LOG_TARGET, "marbleglide: style {}", key);
        mg.shop_note.reset();
    }
    if (put.error) {
        report_progress_failure("style not saved", *put.error);
        mg.shop_note = ShopNote{std::string(SAVE_FAILED_NOTE), now};
    }
}

void apply_one(Mg& mg, vg_core::MarbleStore& store, const MarbleIntent& intent,
               const IntentContext& ctx, IntentEffects& effects) {
    // Read afresh for each intent: a Start followed by a Pause in one list first rolls the run and
    // then pauses it.
    const MarblePhase phase = mg.phase;
    switch (intent.kind) {
        case IntentKind::Press:
            // A press before the run both starts it and counts as held, so the marble is already
            // pressed when rolling begins. In the phases not named here the press is dropped and
            // pointer_down stays as it was.
            if (phase == MarblePhase::Ready) {
                mg.pointer_down = true;
                start_marble_run(mg);
            } else if (phase == MarblePhase::Rolling) {
                mg.pointer_down = true;
            }
            break;
        case IntentKind::Start:
            if (phase == MarblePhase::Ready) start_marble_run(mg);
            break;
        case IntentKind::BuyUpgrade:
            // Upgrades are bought only before a run, so the levels of a rolling or paused run do
            // not change under it.
            if (phase == MarblePhase::Ready && intent.index < mgr::UPGRADE_COUNT) {
                buy_upgrade(mg, store, intent.index, ctx.now);
            }
            break;
        case IntentKind::OpenShop:
            if (phase == MarblePhase::Ready) {
                mg.shop_note.reset();
                mg.phase = MarblePhase::Shop;
            }
            break;
        case IntentKind::CloseShop:
            if (phase == MarblePhase::Shop) mg.phase = MarblePhase::Ready;
            break;
        case IntentKind::PickStyle:
            // The row comes from the intent, so it is checked against the style table before
            // pick_style indexes it.
            if (phase == MarblePhase::Shop && intent.value < mgr::MARBLE_STYLES.size()) {
                pick_style(mg, store, static_cast<size_t>(intent.value), ctx.now);
            }
            break;
        case IntentKind::Pause:
            if (phase == MarblePhase::Rolling) {
                mg.phase = MarblePhase::Paused;
                mg.pointer_down = false;
            }
            break;
        case IntentKind::KeepRolling:
            if (phase == MarblePhase::Paused) {
                mg.phase = MarblePhase::Rolling;
                // Zeroed as at a run's start, so nothing accumulated before the pause is carried
                // into the resumed run.
                mg.step_acc = 0.0;
                mg.pointer_down = false;
            }
            break;
        case IntentKind::EndRun:
            if (phase == MarblePhase::Paused) finish_marble_run(mg, store);
            break;
        case IntentKind::PlayAgain:
            // This only prepares the next run and returns to Ready; a further Press or Start is
            // needed to roll it.
            if (phase == MarblePhase::NightFell) {
                mg.phase = MarblePhase::Ready;
                mg.result.reset();
                new_marble_run(mg, ctx.wall_ticks);
            }
            break;
        case IntentKind::Back:
            // Accepted in every phase and leaves mg untouched. The flag stays set while the rest
            // of the list is still applied.
            effects.back = true;
            break;
    }
}

}  // namespace

std::string refusal_note(mgr::RefusalReason reason, std::string_view name) {
    switch (reason) {
        case mgr::RefusalReason::NotEnoughCoins:
            return fmt::format("Not enough coins for {} yet. Coins come from runs.", name);
        case mgr::RefusalReason::HighestLevel:
            return fmt::format("{} is already at its top level.", name);
        default:
            return fmt::format("{} can't be picked right now.", name);
    }
}

IntentEffects apply_marble_intents(Mg& mg, vg_core::MarbleStore& store,
                                   std::span<const MarbleIntent> intents,
                                   const IntentContext& ctx) {
    IntentEffects effects;
    for (const MarbleIntent& intent : intents) {
        apply_one(mg, store, intent, ctx, effects);
    }
    return effects;
}

}  // namespace vorrel_games::games::marbleglide
