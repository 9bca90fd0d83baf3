// The held file records come out in exactly the byte order of the record
// lines the file would hold, whether they stay in memory or go through
// spilled runs, on one thread or several; the run file goes with the store.
#include "analyser/run/file_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "analyser/run/run_records.h"
#include "common/number_format.h"
#include "tests/support/test_support.h"

namespace tlvx {
namespace {

using testing::Exists;
using testing::TempDir;

struct Record {
  std::string node;
  std::string name;
  int64_t bytesOut = 0;
  int64_t bytesIn = 0;
  int64_t cps = 0;
};

std::string LineOf(std::string_view node, std::string_view name, int64_t out, int64_t in,
                   int64_t cps) {
  std::string line(node);
  line += ',';
  line += name;
  for (const int64_t v : {out, in, cps}) {
    line += ',';
    AppendNumber(line, v);
  }
  return line;
}

// Records that meet every way two lines can differ: nodes and names that
// are prefixes of each other or differ in a blank or a high byte, the same
// file sent twice, numbers whose texts order otherwise than their values,
// negative ones, values past the packed slots, names alike up to and past
// their sixteenth byte.
std::vector<Record> MixedRecords(size_t count, unsigned seed) {
  const std::vector<std::string> nodes = {"1:2/3          ",
                                          "1:2/30         ",
                                          "1:2/3",
                                          "1:2/3 ",
                                          "2:5020/1042    ",
                                          "Unknown        ",
                                          "\x80:1/1         ",
                                          "1:2/3.1        ",
                                          "2:5020/10421234567"};
  const std::vector<std::string> names = {
      "NODELIST.Z01", "NODELIST.Z0 ", "NODELIST", "A", "A B", "\xE4PFEL.TXT  ", "UNKNOWN     ",
      "X.PKT       ", "LONG-FILE-NAME-OF-A-WIDE-LAYOUT.TAR.GZ",
      // about sixteen bytes, alike in their first ones
      "NODELIST.Z01234", "NODELIST.Z012345", "NODELIST.Z0123456", "NODELIST.Z012346",
      "LONG-FILE-NAME-OF-A-WIDE-LAYOUT"};
  const std::vector<int64_t> numbers = {
      0, 1, 5, 12, 120000, 9999999, -1, -12, 4294967295, 4294967296, 65535, 65536, -5, 100000000,
      99,
      // the ends of the range and a prefix of one
      std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(), 922337203685477580,
      -922337203685477580,
      // about the bound of the numbers' own keys
      99999999999999999, 100000000000000000, 10000000000000000, 1000000000000000};
  std::mt19937 random(seed);
  const auto pick = [&random](const auto& list) { return list[random() % list.size()]; };
  std::vector<Record> records;
  for (size_t i = 0; i < count; ++i) {
    Record r{pick(nodes), pick(names), pick(numbers), pick(numbers), pick(numbers)};
    if (random() % 4 == 0) r.name = "F" + std::to_string(random() % 5000);
    records.push_back(r);
  }
  return records;
}

std::vector<std::string> StoreOrder(const std::vector<Record>& records, size_t budget,
                                    size_t& runs) {
  StartHoldingFiles();
  SetHeldFileBudget(budget);
  for (const Record& r : records) HoldFile(r.node, r.name, r.bytesOut, r.bytesIn, r.cps);
  runs = HeldFileRuns();
  SortHeldFiles();
  std::vector<std::string> lines;
  std::vector<HeldFileRow> rows;
  while (NextHeldFiles(rows, 777)) {
    for (const HeldFileRow& row : rows)
      lines.push_back(LineOf(row.node, row.fileName, row.bytesOut, row.bytesIn, row.cps));
  }
  ReleaseHeldFiles();
  SetHeldFileBudget(0);
  return lines;
}

TEST(FileStore, GivesTheTextOrderOfTheRecordLines) {
  const TempDir dir(true);
  const std::vector<Record> records = MixedRecords(20000, 7);
  std::vector<std::string> expected;
  for (const Record& r : records)
    expected.push_back(LineOf(r.node, r.name, r.bytesOut, r.bytesIn, r.cps));
  std::sort(expected.begin(), expected.end());  // unsigned bytes, the code page's order

  struct Case {
    const char* what;
    size_t budget;
    int threads;
    bool spills;
  };
  const Case cases[] = {
      {"held, one thread", 0, 1, false},
      {"held, four threads", 0, 4, false},
      {"many runs, one thread", 64 * 1024, 1, true},
      {"many runs, three threads", 64 * 1024, 3, true},
      {"a run per record or two", 100, 2, true},
  };
  for (const Case& c : cases) {
    run.options.threads = c.threads;
    size_t runs = 0;
    const std::vector<std::string> got = StoreOrder(records, c.budget, runs);
    EXPECT_EQ(c.spills, runs > 0) << c.what;
    EXPECT_TRUE(got == expected) << c.what;
    EXPECT_FALSE(Exists(dir.File(kFileRuns))) << c.what;
  }
  run.options.threads = 0;
}

TEST(FileStore, ComparesAsTheLines) {
  const std::vector<Record> records = MixedRecords(400, 11);
  for (const Record& a : records) {
    for (const Record& b : records) {
      const HeldFileRow ra{a.node, a.name, a.bytesOut, a.bytesIn, a.cps};
      const HeldFileRow rb{b.node, b.name, b.bytesOut, b.bytesIn, b.cps};
      ASSERT_EQ(LineOf(a.node, a.name, a.bytesOut, a.bytesIn, a.cps) <
                    LineOf(b.node, b.name, b.bytesOut, b.bytesIn, b.cps),
                HeldFileBefore(ra, rb));
    }
  }
}

TEST(FileStore, EmptyStoreGivesNothing) {
  const TempDir dir(true);
  size_t runs = 0;
  EXPECT_TRUE(StoreOrder({}, 0, runs).empty());
  EXPECT_EQ(0u, runs);
}

}  // namespace
}  // namespace tlvx
