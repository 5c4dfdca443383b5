// Speed change, packing, reverse, delete and the buffer operations on work
// areas of the largest allowed length, against a plain block copy of the
// work area in the same run. They run as their buttons run them, so that
// the redraw the control table does after them is timed too.
//
// Counters: vs_dd is the operation's time over the reference copy's time;
// peak_rss_small_kib and peak_rss_large_kib are the peak resident memory of
// a child that runs the operation once on a small and on the large work area.

#include "bench_work_area.h"

#include "app/control_table.h"
#include "core/editor_state.h"

namespace {

namespace bwa = bench_work_area;

constexpr int bench_buffer = 77;

// How a benchmark's work area and buffer relate to the largest work area, and
// what it sets in the editor before the timed run.
struct Case {
    double work_share = 1.0;    // of max_work_area_samples
    double buffer_share = 0.0;  // of max_work_area_samples; 0 means no buffer
    void (*prepare)() = [] {};
    void (*operation)() = [] {};
};

// A buffer file of pseudo-random samples, written in pieces.
void write_buffer(uint32_t samples) {
    std::FILE* file = std::fopen(buffer_file_name(bench_buffer).c_str(), "wb");
    std::vector<uint8_t> piece(bwa::reference_block);
    uint32_t state = 777;
    for (uint32_t written = 0; written < samples;) {
        const uint32_t count = std::min<uint32_t>(bwa::reference_block, samples - written);
        for (uint32_t i = 0; i < count; ++i) {
            state = state * 22695477u + 1u;
            piece[i] = static_cast<uint8_t>(state >> 24);
        }
        std::fwrite(piece.data(), 1, count, file);
        written += count;
    }
    std::fclose(file);
}

uint32_t share_of(double share, uint32_t largest) { return static_cast<uint32_t>(share * largest); }

void prepare_run(const Case& c) {
    bwa::restore_work_area();
    editor.read_buffer = bench_buffer;
    editor.overwrite_buffer = bench_buffer;
    editor.append_buffer = bench_buffer;
    editor.mix_buffer = bench_buffer;
    c.prepare();
}

long peak_rss_kib(const Case& c, uint32_t largest) {
    return bwa::peak_rss_kib(share_of(c.work_share, largest), [&] {
        if (c.buffer_share > 0.0) write_buffer(share_of(c.buffer_share, largest));
        prepare_run(c);
        c.operation();
    });
}

void run_case(benchmark::State& state, const Case& c) {
    const long small_peak = peak_rss_kib(c, bwa::small_samples);
    const long large_peak = peak_rss_kib(c, max_work_area_samples);
    bwa::enter_scratch_dir();
    bwa::write_master(share_of(c.work_share, max_work_area_samples));
    if (c.buffer_share > 0.0) write_buffer(share_of(c.buffer_share, max_work_area_samples));
    double operation_seconds = 0.0;
    double reference_seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare_run(c);
        reference_seconds += bwa::reference_copy_seconds();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        c.operation();
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
        operation_seconds += taken.count();
    }
    bwa::leave_scratch_dir();
    state.counters["vs_dd"] = reference_seconds > 0.0 ? operation_seconds / reference_seconds : 0.0;
    state.counters["peak_rss_small_kib"] = static_cast<double>(small_peak);
    state.counters["peak_rss_large_kib"] = static_cast<double>(large_peak);
}

// The whole view's marks cover (nearly) the whole work area; these put them
// elsewhere.
void marks_on_first_column() {
    editor.mark1_x = 0;
    editor.mark2_x = 1;
}
void marks_at_start() {
    editor.mark1_x = 0;
    editor.mark2_x = 0;
}

void BM_speed_up_part(benchmark::State& state) {
    run_case(state, {1.0, 0.0, [] { editor.speed_up_interval = 2; }, [] { run_command(Control::speed_up); }});
}
// Slowing down by 4 makes the part a quarter longer: the result is the
// largest work area.
void BM_speed_down_part(benchmark::State& state) {
    run_case(state, {0.8, 0.0, [] { editor.speed_down_interval = 4; }, [] { run_command(Control::speed_down); }});
}
// The rate a load of the master's time constant, 165, shows.
void BM_pack_work_area(benchmark::State& state) {
    run_case(state, {1.0, 0.0, [] { editor.sample_rate = 11000; }, [] { run_command(Control::pack); }});
}
void BM_reverse_whole(benchmark::State& state) {
    run_case(state, {1.0, 0.0, [] { editor.reverse_whole = 1; }, [] { run_command(Control::reverse); }});
}
// A large part is reversed into the pass file and copied back: every byte
// moves twice.
void BM_reverse_part(benchmark::State& state) {
    run_case(state, {1.0, 0.0, [] {}, [] { run_command(Control::reverse); }});
}
void BM_delete_part(benchmark::State& state) {
    run_case(state, {1.0, 0.0, marks_on_first_column, [] { run_command(Control::delete_part); }});
}
void BM_store_part_in_buffer(benchmark::State& state) {
    run_case(state, {1.0, 0.0, [] {}, [] { run_command(Control::read_in); }});
}
void BM_overwrite_from_buffer(benchmark::State& state) {
    run_case(state, {1.0, 0.5, marks_at_start, [] { run_command(Control::paste); }});
}
// The work area and the buffer are half the largest length each; the
// reference copies the work area, as many bytes as are appended.
void BM_append_from_buffer(benchmark::State& state) {
    run_case(state, {0.5, 0.5, [] {}, [] { run_command(Control::merge); }});
}
// The buffer is as long as the work area and mixed in from its start: twice
// the bytes of the reference are read.
void BM_mix_from_buffer(benchmark::State& state) {
    run_case(state, {1.0, 1.0, marks_at_start, [] { run_command(Control::mix); }});
}

}  // namespace

BENCHMARK(BM_speed_up_part)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_speed_down_part)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pack_work_area)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reverse_whole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reverse_part)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_delete_part)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_store_part_in_buffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_overwrite_from_buffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_append_from_buffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mix_from_buffer)->Unit(benchmark::kMillisecond);
