// The benchmarks' own main: Google Benchmark's flags, and --scratch-dir=DIR
// for the directory the work areas are written in.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/startup.h"
#include "bench_work_area.h"

int main(int argc, char** argv) {
    // The operations show their progress and redraw as in a real run, so the
    // figures hold all an edit costs.
    install_hooks();
    constexpr const char* scratch_flag = "--scratch-dir=";
    std::vector<char*> passed;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strncmp(argv[i], scratch_flag, std::strlen(scratch_flag)) == 0) {
            bench_work_area::scratch_parent = std::filesystem::absolute(argv[i] + std::strlen(scratch_flag));
        } else {
            passed.push_back(argv[i]);
        }
    }
    int passed_count = static_cast<int>(passed.size());
    benchmark::Initialize(&passed_count, passed.data());
    if (benchmark::ReportUnrecognizedArguments(passed_count, passed.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
