#include "analyser/sort/message_sort.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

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
  for (const Case& c : cases) EXPECT_EQ(c.order, OrderAfterSort(c.keys)) << ::testing::PrintToString(c.keys);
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

TEST(SortByKey, EndMarkerLine) {
  EXPECT_EQ(std::string(15, '\xFE') + ", 0 , 0 , 0 , 0 , 0 , 0 , 0 ", std::string(kSortedEndMarker));
}

}  // namespace
}  // namespace tlvx
