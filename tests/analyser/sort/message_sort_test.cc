#include "analyser/sort/message_sort.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "analyser/run/message_store.h"
#include "analyser/run/run_records.h"
#include "common/number_format.h"
#include "tests/support/test_support.h"

namespace tlvx {
namespace {

// Sorts entries whose offsets stand for their input order and returns
// that order as it comes out.
std::vector<int64_t> OrderAfterSort(const std::vector<uint16_t>& keys) {
  std::vector<KeyedLine> lines;
  for (size_t i = 0; i < keys.size(); ++i) lines.push_back({static_cast<int64_t>(i), 0, keys[i]});
  SortByKey(lines);
  std::vector<int64_t> order;
  for (const KeyedLine& line : lines) order.push_back(line.offset);
  return order;
}

// Worked by hand through the gaps: e.g. keys 2 1 1 0 go through gap 2
// (swap 0/2, swap 1/3) and gap 1, which leaves the two 1-keys reversed.
TEST(SortByKey, ExchangesDecideTheOrderOfEqualKeys) {
  struct Case {
    std::vector<uint16_t> keys;
    std::vector<int64_t> order;
  };
  const Case cases[] = {
      {{}, {}},
      {{7}, {0}},
      {{1, 2, 3}, {0, 1, 2}},
      {{2, 1, 1, 0}, {3, 2, 1, 0}},
      {{5, 3, 5, 3}, {1, 3, 0, 2}},
      {{51390, 58777, 26453, 58777, 51390, 58777}, {2, 0, 4, 3, 1, 5}},
      {{65535, 0, 32768, 32767}, {1, 3, 2, 0}},  // keys compare unsigned
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.order, OrderAfterSort(c.keys)) << ::testing::PrintToString(c.keys);
}

// The packed words must come out in the order of the record pairs, equal
// keys included: the report's rows of colliding nodes depend on it.
TEST(SortPackedByKey, GivesTheOrderOfTheRecordPairSort) {
  std::mt19937 random(7);
  std::vector<std::vector<uint16_t>> keySets = {
      {}, {7}, {2, 1, 1, 0}, {5, 3, 5, 3}, {65535, 0, 32768, 32767}};
  for (size_t size : {2u, 3u, 17u, 1000u, 5000u}) {
    std::vector<uint16_t> keys;
    for (size_t i = 0; i < size; ++i) keys.push_back(static_cast<uint16_t>(random() % 5 * 16411));
    keySets.push_back(keys);
  }
  for (const std::vector<uint16_t>& keys : keySets) {
    std::vector<uint64_t> words;
    for (size_t i = 0; i < keys.size(); ++i) words.push_back((uint64_t{keys[i]} << 48) | (i * 37));
    SortPackedByKey(words);
    std::vector<int64_t> order;
    for (uint64_t word : words) order.push_back(static_cast<int64_t>(word & 0xFFFFFFFFFFFF) / 37);
    EXPECT_EQ(OrderAfterSort(keys), order) << keys.size() << " keys";
  }
}

// Passes of many chains are shared out to threads in bands; the order must
// stay the record-pair sort's on any number of threads, for counts whose
// gaps are all odd or all even (a power of two) and with few keys (long
// runs of equal ones) or many.
TEST(SortPackedByKey, SameOrderOnEveryThreadCount) {
  std::mt19937 random(11);
  const int savedThreads = run.options.threads;
  for (const size_t size : {size_t{70001}, size_t{131072}}) {
    for (const uint32_t distinct : {3u, 600u}) {
      std::vector<uint16_t> keys;
      for (size_t i = 0; i < size; ++i)
        keys.push_back(static_cast<uint16_t>(random() % distinct * 97));
      const std::vector<int64_t> expected = OrderAfterSort(keys);
      for (const int threads : {1, 2, 6}) {
        run.options.threads = threads;
        std::vector<uint64_t> words;
        for (size_t i = 0; i < keys.size(); ++i) words.push_back((uint64_t{keys[i]} << 48) | i);
        SortPackedByKey(words);
        std::vector<int64_t> order;
        for (const uint64_t word : words) order.push_back(static_cast<int64_t>(word & 0xFFFFFFFF));
        EXPECT_EQ(expected, order)
            << size << " records, " << distinct << " keys, " << threads << " threads";
      }
    }
  }
  run.options.threads = savedThreads;
}

// Following only some keys through the sort must find their records where
// the whole sort leaves them: counts around every way a pass is done (short
// chains, narrow gaps, blocks of chains), few keys or many, the followed
// ones among the smallest, the largest or in between (or none), few or most
// records.
TEST(OrderOfFollowedKeys, FindsTheRecordsWhereTheSortLeavesThem) {
  struct Case {
    size_t size;
    uint32_t distinct;  // keys drawn from this many
    uint32_t every;     // each such key followed
    uint32_t first;     // from this one on
  } const cases[] = {
      {0, 1, 1, 0},    {1, 1, 1, 0},        {2, 2, 1, 0},      {5, 3, 2, 1},
      {17, 4, 2, 0},   {130, 5, 5, 4},      {1000, 40, 7, 3},  {1000, 40, 1, 40},
      {4099, 3, 1, 0}, {20000, 600, 97, 5}, {70001, 20, 3, 0}, {131072, 1000, 251, 999},
  };
  std::mt19937 random(13);
  for (const Case& c : cases) {
    std::vector<uint16_t> keys;
    for (size_t i = 0; i < c.size; ++i)
      keys.push_back(static_cast<uint16_t>(random() % c.distinct * 61));
    std::vector<bool> follow(size_t{1} << 16, false);
    for (uint32_t k = c.first; k < c.distinct; k += c.every) follow[k * 61] = true;
    std::vector<uint64_t> words;
    for (size_t i = 0; i < keys.size(); ++i) words.push_back((uint64_t{keys[i]} << 48) | i);
    SortPackedByKey(words);
    std::vector<uint32_t> expected;
    for (const uint64_t word : words) {
      if (follow[word >> 48]) expected.push_back(static_cast<uint32_t>(word & 0xFFFFFFFF));
    }
    std::vector<uint32_t> order;
    ASSERT_TRUE(OrderOfFollowedKeys(keys, follow, order)) << c.size;
    EXPECT_EQ(expected, order) << c.size << " records, " << c.distinct << " keys";
  }
}

// Past the classes or the followed records it handles it says so and
// finds nothing: too many followed keys, or more followed records than
// two bytes number (65536 of them is still fine).
TEST(OrderOfFollowedKeys, TooManyFollowedKeysOrRecordsAreRefused) {
  struct Case {
    uint32_t keys;   // followed keys 0, 1, ...
    size_t records;  // records of them, in turn
    bool found;
  } const cases[] = {
      {200, 200, false},
      {2, 65536, true},
      {2, 65537, false},
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> keys;
    std::vector<bool> follow(size_t{1} << 16, false);
    for (size_t i = 0; i < c.records; ++i) {
      keys.push_back(static_cast<uint16_t>(i % c.keys));
      follow[i % c.keys] = true;
    }
    keys.push_back(500);  // one key not followed
    std::vector<uint32_t> order = {1, 2};
    EXPECT_EQ(c.found, OrderOfFollowedKeys(keys, follow, order)) << c.records;
    EXPECT_EQ(c.found ? c.records : 0, order.size()) << c.records;
  }
}

TEST(SortByKey, EndMarkerLine) {
  EXPECT_EQ(std::string(15, '\xFE') + ", 0 , 0 , 0 , 0 , 0 , 0 , 0 ",
            std::string(kSortedEndMarker));
}

std::string Record(const std::string& node, int tag, const std::string& tail = "") {
  return node + std::string(15 - node.size(), ' ') + ", " + std::to_string(tag) +
         " , 1 , 0 , 1000 , 200 , 10 , 2 " + tail;
}

std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// TLVXMTmp.$$S as the copy writes it from `records` with windows of
// `windowRecords` records (0: the run's own choice).
std::string SortedWithWindow(const std::string& records, int64_t count, size_t windowRecords) {
  testing::WriteFile(kMessageTemp, records);
  ResetRunRecords();
  run.state.messageRecordsWritten = true;
  run.passTotals.messageRecordCount = count;
  SortMessageRecords(windowRecords);
  return testing::ReadFile(kMessageSorted);
}

// The copy fetches a window's lines in offset order and writes them in key
// order; cutting the sorted records into windows anywhere must not change a
// byte.  Each file is copied with windows from one record to one more than
// the file holds and compared with the copy in one window.
TEST(SortMessageRecords, SameOutputWhateverTheWindow) {
  struct Case {
    const char* what;
    std::string bytes;
    int64_t count;
  };
  std::vector<Case> cases = {
      {"one record", CrLf({Record("1:105/42", 1)}), 1},
      {"colliding keys and repeated nodes",
       CrLf({Record("2:250/101", 1), Record("1:1/108", 2), Record("1:105/42", 3),
             Record("1:1/202", 4), Record("2:250/101", 5), Record("1:1/108", 6)}),
       6},
      {"NULs, a lone CR and an LF inside a line",
       Record("1:1/108", 1).insert(3, 1, '\0') + "\r\n" + Record("2:250/101", 2) + "\r" +
           Record("1:1/108", 3) + "\n" + Record("1:105/42", 4) + "\r\n" + Record("2:250/101", 5) +
           "\r\n",
       4},
      {"a last line without its line end, Ctrl-Z after it",
       CrLf({Record("1:1/202", 1), Record("1:1/108", 2)}) + Record("1:1/202", 3) + "\x1A" +
           "not a record\r\n",
       3},
      {"a line longer than a read block",
       CrLf({Record("1:1/108", 1), Record("2:250/101", 2, std::string(3 << 20, 'x')),
             Record("1:105/42", 3), Record("1:1/108", 4)}),
       4},
  };
  // Many records of a few nodes, of varied lengths, in no order.
  std::mt19937 random(13);
  std::vector<std::string> many;
  for (int i = 0; i < 1500; ++i) {
    const std::string node =
        "1:" + std::to_string(random() % 7) + "/" + std::to_string(random() % 9);
    many.push_back(Record(node, i, std::string(random() % 40, 'y')));
  }
  cases.push_back({"many records of a few nodes", CrLf(many), static_cast<int64_t>(many.size())});

  testing::TempDir dir(true);
  for (const Case& c : cases) {
    const size_t count = static_cast<size_t>(c.count);
    const std::string whole = SortedWithWindow(c.bytes, c.count, count);
    EXPECT_EQ(whole, SortedWithWindow(c.bytes, c.count, 0)) << c.what;
    EXPECT_TRUE(whole.ends_with(std::string(kSortedEndMarker) + "\r\n")) << c.what;
    for (size_t window :
         {size_t{1}, size_t{2}, size_t{3}, size_t{5}, count / 2, count - 1, count + 1}) {
      if (window == 0) continue;
      EXPECT_EQ(whole, SortedWithWindow(c.bytes, c.count, window))
          << c.what << ", windows of " << window;
    }
  }
  ResetRunRecords();
}

}  // namespace
}  // namespace tlvx

