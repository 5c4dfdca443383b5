/*
 * Compares the framebuffer with stored images and reads its pixels back as colour numbers. A
 * golden comparison turns each colour number into RGB through the current palette, so it covers
 * the palette as well as the drawing. The read-backs below it skip the palette and see the numbers
 * alone.
 */
#include "support/screen_compare.h"

#include <png.h>

#include <cstdlib>
#include <sstream>

#include "platform/graphics.h"
#include "platform/window.h"

bool read_png_rgb(const std::string& path, RgbImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return false;
    // Set between the two read calls, this makes libpng convert grey, palette or 16-bit images to
    // three bytes a pixel.
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(png), 0);
    // Row stride 0 means rows packed without padding, which the 3 * i indexing below relies on.
    if (png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return false;
    }
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), 0);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        // Bytes 0x12, 0x34, 0x56 become 0x123456, the layout that palette_rgb values are compared
        // in.
        image.pixels[i] = uint32_t{bytes[3 * i]} << 16 | uint32_t{bytes[3 * i + 1]} << 8 | bytes[3 * i + 2];
    }
    return true;
}

std::string golden_path(const std::string& area, const std::string& name) {
    return std::string(TONSPINDEL_SOURCE_DIR) + "/tests/" + area + "/golden/" + name + ".png";
}

::testing::AssertionResult screen_matches_golden(const std::string& path) {
    const char* update = std::getenv("TONSPINDEL_UPDATE_GOLDEN");
    // Only the exact value "1" rewrites the image; unset or any other value compares.
    if (update != nullptr && std::string(update) == "1") {
        if (!write_framebuffer_png(path)) return ::testing::AssertionFailure() << "could not write " << path;
        return ::testing::AssertionSuccess() << "rewrote " << path;
    }
    RgbImage golden;
    if (!read_png_rgb(path, golden)) {
        return ::testing::AssertionFailure() << "cannot read " << path
                                             << " (TONSPINDEL_UPDATE_GOLDEN=1 writes it)";
    }
    // The sizes must agree before the loop, which indexes the golden pixels with the screen's
    // width.
    if (golden.width != screen_width || golden.height != screen_height) {
        return ::testing::AssertionFailure() << path << " is " << golden.width << "x" << golden.height;
    }
    const uint8_t* pixels = framebuffer_pixels();
    int differing = 0;
    std::ostringstream first;
    for (int y = 0; y < screen_height; ++y) {
        for (int x = 0; x < screen_width; ++x) {
            const int c = pixels[y * screen_width + x];
            const uint32_t shown = palette_rgb(c);
            const uint32_t expected = golden.pixels[static_cast<std::size_t>(y * screen_width + x)];
            // Two colour numbers with the same RGB value count as equal here.
            if (shown == expected) continue;
            // Only the first ten differences are described, but all are counted, so a wholly wrong
            // screen still gives a short message.
            if (differing < 10) {
                // The stream keeps its number base, so std::dec must follow the hex values or the
                // next coordinates would come out in hex.
                first << " (" << x << "," << y << "): colour " << c << " shows #" << std::hex << shown
                      << ", golden #" << expected << std::dec << ";";
            }
            ++differing;
        }
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ from " << path << ":" << first.str();
}

int pixel_at(int x, int y) { return read_pixel(x, y); }

int count_colour(int x1, int y1, int x2, int y2, int c) {
    int count = 0;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) count += read_pixel(x, y) == c ? 1 : 0;
    }
    return count;
}

std::vector<uint8_t> screen_area(int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> area;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) area.push_back(static_cast<uint8_t>(read_pixel(x, y)));
    }
    return area;
}

std::vector<uint8_t> whole_screen() {
    const uint8_t* pixels = framebuffer_pixels();
    // A copy, so later drawing does not change a picture taken before it.
    return std::vector<uint8_t>(pixels, pixels + screen_width * screen_height);
}

void fill_screen_with_pattern() {
    for (int y = 0; y < screen_height; ++y) {
        for (int x = 0; x < screen_width; ++x) {
            // Neighbours differ by 7 across and 3 down, so a restore shifted by one pixel shows.
            // As 7 is odd, any 16 pixels in a row hold all 16 colours.
            set_fill((x * 7 + y * 3) % 16);
            fill_bar(x, y, x, y);
        }
    }
}
