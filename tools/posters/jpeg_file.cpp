/*
 * Encodes a picture with four bytes per pixel as a JPEG, passing it to libjpeg one scanline at a
 * time through a single reused RGB row. Size and colour space are set before the defaults, which
 * depend on them, and quality comes after because the defaults would overwrite it. The compressor
 * is finished before the file is closed, and both a failed open and a failed close come back as
 * errors.
 */
#include "jpeg_file.hpp"

#include <jpeglib.h>

#include <cstdio>
#include <vector>

namespace posters {

vg::Status write_jpeg(const engine::render::RgbaImage& image, const std::string& path,
                      int quality) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return vg::error("cannot open " + path);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // The canvas is opaque: alpha is dropped.
    std::vector<JSAMPLE> row(static_cast<size_t>(image.width) * 3);
    while (info.next_scanline < info.image_height) {
        // libjpeg advances next_scanline itself; at width 910, row 2 starts at byte 2 * 910 * 4 =
        // 7280.
        const uint8_t* src =
            image.pixels.data() + static_cast<size_t>(info.next_scanline) * image.width * 4;
        for (int x = 0; x < image.width; ++x) {
            row[x * 3 + 0] = src[x * 4 + 0];
            row[x * 3 + 1] = src[x * 4 + 1];
            row[x * 3 + 2] = src[x * 4 + 2];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const bool closed = std::fclose(out) == 0;
    if (!closed) return vg::error("cannot write " + path);
    return vg::success();
}

}  // namespace posters
