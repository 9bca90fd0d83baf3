// The log line reader against the plain job it does: the reader over a warm
// generated log at several chunk sizes, and a bare read-and-memchr loop (what
// `wc -l` does) over the same file as the floor.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "common/line_reader.h"

namespace tlvx::bench {
namespace {

constexpr int64_t kSampleBytes = 64 << 20;

void BM_ReadLogLine(benchmark::State& state) {
  FreshRun();
  const std::string path = GeneratedLog(kSampleBytes);
  const size_t chunk = static_cast<size_t>(state.range(0));
  int64_t lines = 0;
  for (auto _ : state) {
    LogReader reader;
    OpenLogReader(reader, path, chunk);
    std::string_view line;
    int status;
    size_t bytes = 0;
    do {
      status = ReadLogLine(reader, line);
      bytes += line.size();
      ++lines;
    } while (status != -1);
    CloseLogReader(reader);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * FileBytes(path));
  state.counters["lines"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadLogLine)
    ->Arg(4096)
    ->Arg(64 << 10)
    ->Arg(static_cast<int64_t>(kLogChunkSize))
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);

// The floor: read in large blocks and count LF with memchr, as wc -l does.
void BM_MemchrFloor(benchmark::State& state) {
  FreshRun();
  const std::string path = GeneratedLog(kSampleBytes);
  std::vector<char> block(kLogChunkSize);
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY);
    int64_t count = 0;
    for (ssize_t n; (n = read(fd, block.data(), block.size())) > 0;) {
      const char* p = block.data();
      const char* end = p + n;
      while ((p = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)))) !=
             nullptr) {
        ++count;
        ++p;
      }
    }
    close(fd);
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(state.iterations() * FileBytes(path));
}
BENCHMARK(BM_MemchrFloor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tlvx::bench
