/*
 * Spawns the scene's entities, follows the marble with the camera, and draws each frame. Spawning
 * fills the mesh handles in SceneAssets on the first visit and reuses them later, leaving the
 * layers and marble parts empty for the draw system to fill. The follow system updates the camera
 * state in Mg, and drawing waits until that state says the camera is placed. The style key in
 * Drawn joins the two ends: spawning clears it, and drawing rebuilds the marble parts when it
 * differs from the current style.
 */
#include "games/marbleglide/scene.hpp"

#include "engine/app/state.hpp"
#include "vg_core/marbleglide/shop.hpp"
#include "games/marbleglide/camera.hpp"
#include "vorrel_games/shell/names.hpp"

namespace vorrel_games::games::marbleglide {

namespace mgr = vg_core::marbleglide;
using engine::Handle;
using engine::Mesh;

std::optional<std::array<float, 2>> primary_window_size(PrimaryWindows& windows) {
    auto one = windows.single();
    if (!one) return std::nullopt;
    const engine::Ref<engine::Window>& window = *one;
    return std::array<float, 2>{window->width(), window->height()};
}

namespace {

// Clears the mesh in place and returns the same handle, so a reused mesh does not show the last
// visit's shape before the next draw.
Handle<Mesh> emptied(engine::Assets<Mesh>& meshes, Handle<Mesh> handle) {
    if (Mesh* mesh = meshes.get_mut(handle)) draw::clear_mesh(*mesh);
    return handle;
}

engine::EntityCommands spawn_marble_mesh(engine::Commands& commands, Handle<Mesh> mesh,
                                         engine::Handle<engine::ColorMaterial> material,
                                         float z) {
    return commands.spawn(engine::Mesh2d{mesh}, engine::MeshMaterial2d{material},
                          engine::Transform{{0.0f, 0.0f, z}, 0.0f, 1.0f},
                          engine::DespawnOnExit<Screen>{Screen::Game});
}

}  // namespace

void marbleglide_spawn_scene(engine::Commands commands, engine::ResMut<engine::Assets<Mesh>> meshes,
                             engine::ResMut<engine::Assets<engine::ColorMaterial>> materials,
                             engine::ResMut<draw::SceneAssets> scene,
                             engine::ResMut<draw::Drawn> drawn) {
    // The parts are emptied below, so the remembered style must go too; otherwise an unchanged
    // style would match and the marble would stay empty.
    drawn->key.reset();
    draw::SceneAssets& s = *scene;
    if (!s.made) {
        s.material = materials->add(engine::ColorMaterial{engine::WHITE});
        Mesh coin;
        draw::build_coin(coin);
        // One coin mesh serves every coin view and is never rebuilt, so it is not passed through
        // emptied on later visits.
        s.coin = meshes->add(std::move(coin));
        for (auto& h : s.layers) h = meshes->add(Mesh{});
        for (auto& h : s.parts) h = meshes->add(Mesh{});
        s.made = true;
    }
    // The index is cast straight to the enum, so the Layer values must follow the order of
    // s.layers and LAYER_Z. The parts below rely on the same match.
    for (size_t i = 0; i < draw::LAYER_COUNT; ++i) {
        spawn_marble_mesh(commands, emptied(*meshes, s.layers[i]), s.material, draw::LAYER_Z[i])
            .insert(static_cast<draw::Layer>(i));
    }
    for (size_t slot = 0; slot < draw::COIN_PICTURES; ++slot) {
        spawn_marble_mesh(commands, s.coin, s.material, draw::COIN_Z)
            .insert(draw::CoinView{slot}, engine::Visibility::Hidden);
    }
    for (size_t i = 0; i < draw::PART_COUNT; ++i) {
        spawn_marble_mesh(commands, emptied(*meshes, s.parts[i]), s.material, draw::PART_Z[i])
            .insert(static_cast<draw::MarblePart>(i));
    }
}

void marbleglide_follow_camera(engine::ResMut<Mg> mg, PrimaryWindows windows,
                               engine::Res<engine::Time> time) {
    const auto size = primary_window_size(windows);
    if (!size) return;
    follow_camera(*mg, (*size)[0], (*size)[1], time->delta_secs_f64());
}

void marbleglide_draw_scene(
    engine::Res<Mg> mg, PrimaryWindows windows,
    engine::Query<const draw::Layer, const engine::Mesh2d> layers,
    engine::Query<const draw::CoinView, engine::Transform, engine::Visibility> coins,
    engine::Query<const draw::MarblePart, engine::Transform, const engine::Mesh2d> parts,
    engine::ResMut<engine::Assets<Mesh>> meshes, engine::ResMut<draw::Drawn> drawn,
    engine::Local<std::vector<std::array<float, 2>>> in_view) {
    const auto size = primary_window_size(windows);
    if (!size || !mg->camera_placed) return;
    const draw::View view = draw::view_of(*mg, (*size)[0], (*size)[1]);
    for (auto [layer, mesh2d] : layers) {
        if (Mesh* mesh = meshes->get_mut(mesh2d->mesh)) {
            draw::build_layer(*mesh, *layer, *mg, view);
        }
    }

    std::vector<std::array<float, 2>>& placed = *in_view;
    draw::coins_in_view(*mg, view, placed);
    const auto zoom = static_cast<float>(view.zoom);
    for (auto [coin, transform, visibility] : coins) {
        // Slots index this frame's list of coins in view: with three coins, slots 0 to 2 are shown
        // and the rest hidden. Coins past the last slot have no picture.
        if (coin->slot < placed.size()) {
            const auto& at = placed[coin->slot];
            engine::Transform next = transform.get();
            next.translation = {at[0], at[1], draw::COIN_Z};
            next.scale = zoom;
            transform.set_if_neq(next);
            visibility.set_if_neq(engine::Visibility::Visible);
        } else {
            visibility.set_if_neq(engine::Visibility::Hidden);
        }
    }

    const std::string_view key = mgr::marble_style(mg->progress).key;
    // Decided once before the loop, so all parts are rebuilt in the same frame.
    const bool restyle = !drawn->key || *drawn->key != key;
    const draw::MarbleColours colours = draw::marble_style_colours(key);
    const auto at = draw::to_screen(view, mg->run.run.pos.x, mg->run.run.pos.y);
    for (auto [part, transform, mesh2d] : parts) {
        engine::Transform next = transform.get();
        next.translation[0] = at[0];
        next.translation[1] = at[1];
        next.scale = zoom;
        // Only the shine turns with the marble; the other parts keep the zero rotation they were
        // spawned with.
        if (*part == draw::MarblePart::Shine) next.rotation = static_cast<float>(mg->run.run.spin);
        transform.set_if_neq(next);
        if (restyle) {
            if (Mesh* mesh = meshes->get_mut(mesh2d->mesh)) draw::build_part(*mesh, *part, colours);
        }
    }
    // The key is a view into text held elsewhere, so an owned copy is kept for comparing in later
    // frames.
    if (restyle) drawn->key = std::string(key);
}

}  // namespace vorrel_games::games::marbleglide
