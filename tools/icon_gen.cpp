// Draws the program's icon with its own drawing services (a raised box
// holding a piece of the waveform view and the mark bar, on a transparent
// background) and writes it as PNG images of the sizes given.
//   icon_gen OUTPUT_DIR SIZE...   writes OUTPUT_DIR/SIZExSIZE/tonspindel.png

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <png.h>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "ui/widgets.h"

namespace {

constexpr int icon_side = 64;
// Drawn first over the whole icon and used nowhere else: what still has this
// colour is the transparent background around the box.
constexpr int background_colour = 13;

void draw_icon() {
    graphics_mode();
    set_fill(background_colour);
    fill_bar(0, 0, icon_side - 1, icon_side - 1);
    // A screen-shaped box, wider than high, in the middle of the icon.
    draw_raised_box(2, 8, 61, 55);
    // The waveform view: black, its dotted centre line and a red trace.
    set_fill(0);
    fill_bar(7, 13, 56, 42);
    set_colour(14);
    set_line_style(LineStyle::dotted);
    draw_line(7, 27, 56, 27);
    set_line_style(LineStyle::solid);
    set_colour(4);
    for (int x = 7; x <= 56; ++x) {
        const double t = (x - 7) / 49.0;
        const double envelope = std::sin(t * 3.14159265);
        const int y = 27 - static_cast<int>(std::lround(12.0 * envelope * std::sin(t * 6.0 * 3.14159265)));
        if (x == 7) {
            move_to(x, y);
        } else {
            line_to(x, y);
        }
    }
    // The mark bar under the view: black, green between the marks.
    set_line_style(LineStyle::thick);
    set_colour(0);
    draw_line(7, 49, 56, 49);
    set_colour(2);
    draw_line(19, 49, 43, 49);
    set_line_style(LineStyle::solid);
}

// Pixel (x, y) of the icon as RGBA, for an image of the given side: larger
// sides repeat pixels, smaller ones average the square each pixel covers,
// the colours weighted by how much of it the box covers.
void icon_pixel(int side, int x, int y, png_byte* rgba) {
    const int first_x = x * icon_side / side;
    const int first_y = y * icon_side / side;
    const int last_x = std::max(first_x, (x + 1) * icon_side / side - 1);
    const int last_y = std::max(first_y, (y + 1) * icon_side / side - 1);
    unsigned sums[3] = {0, 0, 0};
    unsigned covered = 0;
    unsigned count = 0;
    for (int sy = first_y; sy <= last_y; ++sy) {
        for (int sx = first_x; sx <= last_x; ++sx) {
            ++count;
            if (read_pixel(sx, sy) == background_colour) continue;
            const uint32_t colour = palette_rgb(read_pixel(sx, sy));
            sums[0] += (colour >> 16) & 0xFF;
            sums[1] += (colour >> 8) & 0xFF;
            sums[2] += colour & 0xFF;
            ++covered;
        }
    }
    for (int c = 0; c < 3; ++c) {
        rgba[c] = static_cast<png_byte>(covered == 0 ? 0 : (sums[c] + covered / 2) / covered);
    }
    rgba[3] = static_cast<png_byte>((255 * covered + count / 2) / count);
}

bool write_icon(const std::string& path, int side) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(side), static_cast<png_uint_32>(side), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(side) * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) icon_pixel(side, x, y, &row[static_cast<std::size_t>(x) * 4]);
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: icon_gen OUTPUT_DIR SIZE...\n");
        return 2;
    }
    draw_icon();
    for (int i = 2; i < argc; ++i) {
        const int side = std::atoi(argv[i]);
        if (side < 8 || side > 1024) {
            std::fprintf(stderr, "icon_gen: size %s out of range\n", argv[i]);
            return 2;
        }
        const std::filesystem::path dir =
            std::filesystem::path(argv[1]) / (std::to_string(side) + "x" + std::to_string(side));
        std::filesystem::create_directories(dir);
        if (!write_icon((dir / "tonspindel.png").string(), side)) {
            std::fprintf(stderr, "icon_gen: cannot write %s\n", (dir / "tonspindel.png").c_str());
            return 1;
        }
    }
    return 0;
}
