// Number formatting as the record files and the report use it: the default
// form of integers and single reals, and the numeric masks of the report
// rows, each appended to a reused buffer.
#include <benchmark/benchmark.h>

#include <string>

#include "common/number_format.h"

namespace tlvx::bench {
namespace {

// Spans one digit to ten, with 2147483647 the largest 32-bit signed value and -32768 the lone
// negative.
constexpr int64_t kIntegers[] = {0, 1, 42, 1234, 56789, 1048576, 2147483647, -32768};
// 12345678 is below 2^24, so a float holds it exactly; 1/3 and 0.01 have no exact binary form and
// are stored rounded.
constexpr float kSingles[] = {0.0f, 12.5f, 1.0f / 3.0f, 1000000.0f, 12345678.0f, 0.01f};

void BM_AppendNumberInteger(benchmark::State& state) {
  std::string out;
  for (auto _ : state) {
    // Clearing drops the text but in practice keeps the capacity, so later iterations time
    // formatting rather than allocation.
    out.clear();
    for (int64_t v : kIntegers) AppendNumber(out, v);
    benchmark::DoNotOptimize(out.data());
  }
  // Makes the reported rate per number, not per pass: eight values each iteration.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kIntegers)));
}
BENCHMARK(BM_AppendNumberInteger);

void BM_AppendNumberSingle(benchmark::State& state) {
  std::string out;
  for (auto _ : state) {
    out.clear();
    for (float v : kSingles) AppendNumber(out, v);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kSingles)));
}
BENCHMARK(BM_AppendNumberSingle);

void BM_AppendMaskedInteger(benchmark::State& state) {
  const char* const masks[] = {"###", "######", "###,###,###", "#,###,###,###"};
  const char* mask = masks[state.range(0)];
  state.SetLabel(mask);
  std::string out;
  for (auto _ : state) {
    out.clear();
    // Some values have more digits than the mask has places, such as 56789 against "###".
    for (int64_t v : kIntegers) AppendMasked(out, mask, v);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kIntegers)));
}
// Both ends are inclusive and index masks directly, so the upper bound must stay at the array's
// last index.
BENCHMARK(BM_AppendMaskedInteger)->DenseRange(0, 3);

void BM_AppendMaskedReal(benchmark::State& state) {
  const char* const masks[] = {"$###.##", "####.#", "###.#"};
  const char* mask = masks[state.range(0)];
  state.SetLabel(mask);
  std::string out;
  for (auto _ : state) {
    out.clear();
    for (float v : kSingles) AppendMasked(out, mask, v);
    AppendMasked(out, mask, 0.12);
    benchmark::DoNotOptimize(out.data());
  }
  // The extra one counts the 0.12 appended after the loop: 6 + 1 = 7 items per iteration.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kSingles) + 1));
}
BENCHMARK(BM_AppendMaskedReal)->DenseRange(0, 2);

}  // namespace
}  // namespace tlvx::bench
