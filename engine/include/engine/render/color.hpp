// Colours: sRGB floats with straight alpha, as CSS writes them.
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

// Holds a colour as sRGB components and converts to and from linear light. Only the two transfer
// functions clamp to [0, 1]; srgba and with_alpha store what they are given.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    [[nodiscard]] static constexpr Color srgba(float r, float g, float b, float a = 1.0f) {
        return {r, g, b, a};
    }
    [[nodiscard]] static constexpr Color srgb_u8(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        // 255 maps to exactly 1.0, and 51 to 0.2.
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    // From linear-light components (the sRGB transfer function is applied).
    [[nodiscard]] static Color linear_rgba(float r, float g, float b, float a = 1.0f) {
        return {linear_to_srgb(r), linear_to_srgb(g), linear_to_srgb(b), a};
    }
    [[nodiscard]] static float linear_to_srgb(float v) {
        if (v <= 0.0f) return 0.0f;
        if (v >= 1.0f) return 1.0f;
        // Near black the curve is a straight line, above it a power: linear 0.5 becomes about
        // 0.735.
        return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
    }
    // The sRGB transfer function undone: what vertex colours take.
    [[nodiscard]] static float srgb_to_linear(float v) {
        if (v <= 0.0f) return 0.0f;
        if (v >= 1.0f) return 1.0f;
        // The threshold is on the encoded side here, 12.92 × 0.0031308 ≈ 0.04045; 0.5 becomes
        // about 0.214.
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    }
    [[nodiscard]] constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
    [[nodiscard]] constexpr bool is_visible() const { return a > 0.0f; }
    // Compares exactly, so two fully transparent colours with different r, g or b are unequal.
    friend constexpr bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color WHITE = Color::srgba(1, 1, 1, 1);
inline constexpr Color BLACK = Color::srgba(0, 0, 0, 1);
inline constexpr Color TRANSPARENT = Color::srgba(0, 0, 0, 0);

}  // namespace engine
