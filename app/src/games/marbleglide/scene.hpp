// The scene's systems: spawning its entities on entering from meshes kept for the
// whole run, following the marble with the camera, and rebuilding the meshes in
// place every frame.
#pragma once

#include <array>
#include <vector>

#include "engine/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/mesh2d.hpp"
#include "engine/ui/node.hpp"
#include "engine/app/time.hpp"
#include "games/marbleglide/meshes.hpp"

namespace vorrel_games::games::marbleglide::draw {

// Handles are plain ids and nothing frees an asset, so the scene's meshes and its
// material are made once and reused by every visit.
struct SceneAssets {
    bool made = false;
    engine::Handle<engine::ColorMaterial> material;
    engine::Handle<engine::Mesh> coin;
    std::array<engine::Handle<engine::Mesh>, LAYER_COUNT> layers{};
    std::array<engine::Handle<engine::Mesh>, PART_COUNT> parts{};
};

}  // namespace vorrel_games::games::marbleglide::draw

namespace vorrel_games::games::marbleglide {

using PrimaryWindows = engine::Query<const engine::Window, engine::With<engine::PrimaryWindow>>;

// The primary window's logical size, when there is exactly one.
[[nodiscard]] std::optional<std::array<float, 2>> primary_window_size(PrimaryWindows& windows);

// On entering: the meshes emptied (made the first time), the 8 layers, 40 hidden coin
// pictures and 4 marble parts spawned; the marble is restyled on its first frame.
void marbleglide_spawn_scene(engine::Commands commands,
                             engine::ResMut<engine::Assets<engine::Mesh>> meshes,
                             engine::ResMut<engine::Assets<engine::ColorMaterial>> materials,
                             engine::ResMut<draw::SceneAssets> scene,
                             engine::ResMut<draw::Drawn> drawn);

void marbleglide_follow_camera(engine::ResMut<Mg> mg, PrimaryWindows windows,
                               engine::Res<engine::Time> time);

void marbleglide_draw_scene(
    engine::Res<Mg> mg, PrimaryWindows windows,
    engine::Query<const draw::Layer, const engine::Mesh2d> layers,
    engine::Query<const draw::CoinView, engine::Transform, engine::Visibility> coins,
    engine::Query<const draw::MarblePart, engine::Transform, const engine::Mesh2d> parts,
    engine::ResMut<engine::Assets<engine::Mesh>> meshes, engine::ResMut<draw::Drawn> drawn,
    engine::Local<std::vector<std::array<float, 2>>> in_view);

}  // namespace vorrel_games::games::marbleglide
