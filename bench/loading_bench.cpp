// Loading a large voice file and building a play file from the whole work
// area, each against a plain copy of the same bytes in 40000-byte blocks made
// in the same run, so that the figures read as a ratio to the disk's own speed.
// And the block walk of a file of 2,000,000 tiny blocks (12 MB): the check's
// walk alone, the load's walk and copy alone (vs_check_walk: its time over
// the check walk's in the same run), and the whole loading flow, where the
// cost per block, not the bytes, is what is measured.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_work_area.h"
#include "core/editor_state.h"
#include "platform/heap.h"
#include "sound/loading.h"
#include "sound/scratch_store.h"
#include "sound/voice_format.h"

namespace fs = std::filesystem;

namespace {

// One byte a sample, so 8 MiB. It must stay a multiple of continuation_samples, since the
// constructor writes whole blocks, and below 2^24, since a block length has three bytes.
constexpr uint32_t large_sample_count = 8 * 1024 * 1024;
constexpr uint32_t continuation_samples = 1024;  // the block size ffmpeg writes
// Counts the continuation blocks alone; the sound block that opens the file comes on top, so the
// file holds 2,000,001 blocks with samples.
constexpr int tiny_blocks = 2000000;
constexpr uint32_t tiny_block_samples = 2;

// The length goes out low byte first in three bytes: 1024 is written as 00 04 00. Bits above the
// 24th would be dropped silently.
void put_block_prefix(std::FILE* file, uint8_t type, uint32_t length) {
    std::fputc(type, file);
    std::fputc(static_cast<int>(length & 0xFF), file);
    std::fputc(static_cast<int>((length >> 8) & 0xFF), file);
    std::fputc(static_cast<int>((length >> 16) & 0xFF), file);
}

// Writes a rising ramp that wraps from 255 to 0. next is the caller's, so the ramp runs on across
// block borders instead of starting again in each block.
void put_samples(std::FILE* file, uint32_t count, uint32_t& next) {
    for (uint32_t i = 0; i < count; ++i) std::fputc(static_cast<int>(next++ & 0xFF), file);
}

// A directory of its own holding the two large files, removed at the end.
struct BenchFiles {
    std::string dir;
    // The file names are relative and resolve only while dir is the current directory, which the
    // constructor sees to.
    std::string one_block = "one_block.voc";
    std::string many_blocks = "many_blocks.voc";
    std::string tiny_blocks_file = "tiny_blocks.voc";

    BenchFiles() {
        dir = bench_work_area::make_scratch_dir();
        fs::current_path(dir);
        const VoiceHeader header = standard_voice_header();
        uint32_t next = 0;

        std::FILE* file = std::fopen(one_block.c_str(), "wb");
        write_voice_header(file, header);
        write_sound_block_header(file, large_sample_count, 166);
        put_samples(file, large_sample_count, next);
        // A block of type 0 ends a voice file; it is this one byte, with no length after it.
        std::fputc(0, file);
        std::fclose(file);

        file = std::fopen(many_blocks.c_str(), "wb");
        write_voice_header(file, header);
        write_sound_block_header(file, continuation_samples, 166);
        put_samples(file, continuation_samples, next);
        // Starts at continuation_samples because the sound block already holds the first 1024.
        // 8191 more blocks bring the total to 8,388,608, the same as in the one-block file, so the
        // two loads differ in block count and not in samples.
        for (uint32_t done = continuation_samples; done < large_sample_count; done += continuation_samples) {
            put_block_prefix(file, 2, continuation_samples);
            put_samples(file, continuation_samples, next);
        }
        std::fputc(0, file);
        std::fclose(file);

        file = std::fopen(tiny_blocks_file.c_str(), "wb");
        write_voice_header(file, header);
        write_sound_block_header(file, tiny_block_samples, 166);
        put_samples(file, tiny_block_samples, next);
        for (int i = 0; i < tiny_blocks; ++i) {
            put_block_prefix(file, 2, tiny_block_samples);
            put_samples(file, tiny_block_samples, next);
        }
        std::fputc(0, file);
        std::fclose(file);
    }
    // Steps out of the directory before removing it. The error_code overloads report failures
    // without throwing, which a destructor must not do.
    ~BenchFiles() {
        std::error_code ignored;
        fs::current_path(fs::path(dir).parent_path(), ignored);
        fs::remove_all(dir, ignored);
    }
};

// The files are written at the first call, whichever benchmark makes it, and shared until the
// program ends. That call also changes the current directory, so each benchmark calls this before
// its timed loop.
BenchFiles& bench_files() {
    static BenchFiles files;
    return files;
}

void plain_copy(const std::string& source_name, const char* target_name) {
    HeapBlock block = take_block(stream_block + 10);
    std::FILE* source = std::fopen(source_name.c_str(), "rb");
    std::FILE* target = std::fopen(target_name, "wb");
    // A short last read writes only the bytes it got, and a read of 0 ends the loop. Opening,
    // closing and taking the block are part of the measured time.
    std::size_t got = 0;
    while ((got = std::fread(block.get(), 1, stream_block, source)) > 0) std::fwrite(block.get(), 1, got, target);
    std::fclose(source);
    std::fclose(target);
}

void BM_PlainBlockCopy(benchmark::State& state) {
    const std::string& path = bench_files().one_block;
    for (auto _ : state) plain_copy(path, "copy.tmp");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * large_sample_count);
}

