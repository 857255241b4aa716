// The 2D scene: mesh assets with linear vertex colours, entities that draw them with
// a transform, one alpha-blended colour material, and the 2D camera.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/assets/handle.hpp"
#include "engine/render/color.hpp"

namespace engine {

// Triangles: positions (x, y, z), linear RGBA colours per vertex, u32 indices.
struct Mesh {
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 4>> colors;
    std::vector<uint32_t> indices;
};

// The colour every vertex colour is multiplied by (sRGB with alpha; blended).
struct ColorMaterial {
    Color color = WHITE;
};

struct Mesh2d {
    Handle<Mesh> mesh;
    friend bool operator==(const Mesh2d&, const Mesh2d&) = default;
};

struct MeshMaterial2d {
    Handle<ColorMaterial> material;
    friend bool operator==(const MeshMaterial2d&, const MeshMaterial2d&) = default;
};

// Where a 2D entity is: translation (z orders drawing, lower first), rotation about z
// (radians, counter-clockwise with y up) and a uniform scale.
struct Transform {
    std::array<float, 3> translation{0, 0, 0};
    float rotation = 0.0f;
    float scale = 1.0f;
    friend bool operator==(const Transform&, const Transform&) = default;
};

// The 2D camera: orthographic, origin at the window centre, y up, one unit per logical
// pixel. The scene is drawn only while one exists.
struct Camera2d {};

}  // namespace engine
