// Converting a 3-minute 44.1 kHz 16-bit stereo WAV, and a FLAC and an MP3
// of it, to 11025 and 22050 Hz as near as time constants reach them (10989 and
// 22222 Hz, readouts 10900 and 22200), through the whole loading flow,
// against sox converting the same file to the same rate and 8-bit unsigned
// mono in the same run: vs_sox is the editor's time over sox's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_work_area.h"
#include "core/editor_state.h"
#include "sound/loading.h"
#include "sound/voice_format.h"

namespace fs = std::filesystem;

namespace {

const char* const containers[] = {"take.wav", "take.flac", "take.mp3"};

struct TakeFiles {
    std::string dir;
    bool made = false;

    TakeFiles() {
        dir = bench_work_area::make_scratch_dir();
        fs::current_path(dir);
        made = std::system("sox -D -n -r 44100 -b 16 -e signed -c 2 take.wav synth 180 sine 300-2500 pinknoise "
                           "sine 200 sine 700 vol 0.7 2>/dev/null") == 0 &&
               std::system("ffmpeg -nostdin -loglevel error -y -i take.wav take.flac") == 0 &&
               std::system("ffmpeg -nostdin -loglevel error -y -i take.wav -b:a 192k take.mp3") == 0;
    }
    ~TakeFiles() { fs::remove_all(dir); }
};

TakeFiles& take_files() {
    static TakeFiles files;
    fs::current_path(files.dir);
    return files;
}

double seconds_of(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ConvertTake(benchmark::State& state) {
    TakeFiles& files = take_files();
    if (!files.made) {
        state.SkipWithError("sox or ffmpeg could not make the take");
        return;
    }
    const std::string source = containers[state.range(0)];
    const int32_t readout_rate = static_cast<int32_t>(state.range(1));
    const int32_t true_rate = true_rate_from_time_constant(time_constant_from_rate(readout_rate));
    double sox_total = 0;
    int runs = 0;
    for (auto _ : state) {
        editor.sample_rate = readout_rate;
        editor.file_time_constant_rate_hz = 0;
        editor.file_path = source;
        editor.file_name = source;
        if (!run_loading_flow()) state.SkipWithError("the take did not load");
        state.PauseTiming();
        sox_total += seconds_of("sox " + source + " -t raw -r " + std::to_string(true_rate) +
                                " -b 8 -e unsigned -c 1 sox.u8 2>/dev/null");
        ++runs;
        state.ResumeTiming();
    }
    state.counters["sox_s"] = sox_total / runs;
    state.counters["samples"] = editor.sample_count;
    state.SetLabel(source + " to " + std::to_string(true_rate) + " Hz");
}

}  // namespace

BENCHMARK(BM_ConvertTake)
    ->ArgsProduct({{0, 1, 2}, {10900, 22200}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
