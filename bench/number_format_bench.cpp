// Number rendering against the C library's conversion of a long double to 16 digits.

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "console/numbers.h"

namespace yagi {

namespace {

// A fixed set of singles: half of them figures of the size an antenna has (1 mm to 100 km),
// half arbitrary finite bit patterns over the whole single range.
const std::vector<long double>& values() {
    static const std::vector<long double> set = [] {
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> decades(-3.0f, 5.0f);
        std::vector<long double> v;
        while (v.size() < 2048) v.push_back(std::pow(10.0f, decades(random)));
        while (v.size() < 4096) {
            const float f = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
            if (std::isfinite(f)) v.push_back(f);
        }
        return v;
    }();
    return set;
}

void formatNumberBench(benchmark::State& state) {
    const auto& v = values();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatNumber(v[i]));
        i = (i + 1) % v.size();
    }
}

void formatWithPatternBench(benchmark::State& state) {
    const auto& v = values();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatWithPattern("####.###", v[i]));
        i = (i + 1) % v.size();
    }
}

void snprintfBench(benchmark::State& state) {
    const auto& v = values();
    std::size_t i = 0;
    char buf[48];
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%.15Le", v[i]));
        benchmark::ClobberMemory();
        i = (i + 1) % v.size();
    }
}

}  // namespace

BENCHMARK(formatNumberBench);
BENCHMARK(formatWithPatternBench);
BENCHMARK(snprintfBench);

}  // namespace yagi

BENCHMARK_MAIN();
