#pragma once
// Large work areas for the benchmarks of the edit operations, and the two
// limits each is measured against in the same process and iteration: the
// work area read and written once in 40000-byte blocks, as `dd bs=40000`
// copies a file, and the least that edit must move through the file system
// (its I/O limit, below).
//
// Each benchmark runs in a scratch directory of its own, restores "daten.tmp"
// from a master copy before every timed run, runs twice (both_ways): with
// no undo history, and keeping it as the editor does (every edit's old
// bytes kept in a step file, the session record written, both put on the
// disk), and reports
//   vs_io      time of the operation / time of its I/O limit
//   vs_dd      time of the operation / time of the reference copy
//   peak_rss   peak resident memory (KiB) of a child process that runs the
//              operation once on a work area of that length

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/editor_state.h"
#include "edit/history.h"
#include "edit/session_record.h"
#include "sound/scratch_store.h"
#include "sound/voice_format.h"
#include "ui/wave_view.h"

namespace bench_work_area {

inline constexpr const char* master_file = "master.tmp";
inline constexpr const char* reference_copy_file = "reference.tmp";
inline constexpr const char* limit_file = "limit.tmp";
inline constexpr int bench_buffer = 77;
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

// A buffer file of pseudo-random samples, written in pieces.
inline void write_buffer(uint32_t samples) {
    std::FILE* file = std::fopen(buffer_file_name(bench_buffer).c_str(), "wb");
    std::vector<uint8_t> piece(reference_block);
    uint32_t state = 777;
    for (uint32_t written = 0; written < samples;) {
        const uint32_t count = std::min<uint32_t>(reference_block, samples - written);
        for (uint32_t i = 0; i < count; ++i) {
            state = state * 22695477u + 1u;
            piece[i] = static_cast<uint8_t>(state >> 24);
        }
        std::fwrite(piece.data(), 1, count, file);
        written += count;
    }
    std::fclose(file);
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

// The least an edit must move, in 40000-byte blocks of pread and pwrite. A
// rebuild reads its sources (the work area's samples from the first on,
// then the buffer's) and writes a fresh file of the new work area's length;
// an edit in place reads the range it rewrites and writes it back over
// itself; an append reads the buffer and writes it after the work area's
// last sample.
enum class LimitKind { rebuild, in_place, append };
struct IoLimit {
    LimitKind kind = LimitKind::rebuild;
    uint64_t work_area_bytes = 0;  // read: for a rebuild from the first sample, in place from start
    uint64_t buffer_bytes = 0;     // read from the buffer's start
    uint64_t written_bytes = 0;    // a rebuild's fresh file
    uint64_t start = 0;            // in place: the range's first sample
};

// Seconds the limit takes; every file is as it was afterwards.
inline double io_limit_seconds(const IoLimit& limit) {
    std::vector<uint8_t> block(reference_block);
    const int work = open(work_area_file, O_RDWR | O_CLOEXEC);
    const int buffer = limit.buffer_bytes > 0 ? open(buffer_file_name(bench_buffer).c_str(), O_RDONLY | O_CLOEXEC) : -1;
    const off_t work_size = lseek(work, 0, SEEK_END);
    unlink(limit_file);
    // One block of what is left to read, from the work area first.
    uint64_t work_read = 0;
    uint64_t buffer_read = 0;
    const auto read_next = [&] {
        if (work_read < limit.work_area_bytes) {
            const uint64_t n = std::min<uint64_t>(reference_block, limit.work_area_bytes - work_read);
            const uint64_t at = work_area_data_offset + limit.start + work_read;
            if (pread(work, block.data(), n, static_cast<off_t>(at)) != static_cast<ssize_t>(n)) std::abort();
            work_read += n;
            return n;
        }
        const uint64_t n = std::min<uint64_t>(reference_block, limit.buffer_bytes - buffer_read);
        if (n > 0 && pread(buffer, block.data(), n, static_cast<off_t>(buffer_read)) != static_cast<ssize_t>(n)) {
            std::abort();
        }
        buffer_read += n;
        return n;
    };
    const auto start = std::chrono::steady_clock::now();
    if (limit.kind == LimitKind::rebuild) {
        const int fresh = open(limit_file, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        uint64_t written = 0;
        for (;;) {
            const uint64_t got = read_next();
            const uint64_t n = std::min<uint64_t>(reference_block, limit.written_bytes - written);
            if (got == 0 && n == 0) break;
            if (n > 0 && pwrite(fresh, block.data(), n, static_cast<off_t>(written)) != static_cast<ssize_t>(n)) {
                std::abort();
            }
            written += n;
        }
        close(fresh);
    } else {
        uint64_t at = limit.kind == LimitKind::in_place ? work_area_data_offset + limit.start
                                                        : work_area_data_offset + uint64_t{editor.sample_count};
        for (uint64_t n = read_next(); n > 0; n = read_next()) {
            if (pwrite(work, block.data(), n, static_cast<off_t>(at)) != static_cast<ssize_t>(n)) std::abort();
            at += n;
        }
    }
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    if (limit.kind == LimitKind::append && ftruncate(work, work_size) != 0) std::abort();
    unlink(limit_file);
    if (buffer >= 0) close(buffer);
    close(work);
    return taken.count();
}

// A rebuild of the whole work area: all of it read, a new one of this many
// samples written.
inline IoLimit rebuilt_as(uint64_t new_samples) {
    return {LimitKind::rebuild, editor.sample_count, 0, new_samples + work_area_overhead, 0};
}

// How a benchmark's work area and buffer relate to the largest work area,
// what it sets in the editor before the timed run, and what its edit must
// move, which that state decides.
struct Case {
    double work_share = 1.0;    // of the largest length
    double buffer_share = 0.0;  // of the largest length; 0 means no buffer
    std::function<void()> prepare = [] {};
    std::function<void()> operation = [] {};
    std::function<IoLimit()> limit = [] { return rebuilt_as(editor.sample_count); };
};

inline uint32_t share_of(double share, uint32_t largest) { return static_cast<uint32_t>(share * largest); }

inline void prepare_run(const Case& c) {
    restore_work_area();
    editor.read_buffer = bench_buffer;
    editor.overwrite_buffer = bench_buffer;
    editor.append_buffer = bench_buffer;
    editor.mix_buffer = bench_buffer;
    c.prepare();
}

// Peak resident memory in KiB of a child that makes a work area (and a
// buffer) of this length and runs the operation on it once.
inline long peak_rss_kib(const Case& c, uint32_t largest) {
    const pid_t child = fork();
    if (child == 0) {
        enter_scratch_dir();
        write_master(share_of(c.work_share, largest));
        if (c.buffer_share > 0.0) write_buffer(share_of(c.buffer_share, largest));
        prepare_run(c);
        c.operation();
        leave_scratch_dir();
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

// Registers an edit benchmark twice: "history:0" without the undo history,
// "history:1" keeping it.
inline void both_ways(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("history")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}

// The timed loop: one run of the operation per iteration on a freshly
// restored work area of the given length (largest by default), and its I/O
// limit and the reference copy in the same iteration. With the history kept,
// each iteration starts from an empty one, so that step files do not pile up
// and the free space stays the same.
inline void run_case(benchmark::State& state, const Case& c, uint32_t largest = max_work_area_samples) {
    keep_history(state.range(0) != 0 ? write_session_record : nullptr);
    const long small_peak = peak_rss_kib(c, small_samples);
    const long large_peak = peak_rss_kib(c, largest);
    enter_scratch_dir();
    write_master(share_of(c.work_share, largest));
    if (c.buffer_share > 0.0) write_buffer(share_of(c.buffer_share, largest));
    double operation_seconds = 0.0;
    double limit_seconds = 0.0;
    double reference_seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        clear_history();
        prepare_run(c);
        limit_seconds += io_limit_seconds(c.limit());
        reference_seconds += reference_copy_seconds();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        c.operation();
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
        operation_seconds += taken.count();
    }
    clear_history();
    prepare_run(c);
    const IoLimit limit = c.limit();
    keep_history(nullptr);
    leave_scratch_dir();
    state.counters["vs_io"] = limit_seconds > 0.0 ? operation_seconds / limit_seconds : 0.0;
    state.counters["vs_dd"] = reference_seconds > 0.0 ? operation_seconds / reference_seconds : 0.0;
    // What the limit moves: its kind (0 rebuild, 1 in place, 2 append) and
    // the MiB it reads and writes.
    const uint64_t written = limit.kind == LimitKind::rebuild ? limit.written_bytes
                                                              : limit.work_area_bytes + limit.buffer_bytes;
    state.counters["io_kind"] = static_cast<double>(limit.kind);
    state.counters["io_read_mib"] = static_cast<double>(limit.work_area_bytes + limit.buffer_bytes) / (1 << 20);
    state.counters["io_written_mib"] = static_cast<double>(written) / (1 << 20);
    state.counters["io_limit_ms"] = 1000.0 * limit_seconds / static_cast<double>(state.iterations());
    state.counters["dd_copy_ms"] = 1000.0 * reference_seconds / static_cast<double>(state.iterations());
    state.counters["peak_rss_small_kib"] = static_cast<double>(small_peak);
    state.counters["peak_rss_large_kib"] = static_cast<double>(large_peak);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * share_of(c.work_share, largest));
}

}  // namespace bench_work_area
