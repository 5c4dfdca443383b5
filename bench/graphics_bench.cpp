#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/cp437.h"
#include "platform/graphics.h"
#include "platform/pointer_sprite.h"

// What one present costs before SDL: the whole frame through the palette into
// the RGB buffer the texture is filled from, and the pointer laid over it.
static void BM_FrameConversion(benchmark::State& state) {
    graphics_mode();
    for (int x = 0; x < screen_width; ++x) {
        set_colour(x % 16);
        draw_line(x, 0, x, screen_height - 1);
    }
    std::vector<uint32_t> rgb(static_cast<std::size_t>(screen_width) * screen_height, 0);
    for (auto _ : state) {
        framebuffer_to_rgb(rgb.data());
        lay_pointer_sprite(rgb.data(), 320, 240);
        benchmark::DoNotOptimize(rgb.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * screen_width * screen_height);
}
BENCHMARK(BM_FrameConversion);

// A caption line as the screens draw it: twice, one pixel apart.
static void BM_TextLine(benchmark::State& state) {
    graphics_mode();
    set_text_size(static_cast<int>(state.range(0)));
    const std::string line = cp437(" Ausschnitt  Glätten ↑");
    for (auto _ : state) {
        set_colour(8);
        draw_text(10, 100, line);
        set_colour(15);
        draw_text(11, 101, line);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2 * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_TextLine)->Arg(1)->Arg(3);

// The waveform view's trace: 640 columns joined by a polyline.
static void BM_Polyline(benchmark::State& state) {
    graphics_mode();
    set_colour(4);
    for (auto _ : state) {
        move_to(0, 128);
        for (int x = 1; x < screen_width; ++x) line_to(x, (x * 37) % 256);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Polyline);
