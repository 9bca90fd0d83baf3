// The failed-calls section of a wide report on a real run: a long point
// address, a long reason and more failed calls than its classic column
// holds widen the box, every line of which keeps the box's width; the
// classic report has no such section; and the splitter keeps the section
// with the summary, the logs' list after it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using tlvx::testing::CommandResult;
using tlvx::testing::ReadFile;
using tlvx::testing::RunCommand;
using tlvx::testing::TempDir;

CommandResult RunIn(const TempDir& dir, const std::string& program, const std::string& args) {
  return RunCommand("cd '" + dir.path + "' && '" + program + "' " + args + " </dev/null 2>&1");
}

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  return lines;
}

// 100001 refused calls to one node, one to a long point whose connect
// failed with a long text.
void WriteLog(const std::string& path) {
  std::ofstream log(path, std::ios::binary);
  log << "+ 14 Mar 08:00:00 [7] call to 2:45700/29259.12@fidonet\n"
      << "? 14 Mar 08:00:01 [7] connection to 2:45700/29259.12@fidonet failed: "
         "Connection refused by a rule of the firewall in front of the node\n";
  for (int i = 0; i < 100001; ++i) {
    const std::string pid = std::to_string(100 + i % 30000);
    log << "+ 14 Mar 09:00:00 [" << pid << "] call to 2:5099/1@fidonet\n"
        << "? 14 Mar 09:00:01 [" << pid
        << "] connection to 2:5099/1@fidonet failed: Connection refused\n";
  }
}

TEST(FailedCallsSection, WidensForItsRowsAndStaysWithTheSummary) {
  TempDir dir;
  WriteLog(dir.File("binkd.log"));
  WriteLog(dir.File("old.log"));
  const CommandResult run = RunIn(dir, TOLVEX_BIN, "LOG=binkd.log,old.log");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string report = ReadFile(dir.File("TLVXRpt.Txt"));
  EXPECT_EQ(report.find('%'), std::string::npos);
  const std::vector<std::string> lines = Lines(report);
  size_t top = 0;
  while (top < lines.size() && lines[top].find("Failed Outgoing Calls") == std::string::npos) ++top;
  ASSERT_LT(top, lines.size()) << "no failed-calls section";
  ASSERT_GT(top, 0u);
  const size_t width = lines[top - 1].size();
  EXPECT_GT(width, 76u);
  size_t end = top - 1;
  for (; end < lines.size(); ++end) {
    EXPECT_EQ(lines[end].size(), width) << "line " << end + 1 << ": " << lines[end];
    if (lines[end][0] == '\xC0') break;  // the bottom line
  }
  ASSERT_LT(end, lines.size());
  const std::string box = report.substr(report.find(lines[top - 1]));
  EXPECT_NE(box.find("2:45700/29259.12 Connection refused by a rule of the firewall"),
            std::string::npos);
  EXPECT_NE(box.find(" 200002\xB3"), std::string::npos) << "2:5099/1, both logs";
  EXPECT_NE(box.find(" 200004\xB3"), std::string::npos) << "the total";
  // The traffic per day follows the section, then the logs' list.
  const size_t days = report.find("Traffic Per Day");
  ASSERT_NE(days, std::string::npos);
  EXPECT_GT(days, report.find(lines[end]));
  EXPECT_GT(report.find("* Processed Logs:"), days);

  // tlvxrpts: the last part holds the summary, the section and the list.
  const CommandResult split = RunIn(dir, TLVXRPTS_BIN, "");
  ASSERT_EQ(split.exitCode, 0) << split.output;
  const std::string last = ReadFile(dir.File("TLVXRpt4.Txt"));
  EXPECT_NE(last.find("PART  IV - SUMMARY"), std::string::npos);
  EXPECT_NE(last.find("Failed Outgoing Calls"), std::string::npos);
  EXPECT_NE(last.find("Traffic Per Day"), std::string::npos);
  EXPECT_NE(last.find("old.log"), std::string::npos);

  // The classic layout has no such section.
  const CommandResult classic = RunIn(dir, TOLVEX_BIN, "LOG=binkd.log,old.log --layout=classic");
  ASSERT_EQ(classic.exitCode, 0) << classic.output;
  EXPECT_EQ(ReadFile(dir.File("TLVXRpt.Txt")).find("Failed Outgoing Calls"), std::string::npos);
}

}  // namespace
