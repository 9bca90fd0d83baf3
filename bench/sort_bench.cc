// The two sorts: the address key, the halving-gap key sort and the text sort
// on records as the log pass writes them for a generated log, at growing
// counts; and both sort phases end to end on the record files of a warm
// 64 MiB log.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "analyser/logpass/log_pass.h"
#include "analyser/run/run_records.h"
#include "analyser/sort/crc16.h"
#include "analyser/sort/file_sort.h"
#include "analyser/sort/message_sort.h"
#include "analyser/sort/text_sort.h"
#include "bench/bench_support.h"

namespace tlvx::bench {
namespace {

constexpr int64_t kLogBytes = 64 << 20;

// The record files of one pass over the sample log, kept for the process.
struct PassFiles {
  std::string messages;  // TLVXMTmp.$$$ as written
  std::string files;     // TLVXFTmp.$$$ as written
  int64_t messageRecords = 0;
};

const PassFiles& Pass() {
  static const PassFiles files = [] {
    FreshRun();
    GeneratedLog(kLogBytes, "Binkley.Log");
    RunLogPass();
    PassFiles f;
    f.messages = ReadWholeFile(kMessageTemp);
    f.files = ReadWholeFile(kFileTemp);
    f.messageRecords = run.passTotals.messageRecordCount;
    return f;
  }();
  return files;
}

// Puts the pass's record files back, as the sorts expect to find them.
void RestorePassFiles() {
  const PassFiles& f = Pass();
  FreshRun();
  FILE* m = fopen(kMessageTemp, "wb");
  fwrite(f.messages.data(), 1, f.messages.size(), m);
  fclose(m);
  FILE* t = fopen(kFileTemp, "wb");
  fwrite(f.files.data(), 1, f.files.size(), t);
  fclose(t);
  run.passTotals.messageRecordCount = f.messageRecords;
  run.state.messageRecordsWritten = f.messageRecords > 0;
  run.state.fileRecordsWritten = !f.files.empty();
}

// `count` keyed lines taken from the message records in file order, the
// records repeated when more are asked for than the pass wrote.
std::vector<KeyedLine> KeyedRecords(int64_t count) {
  const std::vector<std::string_view> lines = CrLfLines(Pass().messages);
  const size_t records = static_cast<size_t>(Pass().messageRecords);
  std::vector<KeyedLine> keyed;
  keyed.reserve(static_cast<size_t>(count));
  int64_t offset = 0;
  for (int64_t i = 0; i < count; ++i) {
    const std::string_view line = lines[static_cast<size_t>(i) % records];
    keyed.push_back({offset, static_cast<uint32_t>(line.size()), AddressKey(line)});
    offset += static_cast<int64_t>(line.size()) + 2;
  }
  return keyed;
}

void BM_AddressKey(benchmark::State& state) {
  const std::vector<std::string_view> lines = CrLfLines(Pass().messages);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(AddressKey(lines[i]));
    if (++i == lines.size() - 1) i = 0;  // the last line is the end marker
  }
}
BENCHMARK(BM_AddressKey);

void BM_SortByKey(benchmark::State& state) {
  const std::vector<KeyedLine> unsorted = KeyedRecords(state.range(0));
  std::vector<KeyedLine> work;
  for (auto _ : state) {
    state.PauseTiming();
    work = unsorted;
    state.ResumeTiming();
    SortByKey(std::span<KeyedLine>(work));
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortByKey)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_SortTexts(benchmark::State& state) {
  const std::vector<std::string_view> records = CrLfLines(Pass().files);
  std::vector<std::string_view> unsorted;
  for (int64_t i = 0; i < state.range(0); ++i)
    unsorted.push_back(records[static_cast<size_t>(i) % records.size()]);
  std::vector<std::string_view> work;
  for (auto _ : state) {
    state.PauseTiming();
    work = unsorted;
    state.ResumeTiming();
    SortTexts(work, static_cast<int64_t>(work.size()));
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortTexts)->Arg(10000)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond);

// The message-record phase as the run does it: keying pass, key sort,
// lines copied by offset into TLVXMTmp.$$S.
void BM_SortMessageRecordsPhase(benchmark::State& state) {
  RestorePassFiles();
  for (auto _ : state) SortMessageRecords();
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Pass().messages.size()));
  state.counters["records"] = static_cast<double>(Pass().messageRecords);
}
BENCHMARK(BM_SortMessageRecordsPhase)->Unit(benchmark::kMillisecond);

void BM_SortFileRecordsPhase(benchmark::State& state) {
  RestorePassFiles();
  for (auto _ : state) SortFileRecords();
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Pass().files.size()));
}
BENCHMARK(BM_SortFileRecordsPhase)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tlvx::bench
