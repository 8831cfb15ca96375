/*
 * Times std::sort with natCaseCompare as its ordering on a generated list of file names. The list
 * is built once per benchmark call, and each iteration sorts a fresh copy of it.
 */
#include "base/NaturalCompare.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace NaturalSortBenchCases {

namespace {

// Camera-style clip names: reel, clip and date numbers, a few naming schemes.
std::vector<std::string> clipNames(size_t count) {
  // A fixed seed keeps the list the same from run to run, so timings can be compared.
  std::mt19937 random(12345);
  std::vector<std::string> names;
  names.reserve(count);
  char buffer[96];
  for (size_t i = 0; i < count; ++i) {
    // Each name draws one of four schemes, which mixes names that differ in their first letters
    // with names that differ only in a number.
    switch (random() % 4) {
      case 0:
        std::snprintf(buffer, sizeof buffer, "A%03uC%03u_%06u_R%u.mov", unsigned(random() % 200),
                      unsigned(random() % 1000), unsigned(190000 + random() % 9999), unsigned(random() % 30));
        break;
      case 1:
        std::snprintf(buffer, sizeof buffer, "Scene %u Take %u.mxf", unsigned(random() % 120), unsigned(random() % 40));
        break;
      case 2:
        std::snprintf(buffer, sizeof buffer, "frame_%u.dpx", unsigned(random() % 100000));
        break;
      default:
        std::snprintf(buffer, sizeof buffer, "Look v%u.%u final.kvl", unsigned(random() % 10), unsigned(random() % 100));
        break;
    }
    names.emplace_back(buffer);
  }
  return names;
}

void BM_NaturalSortClipNames(benchmark::State& state) {
  const std::vector<std::string> names = clipNames(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    // Copied with the clock stopped; sorting the same vector again would time already sorted
    // input.
    std::vector<std::string> sorted = names;
    state.ResumeTiming();
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
      // The strict less-than matters: std::sort needs equal names to compare false both ways.
      return natCaseCompare(a.c_str(), b.c_str()) < 0;
    });
    benchmark::DoNotOptimize(sorted.data());
  }
}

BENCHMARK(BM_NaturalSortClipNames)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace NaturalSortBenchCases
