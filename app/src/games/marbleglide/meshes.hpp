// The scene's meshes: discs and arc bands, the colour sets of the marble styles, and
// the eight layers, the coins in view and the marble's parts built from the run and
// the camera. Layers are in window pixels around the window's centre, y up; the
// marble's parts in world units around its centre.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/render/color.hpp"
#include "engine/render/mesh2d.hpp"
#include "vorrel_games/games/marbleglide/state.hpp"

namespace vorrel_games::games::marbleglide::draw {

using LinearColour = std::array<float, 4>;
// A mesh is built straight into the store's mesh, so its buffers keep their capacity.
using MeshBuilder = engine::Mesh;

// sRGB to linear red, green and blue; alpha as given.
[[nodiscard]] LinearColour linear(engine::Color srgb);
// c moved towards `other` by f on red, green and blue; alpha kept.
[[nodiscard]] LinearColour mix(LinearColour c, LinearColour other, float f);

void clear_mesh(MeshBuilder& mesh);

// 41 vertices (the centre, then the rim counter-clockwise from +x) and 40 triangles.
void push_disc(MeshBuilder& mesh, float cx, float cy, float radius, LinearColour centre,
               LinearColour rim);
// A band along an arc about the origin, tapered at both ends: 30 vertices, 28 triangles.
void push_arc_band(MeshBuilder& mesh, float inner, float outer, float a0, float a1,
                   LinearColour colour);

struct MarbleColours {
    LinearColour light;
    LinearColour body;
    LinearColour shine;
    LinearColour glow;
    bool starry = false;
};
// "ember", "lagoon" and "starry" by their bytes; every other key is clear glass.
[[nodiscard]] MarbleColours marble_style_colours(std::string_view key);

// Component of a layer entity.
enum class Layer : uint8_t { Sky, Sun, FarHills, NearHills, SkyLine, Ground, Trail, Night };
inline constexpr size_t LAYER_COUNT = 8;
inline constexpr std::array<float, LAYER_COUNT> LAYER_Z = {-10.0f, -9.5f, -9.0f, -8.5f,
                                                           -8.0f,  -7.0f, -5.0f, -1.0f};

// Component of a coin picture: its place in the pool.
struct CoinView {
    uint64_t slot = 0;
};
inline constexpr size_t COIN_PICTURES = 40;
inline constexpr float COIN_Z = -6.0f;

// Component of a part of the marble.
enum class MarblePart : uint8_t { Halo, Ball, Shine, Glints };
inline constexpr size_t PART_COUNT = 4;
inline constexpr std::array<float, PART_COUNT> PART_Z = {-4.0f, -3.9f, -3.8f, -3.7f};

// What every layer needs of one frame.
struct View {
    float width = 0.0f;   // logical px
    float height = 0.0f;  // logical px
    double camera_x = 0.0;
    double camera_y = 0.0;
    double zoom = 1.0;
    float dusk = 0.0f;  // 0 while night is 2500 or more behind the marble, 1 at the marble
};

[[nodiscard]] float dusk_of(const vg_core::marbleglide::Run& run);
[[nodiscard]] View view_of(const Mg& mg, float width, float height);

// Where a world point is drawn.
[[nodiscard]] std::array<float, 2> to_screen(const View& view, double x, double y);

void build_layer(MeshBuilder& mesh, Layer layer, const Mg& mg, const View& view);

// The shared picture of a coin, in world units.
void build_coin(MeshBuilder& mesh);

void build_part(MeshBuilder& mesh, MarblePart part, const MarbleColours& colours);

// Screen positions of the coins in view that the run has not taken, in track order,
// at most 40.
void coins_in_view(const Mg& mg, const View& view, std::vector<std::array<float, 2>>& out);

}  // namespace vorrel_games::games::marbleglide::draw
