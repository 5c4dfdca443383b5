// The block walk of a voice file made of 2,000,000 tiny blocks (12 MB): the
// check's walk alone, and the whole loading flow (check, growth limit, the
// copy into the work area). Each tiny block is a continuation block of two
// samples, so the walk's cost per block, not the bytes, is what is measured.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/editor_state.h"
#include "sound/loading.h"
#include "sound/voice_format.h"

namespace fs = std::filesystem;

namespace {

constexpr int tiny_blocks = 2000000;
constexpr uint32_t tiny_block_samples = 2;

struct TinyBlocksFile {
    std::string dir;
    std::string path = "tiny_blocks.voc";

    TinyBlocksFile() {
        std::string pattern = (fs::temp_directory_path() / "tonspindel-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        dir = pattern;
        fs::current_path(dir);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        write_voice_header(file, standard_voice_header());
        write_sound_block_header(file, tiny_block_samples, 166);
        std::fputc(127, file);
        std::fputc(127, file);
        const uint8_t block[] = {2, tiny_block_samples, 0, 0, 100, 150};
        for (int i = 0; i < tiny_blocks; ++i) std::fwrite(block, 1, sizeof block, file);
        std::fputc(0, file);
        std::fclose(file);
    }
    ~TinyBlocksFile() {
        if (dir.empty()) return;
        std::error_code ignored;
        fs::current_path(fs::temp_directory_path(), ignored);
        fs::remove_all(dir, ignored);
    }
};

TinyBlocksFile& tiny_blocks_file() {
    static TinyBlocksFile file;
    return file;
}

void BM_CheckWalkOfTinyBlocks(benchmark::State& state) {
    const std::string& path = tiny_blocks_file().path;
    for (auto _ : state) benchmark::DoNotOptimize(survey_voice_file(path).samples);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * tiny_blocks);
}

void BM_LoadingFlowOfTinyBlocks(benchmark::State& state) {
    editor.file_path = tiny_blocks_file().path;
    editor.load_format = 0;
    for (auto _ : state) {
        if (!run_loading_flow()) state.SkipWithError("the file did not load");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * tiny_blocks);
}

}  // namespace

BENCHMARK(BM_CheckWalkOfTinyBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadingFlowOfTinyBlocks)->Unit(benchmark::kMillisecond);
