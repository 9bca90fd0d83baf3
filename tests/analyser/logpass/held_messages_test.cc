// Without a reader of the message file the pass holds its records in
// memory; when the store fills, the records held so far and all later ones
// go to the file, which must then hold exactly what a pass that wrote the
// file from the start leaves.
#include <gtest/gtest.h>

#include <string>

#include "analyser/logpass/record_files.h"
#include "analyser/run/message_store.h"
#include "tests/analyser/logpass/pass_fixture.h"

namespace tlvx {
namespace {

Lines Sessions() {
  Lines log = {B("begin, BinkleyTerm Ver. 2.60")};
  const char* const nodes[] = {"1:2/3", "1:2/3,x\x01y", "99:9999/9999.999", "1:2/3",
                               "2:5/6@fidonet"};
  for (int i = 0; i < 9; ++i) {
    log.push_back(B(std::string("Processing node ") + nodes[i % 5] + " -- Somewhere"));
    log.push_back(B("Connect 14400/ARQ/V42BIS"));
    log.push_back(
        B("CPS: " + std::to_string(100 + i) + " (" + std::to_string(1000 * (i + 1)) + " bytes)"));
    log.push_back(B("Sent-Z C:\\BINK\\OUTBOUND\\00020003.OUT"));
    log.push_back(B(i % 2 ? "End of EMSI Session" : "Lost Carrier"));
  }
  log.push_back(B("end, BinkleyTerm Ver. 2.60"));
  return log;
}

TEST_F(LogPassTest, HeldMessagesSpillToTheFileThePassWouldWrite) {
  Run(Sessions());
  const std::string written = testing::ReadFile(kMessageTemp);
  const int64_t records = run.passTotals.messageRecordCount;
  ASSERT_EQ(9, records);

  for (size_t limit : {1, 2, 5, 8, 9, 10, 1000}) {
    SCOPED_TRACE(limit);
    std::remove(kMessageTemp);
    ResetRunRecords();
    run.options.holdRecords = true;
    run.options.heldRecordLimit = limit;
    Run(Sessions());
    EXPECT_EQ(records, run.passTotals.messageRecordCount);
    if (static_cast<int64_t>(limit) < records) {
      EXPECT_FALSE(MessagesHeld());
      EXPECT_FALSE(MessageFileSpared());
      EXPECT_EQ(written, testing::ReadFile(kMessageTemp));
    } else {
      EXPECT_TRUE(MessagesHeld());
      EXPECT_FALSE(testing::Exists(kMessageTemp));
      EXPECT_EQ(static_cast<size_t>(records), HeldMessageCount());
    }
  }
  ReleaseHeldMessages();
}

}  // namespace
}  // namespace tlvx
