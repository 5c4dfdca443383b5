// The level kernels and the pair mix of sample_rules on 16 MiB of samples in
// memory, against the table look-up a pass makes otherwise: a 256-byte table
// of the rule, one look-up a sample (a 64 KiB one of the pair rule, one a
// pair). Both run on the same bytes in the same iteration;
// vs_table is the kernel's time over the look-up's.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "edit/sample_rules.h"

namespace {

constexpr uint32_t sample_count = 16u * 1024 * 1024;

std::vector<uint8_t> noise() {
    std::vector<uint8_t> samples(sample_count);
    uint32_t state = 12345;
    for (uint8_t& sample : samples) {
        state = state * 1664525u + 1013904223u;
        sample = static_cast<uint8_t>(state >> 24);
    }
    return samples;
}

template <typename Rule>
std::array<uint8_t, 256> table_of(Rule rule) {
    std::array<uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) table[static_cast<std::size_t>(v)] = rule(static_cast<uint8_t>(v));
    return table;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <typename Kernel, typename Rule>
void kernel_against_table(benchmark::State& state, Kernel kernel, Rule rule) {
    const std::vector<uint8_t> source = noise();
    std::vector<uint8_t> samples = source;
    const std::array<uint8_t, 256> table = table_of(rule);
    double kernel_seconds = 0.0;
    double table_seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        samples = source;
        auto start = std::chrono::steady_clock::now();
        for (uint8_t& sample : samples) sample = table[sample];
        benchmark::DoNotOptimize(samples.data());
        table_seconds += seconds_since(start);
        samples = source;
        state.ResumeTiming();
        start = std::chrono::steady_clock::now();
        kernel(samples.data(), sample_count);
        benchmark::DoNotOptimize(samples.data());
        kernel_seconds += seconds_since(start);
    }
    state.counters["vs_table"] = table_seconds > 0.0 ? kernel_seconds / table_seconds : 0.0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * sample_count);
}

// At the strengths the editor starts with: Volume Up 4 quarters, Volume
// Down 1, the filter's width 4.
void BM_louden_block(benchmark::State& state) {
    kernel_against_table(state, [](uint8_t* s, uint32_t n) { louden_block(s, n, 4); },
                         [](uint8_t v) { return louden(v, 4); });
}
void BM_soften_block(benchmark::State& state) {
    kernel_against_table(state, [](uint8_t* s, uint32_t n) { soften_block(s, n, 1); },
                         [](uint8_t v) { return soften(v, 1); });
}
void BM_filter_block(benchmark::State& state) {
    kernel_against_table(state, [](uint8_t* s, uint32_t n) { filter_block(s, n, 4); },
                         [](uint8_t v) { return v >= 122 && v <= 132 ? silence_value : v; });
}
void BM_silence_block(benchmark::State& state) {
    kernel_against_table(state, silence_block, [](uint8_t) { return silence_value; });
}

// The pair mix of the delay effects at the middle level, against a look-up
// in a 64 KiB table of the pair rule.
void BM_mix_pairs(benchmark::State& state) {
    constexpr int k = 2;
    const std::vector<uint8_t> source = noise();
    std::vector<uint8_t> table(256 * 256);
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            table[static_cast<std::size_t>(a * 256 + b)] =
                combine(halve(static_cast<uint8_t>(a)), soften(static_cast<uint8_t>(b), 4 - k));
        }
    }
    // Each sample mixed with the one 3200 before it, as the Echo pairs them.
    constexpr uint32_t delay = 3200;
    const uint32_t pairs = sample_count - delay;
    std::vector<uint8_t> out(pairs);
    double kernel_seconds = 0.0;
    double table_seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto start = std::chrono::steady_clock::now();
        for (uint32_t j = 0; j < pairs; ++j) out[j] = table[source[j + delay] * 256u + source[j]];
        benchmark::DoNotOptimize(out.data());
        table_seconds += seconds_since(start);
        state.ResumeTiming();
        start = std::chrono::steady_clock::now();
        mix_pairs(out.data(), source.data() + delay, source.data(), pairs, k);
        benchmark::DoNotOptimize(out.data());
        kernel_seconds += seconds_since(start);
    }
    state.counters["vs_table"] = table_seconds > 0.0 ? kernel_seconds / table_seconds : 0.0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * pairs);
}

}  // namespace

BENCHMARK(BM_louden_block)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_soften_block)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_filter_block)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_silence_block)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mix_pairs)->Unit(benchmark::kMillisecond);
