/*
 * Saves the framebuffer as a PNG through libpng, one byte per pixel, and reports whether that
 * succeeded.
 */
#include <png.h>

#include <cstdio>

#include "platform/graphics.h"
#include "platform/window.h"

// An indexed image with the 16 palette colours, so that every pixel keeps its
// colour number and shows the colour the window shows.
bool write_framebuffer_png(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, so a failure in any png call below
    // also ends here, where both structures are freed and the partial file is removed.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::remove(path.c_str());
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, screen_width, screen_height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[16] = {};
    for (int n = 0; n < 16; ++n) {
        const uint32_t rgb = palette_rgb(n);
        // Each cast keeps the low 8 bits: 0x123456 gives 0x12, 0x34 and 0x56.
        colours[n].red = static_cast<png_byte>(rgb >> 16);
        colours[n].green = static_cast<png_byte>(rgb >> 8);
        colours[n].blue = static_cast<png_byte>(rgb);
    }
    png_set_PLTE(png, info, colours, 16);
    png_write_info(png, info);
    const uint8_t* pixels = framebuffer_pixels();
    for (int y = 0; y < screen_height; ++y) png_write_row(png, pixels + y * screen_width);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a full disk may show only here.
    return std::fclose(file) == 0;
}
