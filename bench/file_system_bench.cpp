// What the file system charges beside an edit's I/O limit, on a file of the
// largest work area's size, in the same scratch directory as the edits: a
// fresh file written in 40000-byte blocks (the rebuild limit's write), the
// same file renamed over an existing one of that size (how a rebuild
// without the undo history puts its work area in place), an existing one
// of that size deleted (what becomes of the old work area), and a fresh one
// put on the disk with fdatasync (what the undo history needs of a new work
// area before it may stand for a step). compare.sh prints them under its
// tables.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "bench_work_area.h"

namespace {

using bench_work_area::reference_block;

constexpr const char* fresh_file = "fresh.tmp";
constexpr const char* standing_file = "standing.tmp";

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Written in blocks, the descriptor left open for the caller.
int write_file(const char* name, uint64_t bytes, const std::vector<uint8_t>& block) {
    const int file = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) std::abort();
    for (uint64_t written = 0; written < bytes;) {
        const uint64_t n = std::min<uint64_t>(reference_block, bytes - written);
        if (pwrite(file, block.data(), n, static_cast<off_t>(written)) != static_cast<ssize_t>(n)) std::abort();
        written += n;
    }
    return file;
}

void BM_file_system_costs(benchmark::State& state) {
    const uint64_t bytes = voice_header_size + uint64_t{max_work_area_samples} + work_area_overhead;
    std::vector<uint8_t> block(reference_block, 0x80);
    bench_work_area::enter_scratch_dir();
    double write_seconds = 0.0;
    double replace_seconds = 0.0;
    double delete_seconds = 0.0;
    double sync_seconds = 0.0;
    for (auto _ : state) {
        close(write_file(standing_file, bytes, block));
        Clock::time_point start = Clock::now();
        close(write_file(fresh_file, bytes, block));
        write_seconds += seconds_since(start);
        start = Clock::now();
        if (rename(fresh_file, standing_file) != 0) std::abort();
        replace_seconds += seconds_since(start);
        start = Clock::now();
        unlink(standing_file);
        delete_seconds += seconds_since(start);
        const int fresh = write_file(fresh_file, bytes, block);
        start = Clock::now();
        if (fdatasync(fresh) != 0) std::abort();
        sync_seconds += seconds_since(start);
        close(fresh);
        unlink(fresh_file);
    }
    bench_work_area::leave_scratch_dir();
    const double runs = static_cast<double>(state.iterations());
    state.counters["write_ms"] = 1000.0 * write_seconds / runs;
    state.counters["replace_by_rename_ms"] = 1000.0 * replace_seconds / runs;
    state.counters["delete_ms"] = 1000.0 * delete_seconds / runs;
    state.counters["fdatasync_ms"] = 1000.0 * sync_seconds / runs;
}

}  // namespace

BENCHMARK(BM_file_system_costs)->Unit(benchmark::kMillisecond);
