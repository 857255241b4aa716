/*
 * Wraps SDL calls for image decoding, the program's folder and per-thread cleanup, turning SDL's
 * null returns into error results or nullopt.
 */
#include "platform/os_assets.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>

#include <cstring>

namespace engine::platform {

vg::Result<Image> decode_image_rgba(const std::vector<uint8_t>& bytes, const std::string& path) {
    // The stream reads straight from bytes without copying; SDL refuses an empty buffer, so that
    // ends in the "cannot read" error.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return vg::error(fmt::format("cannot read {}: {}", path, SDL_GetError()));
    // The 1 makes SDL_image close rw even when decoding fails, so no path here frees it.
    SDL_Surface* decoded = IMG_Load_RW(rw, 1);
    if (!decoded) return vg::error(fmt::format("cannot decode {}: {}", path, IMG_GetError()));
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) return vg::error(fmt::format("cannot convert {}: {}", path, SDL_GetError()));
    Image img;
    img.width = static_cast<uint32_t>(rgba->w);
    img.height = static_cast<uint32_t>(rgba->h);
    img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
    SDL_LockSurface(rgba);
    // Rows are copied singly because a surface's pitch may exceed width * 4, while img.rgba has no
    // padding.
    for (uint32_t y = 0; y < img.height; ++y) {
        std::memcpy(
            img.rgba.data() + static_cast<size_t>(y) * img.width * 4,
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
            static_cast<size_t>(img.width) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return img;
}

std::optional<std::filesystem::path> program_folder() {
    char* base = SDL_GetBasePath();
    if (base == nullptr) return std::nullopt;
    std::filesystem::path p = base;
    // SDL hands over ownership of the string, and p already holds its own copy.
    SDL_free(base);
    return p;
}

void release_thread_state() {
    SDL_TLSCleanup();
}

}  // namespace engine::platform
