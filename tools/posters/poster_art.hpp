// What each game's poster shows, as plain shapes in poster pixels (910 × 510, origin
// top left, y down), so the look can be checked without drawing anything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace posters {

inline constexpr float POSTER_WIDTH = 910.0f;
inline constexpr float POSTER_HEIGHT = 510.0f;

struct Colour {
    float r = 0, g = 0, b = 0, a = 1;  // sRGB in [0, 1]
};

// From 8-bit sRGB.
[[nodiscard]] constexpr Colour rgb(int r, int g, int b, float a = 1.0f) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}

// A rounded rectangle (a circle when radius is half of a square's side).
struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    float radius = 0;
    Colour fill;
    float border = 0;
    Colour edge;
};

// One triangle with a colour per corner.
struct Triangle {
    float x[3] = {0, 0, 0};
    float y[3] = {0, 0, 0};
    Colour colour[3];
};

// A line of text centred on (x, y).
struct Label {
    std::string text;
    float x = 0, y = 0;
    float size = 0;
    Colour colour;
};

// Drawn in this order: triangles, boxes, labels.
struct PosterArt {
    std::vector<Triangle> triangles;
    std::vector<Box> boxes;
    std::vector<Label> labels;
};

// The art for a game-table index (0 to 5).
[[nodiscard]] PosterArt poster_art(uint8_t game);

}  // namespace posters
