// posters: draws each game's poster offscreen and writes it as a 910 × 510 JPEG.
//
//   posters [--out DIR] [--font FILE] [--missing-only] [--png]
//
// DIR defaults to assets/posters and FILE to assets/fonts/Outfit-Bold.ttf (the
// posters' letters and digits); both relative to the working folder. --png also
// writes each poster as PNG beside the JPEG, for looking at it.

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/render/font_face.hpp"
#include "engine/render/offscreen.hpp"
#include "engine/render/sdl_backend.hpp"
#include "poster_art.hpp"
#include "vg_core/games.hpp"

namespace fs = std::filesystem;
using namespace engine::render;

namespace {

constexpr int JPEG_QUALITY = 88;

engine::Color colour(posters::Colour c) {
    return engine::Color::srgba(c.r, c.g, c.b, c.a);
}

DrawList draw_list(const posters::PosterArt& art, const std::shared_ptr<FontFace>& face) {
    DrawList list;
    MeshCmd mesh;
    for (const auto& t : art.triangles) {
        for (int i = 0; i < 3; ++i) {
            mesh.indices.push_back(static_cast<uint32_t>(mesh.positions.size()));
            mesh.positions.push_back({t.x[i], t.y[i]});
            mesh.colors.push_back(colour(t.colour[i]));
        }
    }
    list.commands.push_back({std::move(mesh), {}, {}});
    for (const auto& b : art.boxes) {
        RectCmd rect;
        rect.x = b.x;
        rect.y = b.y;
        rect.w = b.w;
        rect.h = b.h;
        rect.radii = {
            {b.radius, b.radius}, {b.radius, b.radius}, {b.radius, b.radius}, {b.radius, b.radius}};
        rect.fill = colour(b.fill);
        for (int side = 0; side < 4; ++side) {
            rect.border[side] = b.border;
            rect.border_color[side] = colour(b.edge);
        }
        list.commands.push_back({rect, {}, {}});
    }
    if (face) {
        for (const auto& l : art.labels) {
            TextCmd text;
            text.face = face;
            text.size = l.size;
            text.color = colour(l.colour);
            const FontMetrics m = face->metrics(l.size);
            const float width = face->measure(l.text, l.size);
            text.lines.push_back({l.text, l.x - width / 2, l.y + (m.ascent - m.descent) / 2});
            list.commands.push_back({std::move(text), {}, {}});
        }
    }
    return list;
}

// The file name of a game's poster: the last part of its game-table path.
std::string poster_file(const vg_core::GameInfo& game) {
    return fs::path(game.poster).filename().string();
}

}  // namespace

int main(int argc, char** argv) {
    fs::path out = "assets/posters";
    std::string font = "assets/fonts/Outfit-Bold.ttf";
    bool missing_only = false;
    bool also_png = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--font" && i + 1 < argc) {
            font = argv[++i];
        } else if (arg == "--missing-only") {
            missing_only = true;
        } else if (arg == "--png") {
            also_png = true;
        } else {
            fmt::print(stderr,
                       "usage: posters [--out DIR] [--font FILE] [--missing-only] [--png]\n");
            return 2;
        }
    }
    std::error_code ec;
    fs::create_directories(out, ec);
    // Without the font the posters are drawn without their letters.
    auto face = FontFace::load(font);
    if (!face.ok()) fmt::print(stderr, "posters: {}; drawing without letters\n", face.error());
    const std::shared_ptr<FontFace> font_face = face.ok() ? *face : nullptr;

    auto canvas = Offscreen::create(static_cast<int>(posters::POSTER_WIDTH),
                                    static_cast<int>(posters::POSTER_HEIGHT));
    if (!canvas.ok()) {
        fmt::print(stderr, "posters: {}\n", canvas.error());
        return 1;
    }
    SdlBackend backend((*canvas)->renderer());
    int failures = 0;
    for (const auto& game : vg_core::GAMES) {
        const fs::path path = out / poster_file(game);
        if (missing_only && fs::exists(path, ec)) continue;
        (*canvas)->clear(engine::Color::srgb_u8(18, 21, 39));
        backend.draw(draw_list(posters::poster_art(game.id), font_face));
        // Written beside the poster and renamed, so a half-written file is never taken.
        const fs::path partial = path.string() + ".part";
        const RgbaImage picture = (*canvas)->read();
        const auto written = save_jpeg(picture, partial.string(), JPEG_QUALITY);
        if (also_png) {
            fs::path png = path;
            (void)save_png(picture, png.replace_extension(".png").string());
        }
        if (written.ok()) fs::rename(partial, path, ec);
        if (!written.ok() || ec) {
            fmt::print(stderr, "posters: {}: {}\n", path.string(),
                       written.ok() ? ec.message() : written.error());
            ++failures;
            continue;
        }
        fmt::print("{}\n", path.string());
    }
    return failures == 0 ? 0 : 1;
}
