#pragma once
// Large work areas for the benchmarks of the edit operations, and the
// reference they are measured against: the same bytes read and written once
// in 40000-byte blocks, as `dd bs=40000` copies a file.
//
// Each benchmark runs in a scratch directory of its own, restores "daten.tmp"
// from a master copy before every timed run, and reports
//   vs_dd      time of the operation / time of the reference copy
//   peak_rss   peak resident memory (KiB) of a child process that runs the
//              operation once on a work area of that length

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/editor_state.h"
#include "sound/scratch_store.h"
#include "sound/voice_format.h"
#include "ui/wave_view.h"

namespace bench_work_area {

inline constexpr const char* master_file = "master.tmp";
inline constexpr const char* reference_copy_file = "reference.tmp";
inline constexpr uint32_t reference_block = 40000;
// A small work area for the memory comparison.
inline constexpr uint32_t small_samples = 100000;

// Where the scratch directories go: --scratch-dir=DIR on the command line,
// else TMPDIR, else /tmp. The file system there is what is measured.
inline std::filesystem::path scratch_parent;

// A fresh scratch directory there.
inline std::string make_scratch_dir() {
    const std::filesystem::path parent =
        scratch_parent.empty() ? std::filesystem::temp_directory_path() : scratch_parent;
    std::string pattern = (parent / "tonspindel-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
}

inline void enter_scratch_dir() { std::filesystem::current_path(make_scratch_dir()); }

inline void leave_scratch_dir() {
    const std::filesystem::path dir = std::filesystem::current_path();
    std::filesystem::current_path(dir.parent_path());
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

// A complete work area of pseudo-random samples, written in pieces so that
// the benchmark itself never holds the sample data.
inline void write_master(uint32_t samples) {
    std::FILE* file = std::fopen(master_file, "wb");
    write_voice_header(file, standard_voice_header());
    write_sound_block_header(file, samples, 165);
    std::vector<uint8_t> piece(reference_block);
    uint32_t state = 12345;
    for (uint32_t written = 0; written < samples;) {
        const uint32_t count = std::min<uint32_t>(reference_block, samples - written);
        for (uint32_t i = 0; i < count; ++i) {
            state = state * 1664525u + 1013904223u;
            piece[i] = static_cast<uint8_t>(state >> 24);
        }
        std::fwrite(piece.data(), 1, count, file);
        written += count;
    }
    std::fputc(0, file);
    std::fclose(file);
}

// "daten.tmp" from the master, the editor showing the whole sample and all
// scope toggles on the marked part, which the whole view then covers.
inline void restore_work_area() {
    std::filesystem::copy_file(master_file, work_area_file, std::filesystem::copy_options::overwrite_existing);
    reset_editor_state();
    seal_work_area(work_area_file);
    show_whole_sample();
}

// What dd bs=40000 does: read the work area and write it to a new file, in
// 40000-byte blocks. Seconds taken.
inline double reference_copy_seconds() {
    const auto start = std::chrono::steady_clock::now();
    std::FILE* source = std::fopen(work_area_file, "rb");
    std::FILE* target = std::fopen(reference_copy_file, "wb");
    std::vector<uint8_t> block(reference_block);
    for (;;) {
        const size_t got = std::fread(block.data(), 1, reference_block, source);
        if (got == 0) break;
        std::fwrite(block.data(), 1, got, target);
    }
    std::fclose(target);
    std::fclose(source);
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    return taken.count();
}

// Peak resident memory in KiB of a child that restores a work area of this
// length and runs the operation on it once.
template <typename Operation>
long peak_rss_kib(uint32_t samples, Operation operation) {
    const pid_t child = fork();
    if (child == 0) {
        enter_scratch_dir();
        write_master(samples);
        restore_work_area();
        operation();
        leave_scratch_dir();
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

// The timed loop: one run of the operation per iteration on a freshly
// restored work area of the given length, and the reference copy of the same
// bytes in the same iteration.
template <typename Operation>
void run_against_reference(benchmark::State& state, uint32_t samples, Operation operation) {
    const long small_peak = peak_rss_kib(small_samples, operation);
    const long large_peak = peak_rss_kib(samples, operation);
    enter_scratch_dir();
    write_master(samples);
    double operation_seconds = 0.0;
    double reference_seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        restore_work_area();
        reference_seconds += reference_copy_seconds();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        operation();
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
        operation_seconds += taken.count();
    }
    leave_scratch_dir();
    state.counters["vs_dd"] = reference_seconds > 0.0 ? operation_seconds / reference_seconds : 0.0;
    state.counters["peak_rss_small_kib"] = static_cast<double>(small_peak);
    state.counters["peak_rss_large_kib"] = static_cast<double>(large_peak);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * samples);
}

}  // namespace bench_work_area
