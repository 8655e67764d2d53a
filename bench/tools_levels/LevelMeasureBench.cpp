// The bot measuring shipped levels as the level test does: a block of ten levels, 20 seeds each,
// over two worker processes. Ten blocks make the whole check.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LevelMeasure.h"

using namespace Quillmoor::LevelTool;

namespace {

void BM_MeasureBlockOfTen(benchmark::State& state) {
    const int first = static_cast<int>(state.range(0));
    std::vector<std::filesystem::path> files;
    for (int n = first; n < first + 10; ++n)
        files.push_back(QUILLMOOR_SOURCE_DIR "/assets/levels/Level_" + std::to_string(n) + ".json");
    LevelMeasure::Options options;
    options.jobs = 2;
    int plays = 0;
    for (auto _ : state) {
        for (const LevelSummary& s : LevelMeasure::Measure(files, options)) {
            if (!s.error.empty()) state.SkipWithError(s.error.c_str());
            plays += s.plays;
        }
    }
    state.counters["plays/s"] = benchmark::Counter(plays, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MeasureBlockOfTen)->Arg(1)->Arg(51)->Arg(91)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
