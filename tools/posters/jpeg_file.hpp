// Writes an RGBA picture as a baseline JPEG file.
#pragma once

#include <string>

#include "engine/render/offscreen.hpp"
#include "vg_base/result.hpp"

namespace posters {

[[nodiscard]] vg::Status write_jpeg(const engine::render::RgbaImage& image, const std::string& path,
                                    int quality);

}  // namespace posters
