/*
 * Starts the background sync of scores and accounts and ties it to the app's screens and frame
 * loop. build opens the queue of waiting scores and the account store, moves both into a
 * SyncWorker and starts its thread; the app then reaches the thread through the FamilyHandle
 * resource. During updates, forward_sync_log copies the thread's log lines into the app's log, and
 * send_now_on_message asks for an immediate send when the app resumes or its window gains focus.
 */
#include "vorrel_games/family/family_plugin.hpp"

#include <fmt/format.h>

#include <utility>

#include "engine/app/log.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/platform/waker.hpp"
#include "vg_base/private_temp.hpp"
#include "vg_core/store/files.hpp"
#include "vg_family/log.hpp"
#include "vg_family/sync/handle.hpp"
#include "vorrel_games/family/focus_tag.hpp"
#include "vorrel_games/family/form.hpp"
#include "vorrel_games/family/queue_start.hpp"
#include "vorrel_games/family/sign_in_keys.hpp"
#include "vorrel_games/family/sign_in_screen.hpp"
#include "vorrel_games/family/who_panel.hpp"
#include "vorrel_games/shell/clocks.hpp"

namespace vorrel_games::family {

namespace fs = std::filesystem;

namespace {

std::string damage_note(const vg_family::queue::QueueLoadReport& report) {
    if (!report.backed_up) return {};
    return fmt::format(" (queue file was damaged: kept as .bad, {} entries skipped)",
                       report.skipped);
}

vg_family::sync::Wake wake_for(const engine::World& world) {
    const auto* waker = world.get_resource<engine::EventLoopWaker>();
    // Without a waker the sync thread still gets a function it can call; it just does nothing.
    if (!waker) return [] {};
    // A wake after the loop has ended is simply not delivered.
    return [waker = *waker] { (void)waker.wake(); };
}

}  // namespace

void FamilyPlugin::build(engine::App& app) {
    engine::World& world = app.world();
    const Clocks* clocks = world.get_resource<Clocks>();
    // A clock in the options wins over the shared Clocks resource, and the system clock is the
    // last choice. The queue, the worker and the handle all get the same one.
    const vg::WallClock clock = options.clock ? *options.clock
                                : clocks      ? clocks->wall_ms
                                              : vg::system_wall_clock();
    const fs::path data = vg_core::data_dir();
    vg_family::hub::Hub hub(options.server_address, options.hub);

    FamilyQueue queue = open_family_queue(data, fallback_queue_path, clock);
    // The fallback file is taken over only by a queue that lives in the data folder, and the step
    // is skipped when there is no private temp folder.
    if (queue.in_data_folder) {
        if (vg::Result<fs::path> mine = vg::private_temp_dir()) {
            take_over_fallback_queue(queue.opened.queue, *mine / FALLBACK_QUEUE_FILE);
        }
    }
    // Has to come before prepare_sync_state, which takes the hub and the queue by move.
    engine::log::info(LOG_TARGET, "family: hub {}, data {}, {} scores waiting{}",
                      hub.base_address(), data.string(), queue.opened.queue.scores.size(),
                      damage_note(queue.opened.report));

    vg_family::AccountStore store = vg_family::open_account_store(
        data, options.sealer ? *options.sealer : vg_family::system_sealer());
    // Taken now because the next statement moves the hub away, and the handle needs the name
    // afterwards.
    std::string host = hub.host_name();
    vg_family::sync::SyncWorker worker = vg_family::sync::prepare_sync_state(
        std::move(hub), std::move(store), std::move(queue.opened.queue));
    // The worker's fields must be set before start_sync_thread, which takes the worker by move.
    worker.clock = clock;
    worker.on_cycle = options.on_cycle;
    std::unique_ptr<vg_family::sync::FamilyHandle> sync =
        vg_family::sync::start_sync_thread(std::move(worker), wake_for(world));
    app.insert_resource(FamilyHandle{std::move(sync), std::move(host), clock});

    // Resources already in the world are kept, so a Form, FamilyIcons or Refocus inserted before
    // this plugin is built stays in use.
    if (!world.get_resource<Form>()) app.insert_resource(Form{});
    if (!world.get_resource<FamilyIcons>()) {
        const auto& assets = world.resource<engine::AssetServer>();
        app.insert_resource(FamilyIcons{assets.load<engine::Font>(std::string(ICON_FONT_PATH))});
    }

    if (!world.get_resource<Refocus>()) app.insert_resource(Refocus{});

    using engine::system;
    app.add_systems(engine::Update,
                    engine::group(system("forward_sync_log", forward_sync_log),
                                  system("send_now_on_message", send_now_on_message),
                                  system("update_who_rows", update_who_rows)));
    // focus_new_focus_tag drops its pending request after a single try. Running before the systems
    // named here, it could miss a tag they add in the same frame and lose the focus.
    app.add_systems(engine::Update, system("focus_new_focus_tag", focus_new_focus_tag)
                                        .after("update_who_rows")
                                        .after("rebuild_sign_in_form"));
    app.add_systems(engine::OnEnter(Screen::SignIn), system("build_who_panel", build_who_panel));
    // Chained so that a key press changes the form before the rebuild step of the same frame.
    app.add_systems(engine::Update,
                    engine::chain(system("sign_in_form_keys", sign_in_form_keys),
                                  system("watch_sign_in", watch_sign_in),
                                  system("rebuild_sign_in_form", rebuild_sign_in_form))
                        .run_if(engine::in_state(Screen::SignIn)));
}

void forward_sync_log() {
    // The lines are taken under the family log's lock and logged after it is released.
    for (const std::string& line : vg_family::take_sync_log()) {
        engine::log::info(LOG_TARGET, "family: {}", line);
    }
}

void send_now_on_message(engine::MessageReader<engine::AppLifecycle> lifecycle,
                         engine::MessageReader<engine::WindowFocused> focus,
                         engine::MaybeRes<FamilyHandle> handle) {
    // Each search stops at its first match: later messages wait for the next frame, so
    // a frame sends at most one SendNow however many arrived.
    bool resuming = false;
    while (const engine::AppLifecycle* m = lifecycle.next()) {
        if (*m == engine::AppLifecycle::WillResume) {
            resuming = true;
            break;
        }
    }
    // This search runs even when resuming is already true. Otherwise a focus message from the same
    // frame would stay unread and cause a second SendNow in the next one.
    bool gained = false;
    while (const engine::WindowFocused* f = focus.next()) {
        if (f->focused) {
            gained = true;
            break;
        }
    }
    if ((resuming || gained) && handle && handle->sync) {
        (void)handle->sync->send_command(vg_family::sync::SendNow{});
    }
}

}  // namespace vorrel_games::family
