// Cost rows read back from the lines the log pass laid out, including the
// row whose long node pushed its fields onto a second line.
#include "analyser/export/cost_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tlvx {
namespace {

// The lines are fed to one reader in order; row is what the last of them must complete.
struct CostCase {
  const char* name;
  std::vector<std::string> lines;
  CostRow row;
};

TEST(CostRows, ReadFromTheRightEnd) {
  const CostCase cases[] = {
      {"box edges",
       {"\xB3"
        "1:3624/1        14  Mar  08:10:02        00     02     00       $  0.38   \xB3"},
       {"1:3624/1", "14 Mar", "08:10:02", "00:02:00", 0.38}},
      {"plain edges (-NHA)",
       {"|2:2410/330      4  Mar  11:27:41        00     01     52       $  4.15   |"},
       {"2:2410/330", "4 Mar", "11:27:41", "00:01:52", 4.15}},
      {"amount too wide for its mask",
       {"|1:1/1          14  Mar  08:10:02        01     00     00       $%1234.50   |"},
       {"1:1/1", "14 Mar", "08:10:02", "01:00:00", 1234.5}},
      {"node pushed the fields onto the next line",
       {"|1:2345/6789.1234567",
        "                 14  Mar  08:10:02        00     00     09       $  1.00   |"},
       {"1:2345/6789.1234567", "14 Mar", "08:10:02", "00:00:09", 1.0}},
  };
  for (const CostCase& c : cases) {
    // A fresh reader for each case, because it carries the pending node from one line to the next.
    CostRowReader reader;
    CostRow row;
    bool complete = false;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      complete = TakeCostLine(reader, c.lines[i], row);
      // Only the last line may complete the row. In the two-line case the first holds just
      // 1:2345/6789.1234567 and returns false; the second brings the fields and returns true.
      EXPECT_EQ(complete, i + 1 == c.lines.size()) << c.name << " line " << i;
    }
    ASSERT_TRUE(complete) << c.name;
    EXPECT_EQ(row.node, c.row.node) << c.name;
    EXPECT_EQ(row.date, c.row.date) << c.name;
    EXPECT_EQ(row.time, c.row.time) << c.name;
    EXPECT_EQ(row.duration, c.row.duration) << c.name;
    // The overflow mark is no part of the amount: "$%1234.50" reads as 1234.5.
    EXPECT_DOUBLE_EQ(row.cost, c.row.cost) << c.name;
    // A node left pending here would be carried into the row after this one.
    EXPECT_TRUE(reader.pending.empty()) << c.name;
  }
}

}  // namespace
}  // namespace tlvx
