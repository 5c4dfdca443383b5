// Speed change, packing, reverse, delete and the buffer operations on work
// areas of the largest allowed length, against their I/O limit and a plain
// block copy of the work area in the same run. Those after which the
// control table redraws the whole sample run as their buttons run them, so
// that the redraw is timed too.
//
// Counters: vs_io is the operation's time over its I/O limit's, vs_dd over
// the reference copy's (bench_work_area.h); peak_rss_small_kib and
// peak_rss_large_kib are the peak resident memory of a child that runs the
// operation once on a small and on the large work area.

#include "bench_work_area.h"

#include "app/control_table.h"
#include "core/editor_state.h"
#include "edit/edit_frame.h"

namespace {

namespace bwa = bench_work_area;

uint64_t buffer_samples() { return static_cast<uint64_t>(scratch_file_length(buffer_file_name(bwa::bench_buffer))); }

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
    bwa::run_case(state, {1.0, 0.0, [] { editor.speed_up_interval = 2; }, [] { run_command(Control::speed_up); },
                          [] { return bwa::rebuilt_as(editor.sample_count / 2); }});
}
// Slowing down by 4 makes the part a quarter longer: the result is the
// largest work area.
void BM_speed_down_part(benchmark::State& state) {
    bwa::run_case(state, {0.8, 0.0, [] { editor.speed_down_interval = 4; }, [] { run_command(Control::speed_down); },
                          [] { return bwa::rebuilt_as(editor.sample_count + editor.sample_count / 4); }});
}
// The rate a load of the master's time constant, 165, shows.
void BM_pack_work_area(benchmark::State& state) {
    bwa::run_case(state, {1.0, 0.0, [] { editor.sample_rate = 11000; }, [] { run_command(Control::pack); },
                          [] { return bwa::rebuilt_as(uint64_t{editor.sample_count} * 2 / 3); }});
}
void BM_reverse_whole(benchmark::State& state) {
    bwa::run_case(state, {1.0, 0.0, [] { editor.reverse_whole = 1; }, [] { run_command(Control::reverse); }});
}
// A large part is reversed by a rebuild, as the whole work area is.
void BM_reverse_part(benchmark::State& state) {
    bwa::run_case(state, {1.0, 0.0, [] {}, [] { run_command(Control::reverse); }});
}
// The marks over the first half of the view but one column: just under half
// of the work area, which is reversed in place, its old bytes kept first.
void BM_reverse_part_in_place(benchmark::State& state) {
    bwa::run_case(state, {1.0, 0.0,
                          [] {
                              editor.mark1_x = 0;
                              editor.mark2_x = 319;
                          },
                          [] { run_command(Control::reverse); },
                          [] {
                              const SampleRange part = marked_part();
                              return bwa::IoLimit{bwa::LimitKind::in_place, part.length(), 0, 0, part.start};
                          }});
}
void BM_delete_part(benchmark::State& state) {
    bwa::run_case(state, {1.0, 0.0, marks_on_first_column, [] { run_command(Control::delete_part); },
                          [] { return bwa::rebuilt_as(editor.sample_count - marked_part().length()); }});
}
void BM_store_part_in_buffer(benchmark::State& state) {
    bwa::run_case(state, {1.0, 0.0, [] {}, [] { run_command(Control::read_in); }, [] {
                              const SampleRange part = marked_part();
                              return bwa::IoLimit{bwa::LimitKind::rebuild, part.length(), 0, part.length(), part.start};
                          }});
}
void BM_overwrite_from_buffer(benchmark::State& state) {
    bwa::run_case(state, {1.0, 0.5, marks_at_start, [] { run_command(Control::paste); }, [] {
                              const uint64_t covered = buffer_samples();
                              return bwa::IoLimit{bwa::LimitKind::rebuild, editor.sample_count - covered, covered,
                                                  editor.sample_count + work_area_overhead, covered};
                          }});
}
// The work area and the buffer are half the largest length each; the
// reference copies the work area, as many bytes as are appended.
void BM_append_from_buffer(benchmark::State& state) {
    bwa::run_case(state, {0.5, 0.5, [] {}, [] { run_command(Control::merge); },
                          [] { return bwa::IoLimit{bwa::LimitKind::append, 0, buffer_samples(), 0, 0}; }});
}
// The buffer is as long as the work area and mixed in from its start: twice
// the bytes of the reference are read.
void BM_mix_from_buffer(benchmark::State& state) {
    bwa::run_case(state, {1.0, 1.0, marks_at_start, [] { run_command(Control::mix); }, [] {
                              return bwa::IoLimit{bwa::LimitKind::rebuild, editor.sample_count, buffer_samples(),
                                                  editor.sample_count + work_area_overhead, 0};
                          }});
}

}  // namespace

BENCHMARK(BM_speed_up_part)->Apply(bwa::both_ways);
BENCHMARK(BM_speed_down_part)->Apply(bwa::both_ways);
BENCHMARK(BM_pack_work_area)->Apply(bwa::both_ways);
BENCHMARK(BM_reverse_whole)->Apply(bwa::both_ways);
BENCHMARK(BM_reverse_part)->Apply(bwa::both_ways);
BENCHMARK(BM_reverse_part_in_place)->Apply(bwa::both_ways);
BENCHMARK(BM_delete_part)->Apply(bwa::both_ways);
BENCHMARK(BM_store_part_in_buffer)->Apply(bwa::both_ways);
BENCHMARK(BM_overwrite_from_buffer)->Apply(bwa::both_ways);
BENCHMARK(BM_append_from_buffer)->Apply(bwa::both_ways);
BENCHMARK(BM_mix_from_buffer)->Apply(bwa::both_ways);
