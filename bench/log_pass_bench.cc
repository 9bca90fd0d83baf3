// The per-line work of the log pass: the tag search and pattern tests on the
// kinds of line a log is made of, the whole event handling over a realistic
// line mix held in memory, and the complete pass over a warm log file.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "analyser/logpass/binkd_events.h"
#include "analyser/logpass/log_chunks.h"
#include "analyser/logpass/log_pass.h"
#include "analyser/logpass/mailer_parse.h"
#include "analyser/logpass/mailer_tables.h"
#include "analyser/logpass/numeric_value.h"
#include "analyser/logpass/pass_chunks.h"
#include "analyser/logpass/pass_events.h"
#include "analyser/logpass/pattern_search.h"
#include "analyser/logpass/record_files.h"
#include "analyser/logpass/session_state.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "bench/bench_support.h"

namespace tlvx::bench {
namespace {

struct LineKind {
  const char* name;
  const char* line;
};

// The common kinds of line, most frequent first in a real log.
const LineKind kKinds[] = {
    {"cps", "+ 14 Mar 18:47:10 BINK CPS: 1234 (56789 bytes)  Efficiency: 85%"},
    {"sent", "+ 14 Mar 18:47:11 BINK Sent-Z C:\\BINK\\OUTBOUND\\00EA0005.OUT"},
    {"received", "+ 14 Mar 18:47:12 BINK Received-Z C:\\BINK\\INBOUND\\5F3A21C4.PKT"},
    {"processing", "* 14 Mar 18:46:59 BINK Processing node 1:234/5 -- Silver Harbor BBS"},
    {"connect", "# 14 Mar 18:47:01 BINK Connect 14400/ARQ/V42bis"},
    {"introduce", "* 14 Mar 18:47:02 BINK Silver Harbor BBS (1:234/5)"},
    {"session_with", "* 14 Mar 18:49:00 BINK Session with 1:234/5 Time: 00:01:23 Cost: $0.12"},
    {"end_of_emsi", "* 14 Mar 18:48:59 BINK End of EMSI Session"},
    {"noise", ": 14 Mar 18:47:02 BINK Sysop : John Smith"},
    {"term_mode", "  14 Mar 18:47:02 TERM Uploading C:\\BINK\\UPLOAD\\FILES.ZIP"},
    {"empty", ""},
};

// Every pattern in the order the line tests ask about them, so a line that
// matches none pays what the pass pays for it at most.
const Pattern kTestOrder[] = {kEnd,
                              kExitingToBbs,
                              kSpawningBbs,
                              kSessionWith,
                              kNuisanceCaller,
                              kProcessingNode,
                              kOtherNodeSending,
                              kTooManyErrors,
                              kIncomingCall,
                              kNoDialTone,
                              kNoCarrier,
                              kNoYoohoo,
                              kEndOfConnectionAttempt,
                              kPasswordError,
                              kConnect,
                              kSynchronizing,
                              kCps,
                              kSent,
                              kReceived,
                              kLostCarrier,
                              kTimeout,
                              kNoSend};

void BM_ScanLineAllTests(benchmark::State& state) {
  FreshRun();
  MailerTables tables;
  BuildMailerTables(tables, run.options.mailerTag);
  const std::string line = kKinds[state.range(0)].line;
  state.SetLabel(kKinds[state.range(0)].name);
  for (auto _ : state) {
    int count = 0;
    uint32_t found = 0;
    if (ScanLine(tables.patterns, line, found)) {
      for (Pattern p : kTestOrder) count += Has(found, p);
      const uint32_t anywhere = FoundAnywhere(tables.patterns, line, found);
      count +=
          Has(anywhere, kEndOfWazoo) + Has(anywhere, kEndOfEmsi) + Has(anywhere, kEndOfFts0001);
    }
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_ScanLineAllTests)->DenseRange(0, static_cast<int>(std::size(kKinds)) - 1);

void BM_ScanLineOnly(benchmark::State& state) {
  FreshRun();
  MailerTables tables;
  BuildMailerTables(tables, run.options.mailerTag);
  const std::string line = kKinds[state.range(0)].line;
  state.SetLabel(kKinds[state.range(0)].name);
  uint32_t found = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ScanLine(tables.patterns, line, found));
}
BENCHMARK(BM_ScanLineOnly)->Arg(0)->Arg(9)->Arg(10);

void BM_IsMailFile(benchmark::State& state) {
  const std::string line = kKinds[state.range(0)].line;
  state.SetLabel(kKinds[state.range(0)].name);
  for (auto _ : state) benchmark::DoNotOptimize(IsMailFile(line));
}
BENCHMARK(BM_IsMailFile)->Arg(1)->Arg(2);

void BM_NumericValue(benchmark::State& state) {
  const std::string_view texts[] = {"56789", " 1234", "0.12", "16384", "x"};
  for (auto _ : state) {
    double sum = 0;
    for (std::string_view t : texts) sum += NumericValue(t);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(texts)));
}
BENCHMARK(BM_NumericValue);

// Parsing and applying the lines of an 8 MiB generated log held in memory:
// the line work, the event tests and the record writing, without the reading.  The record
// files are emptied between iterations, outside the timing.
void BM_HandleLogLineMix(benchmark::State& state) {
  FreshRun();
  const std::string bytes = ReadWholeFile(GeneratedLog(8 << 20));
  const std::vector<std::string_view> lines = CrLfLines(bytes);
  ResetPassState();
  PassTables tables;
  BuildPassTables(tables);
  LineEvent event;
  CreateRecordFiles();
  for (auto _ : state) {
    for (std::string_view line : lines) {
      ParseLine(tables, LogFormat::kBinkley, line, event);
      ApplyEvent(tables, event);
    }
    state.PauseTiming();
    CloseRecordFiles();
    CreateRecordFiles();
    state.ResumeTiming();
  }
  CloseRecordFiles();
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
  state.counters["lines"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(lines.size()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HandleLogLineMix)->Unit(benchmark::kMillisecond);

// The same over an 8 MiB generated binkd log held in memory.
void BM_HandleBinkdLineMix(benchmark::State& state) {
  FreshRun();
  const std::string bytes = ReadWholeFile(GeneratedLog(8 << 20, "", "binkd"));
  const std::vector<std::string_view> lines = LfLines(bytes);
  ResetBinkdPass();
  PassTables tables;
  BuildPassTables(tables);
  LineEvent event;
  CreateRecordFiles();
  for (auto _ : state) {
    for (std::string_view line : lines) {
      ParseLine(tables, LogFormat::kBinkd, line, event);
      ApplyEvent(tables, event);
    }
    state.PauseTiming();
    CloseRecordFiles();
    CreateRecordFiles();
    state.ResumeTiming();
  }
  CloseRecordFiles();
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
  state.counters["lines"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(lines.size()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HandleBinkdLineMix)->Unit(benchmark::kMillisecond);

// The line work alone, as the workers do it: a warm 64 MiB log (Binkley, or
// binkd with an argument of 1) cut into chunks held in memory, each chunk's
// lines parsed into events (ParseChunk), nothing applied.
void BM_ParseChunks(benchmark::State& state) {
  FreshRun();
  const bool binkd = state.range(0) == 1;
  state.SetLabel(binkd ? "binkd" : "binkley");
  const std::string log = GeneratedLog(64 << 20, "", binkd ? "binkd" : "binkley");
  ChunkReader reader;
  OpenChunkReader(reader, log);
  std::vector<std::unique_ptr<ParsedChunk>> chunks;
  for (;;) {
    auto parsed = std::make_unique<ParsedChunk>();
    if (!ReadChunk(reader, parsed->chunk)) break;
    chunks.push_back(std::move(parsed));
  }
  PassTables tables;
  BuildPassTables(tables);
  int64_t lines = 0;
  for (auto _ : state) {
    for (auto& parsed : chunks) {
      ParseChunk(tables, *parsed, false, false);
      lines += parsed->lines;
    }
  }
  state.SetBytesProcessed(state.iterations() * FileBytes(log));
  state.counters["lines"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseChunks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole pass over a warm 64 MiB log (Binkley, or binkd with a first
// argument of 1): reading, format detection, tests and record files; with a
// second argument of 1 also the activity tables that --json and --html ask
// for, which must cost nothing measurable.
void BM_RunLogPass(benchmark::State& state) {
  FreshRun();
  const bool binkd = state.range(0) == 1;
  const bool activity = state.range(1) == 1;
  state.SetLabel(std::string(binkd ? "binkd" : "binkley") + (activity ? " activity" : ""));
  const std::string name = binkd ? "binkd.log" : "Binkley.Log";
  const std::string log = GeneratedLog(64 << 20, name, binkd ? "binkd" : "binkley");
  for (auto _ : state) {
    state.PauseTiming();
    ResetRunRecords();
    run.options.logNames[0] = name;
    run.activity.counting = activity;
    state.ResumeTiming();
    RunLogPass();
  }
  state.SetBytesProcessed(state.iterations() * FileBytes(log));
}
BENCHMARK(BM_RunLogPass)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tlvx::bench
