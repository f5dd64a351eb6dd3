#include "strings/Strings.h"

#include <benchmark/benchmark.h>

// A kept entry is read on every repaint of many controls: it must cost no more
// than the check of its guard.
static void readKeptEntry(benchmark::State& state)
{
    benchmark::DoNotOptimize(&davu::Strings::commonCancel());
    for (auto _ : state)
        benchmark::DoNotOptimize(&davu::Strings::commonCancel());
}
BENCHMARK(readKeptEntry);

static void formatTwoPlaceholders(benchmark::State& state)
{
    const QString& text = davu::Strings::navSearchSummaryFormat();
    for (auto _ : state)
        benchmark::DoNotOptimize(davu::Strings::format(text, 42, 7));
}
BENCHMARK(formatTwoPlaceholders);

BENCHMARK_MAIN();
