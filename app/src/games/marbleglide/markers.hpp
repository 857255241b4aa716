// Markers of the interface nodes the per-frame systems rewrite.
#pragma once

#include <cstdint>

#include "engine/assets/handle.hpp"
#include "engine/assets/kinds.hpp"

namespace vorrel_games::games::marbleglide::panels {

struct RunHud {};
struct WalletHud {};
struct NightRow {};
struct NightFill {};
struct PauseButton {};
struct SkyLabel {};
struct PanelHost {};

// Which text the HUD writes into a node.
enum class TxtKind : uint8_t {
    RunPoints = 0,
    Multiplier = 1,
    RunCoins = 2,
    Wallet = 3,
    BestScore = 4,
    Night = 5,
    Card = 6,
    Notice = 7,
};
struct Txt {
    TxtKind kind = TxtKind::RunPoints;
};

// The level flash under upgrade button `index`.
struct CardFlash {
    uint8_t index = 0;
};

}  // namespace vorrel_games::games::marbleglide::panels

namespace vorrel_games::games::marbleglide {

// The icon font, loaded once when the plugin is built.
struct IconFont {
    engine::Handle<engine::Font> handle;
};

}  // namespace vorrel_games::games::marbleglide
