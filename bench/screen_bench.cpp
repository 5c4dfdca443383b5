// Drawing the whole main screen, and the trace of the largest work area that
// a voice file block can hold: 639 seeks and one-byte reads into a 16 MiB file.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/editor_state.h"
#include "bench_work_area.h"
#include "platform/graphics.h"
#include "sound/scratch_store.h"
#include "ui/main_screen.h"
#include "ui/wave_view.h"

namespace {

namespace bwa = bench_work_area;

void BM_draw_main_screen(benchmark::State& state) {
    reset_editor_state();
    editor.english = static_cast<uint8_t>(state.range(0));
    for (auto _ : state) {
        draw_main_screen();
        benchmark::DoNotOptimize(framebuffer_pixels()[300 * screen_width + 10]);
    }
}
BENCHMARK(BM_draw_main_screen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The file is made once, outside the timed loop.
void BM_draw_wave_largest(benchmark::State& state) {
    bwa::enter_scratch_dir();
    bwa::write_master(max_work_area_samples);
    std::filesystem::rename(bwa::master_file, work_area_file);
    reset_editor_state();
    graphics_mode();
    editor.sample_count = max_work_area_samples;
    editor.view_start = 0;
    editor.view_end = max_work_area_samples;
    editor.view_length = max_work_area_samples;
    editor.view_step = static_cast<float>(max_work_area_samples / 639.0);
    for (auto _ : state) {
        clear_wave_view();
        draw_wave();
        benchmark::DoNotOptimize(framebuffer_pixels()[128 * screen_width + 320]);
    }
    bwa::leave_scratch_dir();
}
BENCHMARK(BM_draw_wave_largest)->Unit(benchmark::kMicrosecond);

}  // namespace