void BM_LoadOneBlock(benchmark::State& state) {
    editor.file_path = bench_files().one_block;
    // Surveyed once, ahead of the loop, so that the time is the load's alone without the check's
    // walk.
    const VoiceSurvey survey = survey_voice_file(editor.file_path);
    for (auto _ : state) load_voice_file(survey);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * large_sample_count);
}

void BM_LoadContinuationBlocks(benchmark::State& state) {
    editor.file_path = bench_files().many_blocks;
    const VoiceSurvey survey = survey_voice_file(editor.file_path);
    for (auto _ : state) load_voice_file(survey);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * large_sample_count);
}

void BM_BuildPlayFileOfWholeWorkArea(benchmark::State& state) {
    editor.file_path = bench_files().one_block;
    // The load only fills the work area and is not timed. It has to come first, because the loop's
    // range ends at the sample_count it leaves in editor.
    load_voice_file(survey_voice_file(editor.file_path));
    for (auto _ : state) build_play_file(0, editor.sample_count, 0);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * editor.sample_count);
}

void BM_CheckWalkOfTinyBlocks(benchmark::State& state) {
    const std::string& path = bench_files().tiny_blocks_file;
    for (auto _ : state) benchmark::DoNotOptimize(survey_voice_file(path).samples);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * tiny_blocks);
}

void BM_LoadTinyBlocks(benchmark::State& state) {
    editor.file_path = bench_files().tiny_blocks_file;
    const VoiceSurvey survey = survey_voice_file(editor.file_path);
    double load_seconds = 0.0;
    double walk_seconds = 0.0;
    for (auto _ : state) {
        // The check's walk is kept out of the reported time but timed by its own clock, next to
        // the load in each iteration, so that both meet the same state of the machine.
        state.PauseTiming();
        const auto walk_start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(survey_voice_file(editor.file_path).samples);
        const auto load_start = std::chrono::steady_clock::now();
        state.ResumeTiming();
        if (!load_voice_file(survey)) state.SkipWithError("the file did not load");
        const auto load_end = std::chrono::steady_clock::now();
        walk_seconds += std::chrono::duration<double>(load_start - walk_start).count();
        load_seconds += std::chrono::duration<double>(load_end - load_start).count();
    }
    // A ratio of the sums over all iterations: loads of 0.6 s in total against walks of 0.4 s give
    // 1.5. The guard avoids dividing by zero when no walk time was gathered.
    state.counters["vs_check_walk"] = walk_seconds > 0.0 ? load_seconds / walk_seconds : 0.0;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * tiny_blocks);
}

void BM_LoadingFlowOfTinyBlocks(benchmark::State& state) {
    // run_loading_flow takes no arguments, so the file and the format are set in the shared editor
    // state beforehand.
    editor.file_path = bench_files().tiny_blocks_file;
    editor.load_format = 0;
    for (auto _ : state) {
        if (!run_loading_flow()) state.SkipWithError("the file did not load");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * tiny_blocks);
}

}  // namespace

// Registered first so that, in the default order, the baseline comes ahead of the figures to be
// read against it.
BENCHMARK(BM_PlainBlockCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOneBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadContinuationBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildPlayFileOfWholeWorkArea)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckWalkOfTinyBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTinyBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadingFlowOfTinyBlocks)->Unit(benchmark::kMillisecond);
