// Applying the screen's intents by phase: starting, buying, the style shop, pausing,
// ending and leaving.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "vg_core/marbleglide/shop.hpp"
#include "vg_core/store/marble_store.hpp"
#include "vorrel_games/games/marbleglide/state.hpp"

namespace vorrel_games::games::marbleglide {

inline constexpr std::array<std::string_view, 3> UPGRADE_NAMES = {"Push", "Coin value",
                                                                  "Top speed"};

// Shown after a purchase or pick whose write failed: the change counts in memory.
inline constexpr std::string_view SAVE_FAILED_NOTE = "Couldn't save yet; it still counts for now.";

// The note of a refused purchase or pick of the upgrade or style `name`.
[[nodiscard]] std::string refusal_note(vg_core::marbleglide::RefusalReason reason,
                                       std::string_view name);

// What the frame around the intents must know or do.
struct IntentContext {
    float now = 0.0f;          // engine seconds, for the notes and the level flash
    uint64_t wall_ticks = 0;   // for a new run's seed
};

struct IntentEffects {
    bool back = false;  // the game picker was asked for
};

// Applies the intents in order, each seeing the phase the ones before it left;
// intents that do not fit the phase are dropped.
IntentEffects apply_marble_intents(Mg& mg, vg_core::MarbleStore& store,
                                   std::span<const MarbleIntent> intents,
                                   const IntentContext& ctx);

}  // namespace vorrel_games::games::marbleglide
