// The in-place operations and the delay effects on a work area of the
// largest allowed length, against a plain block copy of the same bytes. They
// run as their buttons run them, so that the redraw the control table does
// after them is timed too.

#include "bench_work_area.h"

#include "app/control_table.h"
#include "core/editor_state.h"
#include "edit/delay_effects.h"

namespace {

using bench_work_area::run_against_reference;

// The delay effects grow the work area by up to their delay.
constexpr uint32_t largest_for_delay(uint16_t delay) { return max_work_area_samples - delay; }

void BM_hall_whole(benchmark::State& state) {
    run_against_reference(state, largest_for_delay(hall_delay), [] {
        editor.hall_whole = 1;
        run_command(Control::hall);
    });
}
void BM_echo_whole(benchmark::State& state) {
    run_against_reference(state, largest_for_delay(echo_delay), [] {
        editor.echo_whole = 1;
        run_command(Control::echo);
    });
}
void BM_room_whole(benchmark::State& state) {
    run_against_reference(state, largest_for_delay(room_delay), [] {
        editor.room_whole = 1;
        run_command(Control::room);
    });
}
void BM_echo_part(benchmark::State& state) {
    run_against_reference(state, largest_for_delay(echo_delay), [] { run_command(Control::echo); });
}
// The command of a button whose operation keeps the largest work area.
void run_button(benchmark::State& state, Control control) {
    run_against_reference(state, max_work_area_samples, [control] { run_command(control); });
}
void BM_volume_up(benchmark::State& state) { run_button(state, Control::volume_up); }
void BM_volume_down(benchmark::State& state) { run_button(state, Control::volume_down); }
void BM_noise_filter(benchmark::State& state) { run_button(state, Control::filter); }
void BM_silence_part(benchmark::State& state) { run_button(state, Control::soundless); }
void BM_fade_in(benchmark::State& state) { run_button(state, Control::fade_in); }
void BM_fade_out(benchmark::State& state) { run_button(state, Control::fade_out); }

}  // namespace

BENCHMARK(BM_hall_whole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_echo_whole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_room_whole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_echo_part)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_volume_up)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_volume_down)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_noise_filter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_silence_part)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fade_in)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fade_out)->Unit(benchmark::kMillisecond);
