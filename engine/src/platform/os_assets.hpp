// What the asset code asks of the system, behind one function each, so assets/ stays
// free of SDL.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/kinds.hpp"
#include "vg_base/result.hpp"

namespace engine::platform {

// Decodes an image file's bytes (PNG, JPEG, ...) to 8-bit RGBA; the error names `path`.
[[nodiscard]] vg::Result<Image> decode_image_rgba(const std::vector<uint8_t>& bytes,
                                                  const std::string& path);

// The folder the program's file is in, or nullopt when the system does not say.
[[nodiscard]] std::optional<std::filesystem::path> program_folder();

// Frees what the platform layer keeps per thread (SDL's error text), for a thread the
// platform did not start, just before it ends.
void release_thread_state();

}  // namespace engine::platform
