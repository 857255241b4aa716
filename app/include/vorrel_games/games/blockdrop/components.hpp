// The components that mark the Blockdrop screen's nodes, so each system finds the
// nodes it draws or measures.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/render/color.hpp"
#include "vg_core/blockdrop/shapes.hpp"

namespace vorrel_games::games::blockdrop {

struct PlayBody {};
struct PlayMain {};
struct PlaySide {};
struct BoardWrap {};
struct BoardNode {};
struct CellNode {
    uint32_t row = 0;
    uint32_t col = 0;
};
struct TraySlot {
    uint32_t index = 0;
};
// The preview of one tray shape: the only child of its slot.
struct Mini {
    const vg_core::blockdrop::Shape* shape = nullptr;
    uint8_t color = 0;
    float size = 0.0f;  // the tray measure it was built for
};

// Which size rule of the layout fitting applies to a node.
struct Sized {
    enum class Kind : uint8_t { Board, Cell, BoardWidth, Slot, Body, Side, Tray };
    Kind kind = Kind::Board;
    uint32_t row = 0;  // Cell only
    uint32_t col = 0;
};

struct ScoreText {};
struct BestText {};
struct ComboBadge {};
struct ComboText {};
struct HintRow {};
struct HintText {};
struct PopupLayer {};
struct Popup {
    float start = 0.0f;
    float duration = 1.0f;
    bool big = false;
};
// A popup's text line: its full colour, whose alpha follows the popup's.
struct Fade {
    engine::Color color;
};
struct OverPanel {
    uint8_t phase = 0;
};
struct RestartArea {
    std::optional<bool> confirm;
};
// The action a panel button asks for (kept for tests and the screenshot tour).
struct PanelButton {
    uint8_t action = 0;
};

}  // namespace vorrel_games::games::blockdrop
