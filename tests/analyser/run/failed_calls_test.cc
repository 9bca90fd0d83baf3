// The failed-call table: one row per node and reason, whatever the padding
// of the node field, listed by node and then by reason.
#include "analyser/run/failed_calls.h"

#include <gtest/gtest.h>

#include <string>

namespace tlvx {
namespace {

TEST(FailedCalls, OneRowPerNodeAndReasonInReportOrder) {
  struct Count {
    const char* node;
    std::string_view reason;
    int64_t calls;
  };
  // The order is mixed on purpose, and one node comes both padded and unpadded, so neither the
  // order of arrival nor the raw node text can give the expected rows.
  const Count counts[] = {
      {"2:5099/55      ", "Connection refused", 1},
      {"2:5099/10      ", kReasonRemoteBusy, 1},
      {"2:5099/55", "Connection refused", 2},  // the same row, unpadded
      {"2:5099/1       ", kReasonTimeout, 1},  // sorts before /10
      {"2:5099/55      ", "Connection timed out", 1},
      {"1:229/426      ", "Network is unreachable", 1},
      {"2:5099/10      ", kReasonBadPassword, 3},
  };
  FailedCallTable table;
  for (const Count& c : counts) CountFailedCalls(table, c.node, c.reason, c.calls);

  struct Row {
    const char* node;
    std::string_view reason;
    int64_t calls;
  };
  // Seven counts make six rows: the padded and the unpadded 2:5099/55 share "Connection refused",
  // 1 + 2 = 3 calls, while their other reason keeps a row of its own. Nodes come without their
  // padding.
  const Row expected[] = {
      {"1:229/426", "Network is unreachable", 1}, {"2:5099/1", kReasonTimeout, 1},
      {"2:5099/10", kReasonBadPassword, 3},       {"2:5099/10", kReasonRemoteBusy, 1},
      {"2:5099/55", "Connection refused", 3},     {"2:5099/55", "Connection timed out", 1},
  };
  const auto rows = FailedCallsInOrder(table);
  // This must stop the test on a mismatch, since the loop below indexes expected by the row
  // number.
  ASSERT_EQ(rows.size(), std::size(expected));
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->node, expected[i].node) << i;
    EXPECT_EQ(rows[i]->reason, expected[i].reason) << i;
    EXPECT_EQ(rows[i]->calls, expected[i].calls) << i;
  }
  // The total counts calls, not rows: 1 + 1 + 3 + 1 + 3 + 1 = 10.
  EXPECT_EQ(FailedCallTotal(table), 10);
}

TEST(FailedCalls, ControlBytesOfALogLineBecomeBlanks) {
  FailedCallTable table;
  // Each control byte turns into one blank and the text around it stays, so "[2J" is kept after
  // the escape byte. The blank made from the last byte of the reason is not trimmed. With no
  // number of calls given, the default applies.
  CountFailedCalls(table, "1:1/1\x1B[2J", "Connection\rrefused\x7F");
  ASSERT_EQ(table.rows.size(), 1u);
  EXPECT_EQ(table.rows[0].node, "1:1/1 [2J");
  EXPECT_EQ(table.rows[0].reason, "Connection refused ");
}

TEST(FailedCalls, AnEmptyTableListsNothing) {
  const FailedCallTable table;
  EXPECT_TRUE(FailedCallsInOrder(table).empty());
  EXPECT_EQ(FailedCallTotal(table), 0);
}

}  // namespace
}  // namespace tlvx
