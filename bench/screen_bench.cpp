// Drawing the whole main screen, and the trace of the largest work area that
// a voice file block can hold: one positioned one-byte read per column of a
// 16 MiB file. bytes_read_per_draw counts what the process read (rchar of
// /proc/self/io): it must stay near the 640 bytes drawn.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench_work_area.h"
#include "core/editor_state.h"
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

// Bytes this process has read through system calls so far.
long long bytes_read() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") return value;
    }
    return 0;
}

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
    const long long read_before = bytes_read();
    for (auto _ : state) {
        clear_wave_view();
        draw_wave();
        benchmark::DoNotOptimize(framebuffer_pixels()[128 * screen_width + 320]);
    }
    state.counters["bytes_read_per_draw"] =
        static_cast<double>(bytes_read() - read_before) / static_cast<double>(state.iterations());
    bwa::leave_scratch_dir();
}
BENCHMARK(BM_draw_wave_largest)->Unit(benchmark::kMicrosecond);

}  // namespace
