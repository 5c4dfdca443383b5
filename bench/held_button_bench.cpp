// A held left button through the real pointer poll and main loop, on a real
// SDL window (the offscreen driver): the repeat cadence of a held + square in
// time, and the processor share of each kind of hold. The press comes as an
// SDL event, as the display would send it.
//
// Counters: wait_N_s is the N-th wait of a held + square between two steps
// of the read buffer's number (0.4, 0.3, 0.2, 0.095 s by the poll counts
// 8000, 6000, 4000 and 1900), fastest_wait_ms the mean of the last waits
// (100 polls, 5 ms); cpu_percent is processor time over wall time while held.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "app/main_loop.h"
#include "core/editor_state.h"
#include "platform/graphics.h"
#include "platform/pointer.h"
#include "platform/quit.h"
#include "platform/window.h"

namespace {

using Clock = std::chrono::steady_clock;

double processor_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

bool start_window() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    use_window(true);
    if (!graphics_mode() || pointer_reset() == 0) return false;
    show_pointer();
    reset_editor_state();
    return true;
}

// A left button event at screen position (x, y), in window pixels.
void push_left_button(Uint32 type, int x, int y) {
    const WindowLayout layout = window_layout();
    const int scale = std::max(layout.scale, 1);
    SDL_Event event{};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = (layout.window_width - screen_width * scale) / 2 + x * scale;
    event.button.y = (layout.window_height - screen_height * scale) / 2 + y * scale;
    SDL_PushEvent(&event);
}

void release_left_button() {
    push_left_button(SDL_MOUSEBUTTONUP, 0, 0);
    while (poll_pointer().buttons != 0) {
    }
}

void BM_held_square_cadence(benchmark::State& state) {
    if (!start_window()) {
        state.SkipWithError("no offscreen window");
        return;
    }
    constexpr int steps = 30;
    std::vector<double> step_times;
    double busy = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        editor.read_buffer = 1;
        step_times.clear();
        push_left_button(SDL_MOUSEBUTTONDOWN, 352, 427);  // the read buffer's + square
        const double busy_start = processor_seconds();
        const Clock::time_point start = Clock::now();
        int16_t shown = editor.read_buffer;
        while (static_cast<int>(step_times.size()) < steps && Clock::now() - start < std::chrono::seconds(10)) {
            main_loop_pass();
            if (editor.read_buffer == shown) continue;
            shown = editor.read_buffer;
            step_times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
        wall += std::chrono::duration<double>(Clock::now() - start).count();
        busy += processor_seconds() - busy_start;
        release_left_button();
    }
    if (static_cast<int>(step_times.size()) < steps) {
        state.SkipWithError("the held square did not step");
        return;
    }
    // A pass steps at once and then waits: it ends when the wait is over.
    state.counters["wait_1_s"] = step_times[0];
    for (int n = 2; n <= 4; ++n) {
        state.counters["wait_" + std::to_string(n) + "_s"] = step_times[n - 1] - step_times[n - 2];
    }
    state.counters["fastest_wait_ms"] = 1000.0 * (step_times[steps - 1] - step_times[steps - 6]) / 5.0;
    state.counters["cpu_percent"] = 100.0 * busy / wall;
}

// The hold ends with a request to end, which the quit handler turns into
// this, out of the main loop.
struct HoldOver {};
[[noreturn]] void end_the_hold() { throw HoldOver{}; }

// The button held for a second at one place: the waveform (a mark held
// still), the progress strip, a button face. Passes follow one another as
// the main loop makes them, until a request to end comes from another thread.
void held_at(benchmark::State& state, int x, int y) {
    if (!start_window()) {
        state.SkipWithError("no offscreen window");
        return;
    }
    editor.view_length = 1000;
    editor.view_end = 1000;
    editor.mark2_x = 639;
    set_quit_handler(end_the_hold);
    double busy = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        push_left_button(SDL_MOUSEBUTTONDOWN, x, y);
        const double busy_start = processor_seconds();
        const Clock::time_point start = Clock::now();
        std::thread ender([] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            request_quit();
        });
        try {
            for (;;) main_loop_pass();
        } catch (const HoldOver&) {
        }
        ender.join();
        wall += std::chrono::duration<double>(Clock::now() - start).count();
        busy += processor_seconds() - busy_start;
        release_left_button();
    }
    set_quit_handler(nullptr);
    state.counters["cpu_percent"] = 100.0 * busy / wall;
}

void BM_held_in_waveform(benchmark::State& state) { held_at(state, 320, 100); }
void BM_held_on_progress_strip(benchmark::State& state) { held_at(state, 320, 276); }
void BM_held_on_button_face(benchmark::State& state) { held_at(state, 60, 315); }

}  // namespace

BENCHMARK(BM_held_square_cadence)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_held_in_waveform)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_held_on_progress_strip)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_held_on_button_face)->Iterations(1)->Unit(benchmark::kMillisecond);
