// The in-place operations and the delay effects on a work area of the
// largest allowed length, against their I/O limit and a plain block copy of
// the same bytes. The level changes and fades run as their buttons run
// them, so that the redraw the control table does after them is timed too.
// On the whole view's part each rebuilds the work area; Volume Up on a part
// of less than half of it rewrites that part in place.

#include "bench_work_area.h"

#include "app/control_table.h"
#include "core/editor_state.h"
#include "edit/delay_effects.h"
#include "edit/edit_frame.h"

namespace {

namespace bwa = bench_work_area;

// The delay effects grow the work area by up to their delay; they run as
// their buttons run them, with the scope toggle given set to the whole.
void run_delay(benchmark::State& state, uint16_t delay, Control control, uint8_t EditorState::*whole) {
    bwa::run_case(state,
                  {1.0, 0.0,
                   [whole] {
                       if (whole != nullptr) editor.*whole = 1;
                   },
                   [control] { run_command(control); },
                   [delay] { return bwa::rebuilt_as(uint64_t{editor.sample_count} + delay); }},
                  max_work_area_samples - delay);
}
void BM_hall_whole(benchmark::State& state) { run_delay(state, hall_delay, Control::hall, &EditorState::hall_whole); }
void BM_echo_whole(benchmark::State& state) { run_delay(state, echo_delay, Control::echo, &EditorState::echo_whole); }
void BM_room_whole(benchmark::State& state) { run_delay(state, room_delay, Control::room, &EditorState::room_whole); }
void BM_echo_part(benchmark::State& state) { run_delay(state, echo_delay, Control::echo, nullptr); }

// The command of a button whose operation keeps the largest work area.
void run_button(benchmark::State& state, Control control) {
    bwa::run_case(state, {1.0, 0.0, [] {}, [control] { run_command(control); }});
}
void BM_volume_up(benchmark::State& state) { run_button(state, Control::volume_up); }
void BM_volume_down(benchmark::State& state) { run_button(state, Control::volume_down); }
void BM_noise_filter(benchmark::State& state) { run_button(state, Control::filter); }
void BM_silence_part(benchmark::State& state) { run_button(state, Control::soundless); }
void BM_fade_in(benchmark::State& state) { run_button(state, Control::fade_in); }
void BM_fade_out(benchmark::State& state) { run_button(state, Control::fade_out); }

// The marks over the first half of the view but one column: just under half
// of the work area, which is rewritten in place, its old bytes kept first.
void BM_volume_up_part_in_place(benchmark::State& state) {
    bwa::run_case(state, {1.0, 0.0,
                          [] {
                              editor.mark1_x = 0;
                              editor.mark2_x = 319;
                          },
                          [] { run_command(Control::volume_up); },
                          [] {
                              const SampleRange part = marked_part();
                              return bwa::IoLimit{bwa::LimitKind::in_place, part.length(), 0, 0, part.start};
                          }});
}

}  // namespace

BENCHMARK(BM_hall_whole)->Apply(bwa::both_ways);
BENCHMARK(BM_echo_whole)->Apply(bwa::both_ways);
BENCHMARK(BM_room_whole)->Apply(bwa::both_ways);
BENCHMARK(BM_echo_part)->Apply(bwa::both_ways);
BENCHMARK(BM_volume_up)->Apply(bwa::both_ways);
BENCHMARK(BM_volume_down)->Apply(bwa::both_ways);
BENCHMARK(BM_noise_filter)->Apply(bwa::both_ways);
BENCHMARK(BM_silence_part)->Apply(bwa::both_ways);
BENCHMARK(BM_fade_in)->Apply(bwa::both_ways);
BENCHMARK(BM_fade_out)->Apply(bwa::both_ways);
BENCHMARK(BM_volume_up_part_in_place)->Apply(bwa::both_ways);
