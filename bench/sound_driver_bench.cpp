// How quickly the sound driver answers: from driver_output to the first
// sample handed to the device, and from driver_stop to driver_status 0.
// Both run on SDL's disk audio device, in real time (argument 0) and with
// the device running as fast as it can (argument 1).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench_work_area.h"
#include "platform/audio_device.h"
#include "sound/sound_driver.h"
#include "sound/voice_format.h"

namespace fs = std::filesystem;

namespace {

using bench_clock = std::chrono::steady_clock;

constexpr uint32_t play_samples = 80000;  // ten seconds at 8000 Hz

// A directory of its own with the play file; the device writes there too.
struct BenchFiles {
    std::string dir;
    std::string play_file;

    BenchFiles() {
        dir = bench_work_area::make_scratch_dir();
        play_file = dir + "/play.voc";
        std::FILE* file = std::fopen(play_file.c_str(), "wb");
        write_voice_header(file, standard_voice_header());
        write_sound_block_header(file, play_samples, time_constant_from_rate(8000));
        for (uint32_t i = 0; i < play_samples; ++i) std::fputc(static_cast<int>(1 + i % 250), file);
        std::fputc(0, file);
        std::fclose(file);
    }
    ~BenchFiles() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

void use_disk_audio(const BenchFiles& files, bool fast) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (files.dir + "/out.raw").c_str(), 1);
    if (fast) {
        setenv("SDL_DISKAUDIODELAY", "1", 1);
    } else {
        unsetenv("SDL_DISKAUDIODELAY");
    }
    driver_init(0x220, 5, 16);
}

double seconds_since(bench_clock::time_point start) {
    return std::chrono::duration<double>(bench_clock::now() - start).count();
}

// Starts the playback; how long until the device took its first sample.
double start_playing(std::FILE* file) {
    const uint64_t handed = audio_samples_handed();
    const auto start = bench_clock::now();
    if (driver_output(file) != 0) std::abort();
    while (audio_samples_handed() == handed) {
    }
    return seconds_since(start);
}

double stop_playing() {
    const auto start = bench_clock::now();
    driver_stop();
    while (driver_status() != 0) {
    }
    return seconds_since(start);
}

void BM_OutputToFirstSample(benchmark::State& state) {
    const BenchFiles files;
    use_disk_audio(files, state.range(0) == 1);
    for (auto _ : state) {
        std::FILE* file = std::fopen(files.play_file.c_str(), "rb");
        state.SetIterationTime(start_playing(file));
        stop_playing();
        std::fclose(file);
        // The stopped device closes after driver_status 0; a new output waits
        // for that, which is not what this measures.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    driver_terminate();
}
BENCHMARK(BM_OutputToFirstSample)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StopToIdle(benchmark::State& state) {
    const BenchFiles files;
    use_disk_audio(files, state.range(0) == 1);
    for (auto _ : state) {
        std::FILE* file = std::fopen(files.play_file.c_str(), "rb");
        start_playing(file);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        state.SetIterationTime(stop_playing());
        std::fclose(file);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    driver_terminate();
}
BENCHMARK(BM_StopToIdle)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
