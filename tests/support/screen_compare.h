#pragma once
// Screenshots of the framebuffer compared with golden PNG images, pixel for
// pixel, and the pixel read-backs the drawing tests use.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row
};

// Any PNG as 8-bit RGB; false when it cannot be read.
bool read_png_rgb(const std::string& path, RgbImage& image);

// Path of a golden image under the source tree, e.g. golden_path("ui", "main_screen_english").
std::string golden_path(const std::string& area, const std::string& name);

// The framebuffer, as the window shows it, against the golden image at path.
// With TONSPINDEL_UPDATE_GOLDEN=1 in the environment the image is written
// from the framebuffer instead (write_framebuffer_png) and the test passes.
// A mismatch names the number of differing pixels and the first few.
::testing::AssertionResult screen_matches_golden(const std::string& path);

// Colour numbers of the framebuffer.
int pixel_at(int x, int y);
// How many pixels of the rectangle (inclusive) have colour c.
int count_colour(int x1, int y1, int x2, int y2, int c);
// The colour numbers of a rectangle, row by row, for before/after comparisons.
std::vector<uint8_t> screen_area(int x1, int y1, int x2, int y2);
// The whole framebuffer.
std::vector<uint8_t> whole_screen();
// Fill the framebuffer with a pattern of all 16 colours, so that a restore
// that puts back the wrong pixels shows.
void fill_screen_with_pattern();