namespace tlvx {
namespace {

// Without -KTF a message file that the store spilled is grouped straight
// into Part I's runs on 32-bit words: the runs must be those the held
// records give (which the sorted file gives too), shared keys and more
// than 65536 records of them included; a negative counter takes the
// sorted file instead.
TEST(SortMessageRecords, SpilledRecordsGroupAsHeldOnes) {
  testing::TempDir dir(true);
  const std::string marker(15, '\xFE');
  // The first four share keys in pairs (2:250/101 with 1:1/108, 1:105/42
  // with 1:1/202); " 1:1/108" reads as 1:1/108 under another key.
  const std::vector<std::string> nodes = {"2:250/101", "1:1/108", "1:105/42",          "1:1/202",
                                          " 1:1/108",  "3:3/3",   "4:4/4.12345678901", marker};
  struct Case {
    const char* what;
    size_t records;
    bool withMarker;
    bool negative;
    size_t firstNode = 0;  // the nodes picked from
  };
  const Case cases[] = {
      {"a few records", 40, false, false},
      {"more shared records than 16 bits count", 150000, false, false},
      {"an end marker among them", 3000, true, false},
      {"a negative counter", 500, false, true},
      {"no key shared", 3000, false, false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::mt19937 random(3);
    std::vector<std::pair<std::string, NodeCounters>> records;
    std::string file;
    for (size_t i = 0; i < c.records; ++i) {
      const size_t pick =
          c.firstNode + random() % (nodes.size() - c.firstNode - (c.withMarker ? 0 : 1));
      std::string field = nodes[pick];
      if (field.size() < 15) field.resize(15, ' ');
      NodeCounters counts;
      counts.outCalls = random() % 3;
      counts.connects = random() % 2;
      counts.bytesOut = random() % 100000;
      counts.secondsIn = random() % 70000;
      if (c.negative && i == c.records / 2) counts.bytesIn = -5;
      file += field;
      for (const int64_t v : {counts.outCalls, counts.connects, counts.inCalls, counts.bytesOut,
                              counts.bytesIn, counts.secondsOut, counts.secondsIn}) {
        file += ',';
        AppendNumber(file, v);
      }
      file += "\r\n";
      records.emplace_back(field, counts);
    }
    file += std::string(kSortedEndMarker) + "\r\n";

    ResetRunRecords();
    run.passTotals.messageRecordCount = static_cast<int64_t>(c.records);
    StartHoldingMessages();
    for (const auto& [field, counts] : records) ASSERT_TRUE(HoldMessage(field, counts));
    SortMessageRecordsSilently();
    const std::vector<HeldRun> held = HeldMessageRuns();
    ReleaseHeldMessages();

    testing::WriteFile(kMessageTemp, file);
    run.options.holdRecords = true;
    SortMessageRecordsSilently();
    EXPECT_EQ(!c.negative, MessagesHeld());
    if (c.negative) {
      EXPECT_TRUE(testing::Exists(kMessageSorted));
    } else {
      const std::vector<HeldRun>& grouped = HeldMessageRuns();
      ASSERT_EQ(held.size(), grouped.size());
      for (size_t i = 0; i < held.size(); ++i) {
        EXPECT_EQ(held[i].node, grouped[i].node) << i;
        EXPECT_EQ(held[i].counts.bytesOut, grouped[i].counts.bytesOut) << i;
        EXPECT_EQ(held[i].counts.secondsIn, grouped[i].counts.secondsIn) << i;
        EXPECT_EQ(held[i].counts.outCalls, grouped[i].counts.outCalls) << i;
        EXPECT_EQ(held[i].counts.connects, grouped[i].counts.connects) << i;
      }
    }
    ReleaseHeldMessages();
    std::remove(kMessageSorted);
  }
  ResetRunRecords();
}

}  // namespace
}  // namespace tlvx
