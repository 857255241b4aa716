// The family plugin: joins the family library (queue, server client, account, sync
// thread, family log) to the application at start-up.
#pragma once

#include <optional>
#include <string>

#include "engine/app/app.hpp"
#include "engine/assets/handle.hpp"
#include "engine/assets/kinds.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/window.hpp"
#include "vg_base/clock.hpp"
#include "vg_family/account.hpp"
#include "vg_family/hub/hub.hpp"
#include "vg_family/sync/thread.hpp"
#include "vorrel_games/family/family_handle.hpp"

namespace vorrel_games::family {

// The family screens' icon font (the one the game screens use too).
inline constexpr std::string_view ICON_FONT_PATH = "blockdrop/Phosphor-Bold.ttf";

// What start-up may change; the program passes the defaults, tests and tools others.
struct FamilyOptions {
    std::string server_address = vg_family::hub::server_address_from_env();
    // Only tests set its extra trust root: the program trusts the system store alone.
    vg_family::hub::HubOptions hub;
    std::optional<vg_family::Sealer> sealer;  // none: the system's
    std::optional<vg::WallClock> clock;       // none: the Clocks resource's wall_ms
    vg_family::sync::CycleObserver on_cycle;
};

struct FamilyIcons {
    engine::Handle<engine::Font> font;
};

struct FamilyPlugin {
    FamilyOptions options;
    void build(engine::App& app);
};

// Every frame: the family log's lines into the program's log, "family: " in front.
void forward_sync_log();
// Every frame: one SendNow when the app is about to resume or a window gained focus.
void send_now_on_message(engine::MessageReader<engine::AppLifecycle> lifecycle,
                         engine::MessageReader<engine::WindowFocused> focus,
                         engine::MaybeRes<FamilyHandle> handle);

}  // namespace vorrel_games::family
