/*
 * Checks byte for byte how RunConnectReport turns the opening lines of TLVXRpt.Txt and the records
 * of TLVXRpt.Dat into the table TLVXConn.Txt. The tests write their input by bare name in a
 * temporary directory, run the report, then compare the exit status and the whole output file.
 * Expected tables are put together from a shared head, table heading and foot around the rows of
 * each case, so a change of layout touches both the shared pieces and the rows. The failure cases
 * start with an older table in place and expect it to survive the run.
 */
#include "connect/connect_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace tlvx {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// These six lines are what the table file repeats from the report; anything after them must not
// appear in it. The last one, the box line, takes 7 bytes with its CR LF, a length the wide-report
// test relies on.
const std::string kHead =
    "\r\n"
    "BINKLEY.LOG                                             Tolvex Version 2.00\r\n"
    "\r\n"
    "                   Binkley Log Statistics for the period\r\n"
    "             14 Mar 18:46:59 Hrs -- to -- 15 Mar 09:00:00 Hrs\r\n"
    "\xDA\xC4\xC4\xC4\xBF\r\n";

// Nine blanks, a corner and 57 fill characters put the right-hand edge in column 68.
const std::string kTableHead =
    "         \xDA" + std::string(57, '\xC4') +
    "\xBF\r\n"
    "         \xB3 \xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2  Percentage of Outgoing Connects  "
    "\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2 \xB3\r\n"
    "         \xC6" +
    std::string(57, '\xCD') +
    "\xB5\r\n"
    "         \xB3 Node             \xB3  Calls Out  \xB3  Connect  \xB3  Connect % \xB3\r\n"
    "         \xC3" +
    std::string(57, '\xC4') + "\xB4\r\n";

// Adds the CR LF after totalLine itself, so callers pass the total without one.
std::string Foot(const std::string& totalLine) {
  return "         \xC3" + std::string(57, '\xC4') + "\xB4\r\n" + totalLine + "\r\n" +
         "         \xD4" + std::string(57, '\xCD') + "\xBE\r\n";
}

// A data-file line in the analyser's layout: node, then eleven numbers.
std::string DataLine(const std::string& node, int out, int connects, int in) {
  // node may have at most 15 characters: a longer one would wrap the unsigned subtraction round to
  // a huge count, and std::string would throw.
  std::string padded = node + std::string(15 - node.size(), ' ');
  return padded + ", " + std::to_string(out) + " , " + std::to_string(connects) + " , " +
         std::to_string(in) + " , 1200 , 300 , 10 , 5 , 1500 , 15 , 100 , .25 \r\n";
}

struct ConnectCase {
  // Becomes part of the gtest test name, so it may hold only letters, digits and underscores and
  // must differ from the other cases.
  const char* name;
  std::vector<std::string> data;
  // Goes between kTableHead and Foot(total), so the rows carry their own CR LF, and an empty body
  // means that no node is listed.
  std::string body;  // node lines and total line, without head and foot rules
  std::string total;
};

class ConnectReportTest : public ::testing::TestWithParam<ConnectCase> {};

TEST_P(ConnectReportTest, WritesTable) {
  const ConnectCase& c = GetParam();
  TempDir dir(true);
  WriteFile("TLVXRpt.Txt", kHead + "more report lines\r\n");
  std::string data;
  for (const std::string& line : c.data) data += line;
  WriteFile("TLVXRpt.Dat", data);

  EXPECT_EQ(ExitStatus::kSuccess, RunConnectReport());
  EXPECT_EQ(kHead + kTableHead + c.body + Foot(c.total), ReadFile("TLVXConn.Txt"));
}

// The Connect column is connects less incoming calls, and a node with no outgoing calls gets no
// row. In overflow_short_of_the_edge the second node has 1 - 11 = -10 connects for one call, hence
// -1000.0; the totals are 1 + 1 = 2 calls and 12 - 10 = 2 connects, hence 100.0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectReportTest,
    ::testing::Values(
        // 2 of 3 outgoing calls connected: 66.7; totals 7 out, 3 connects: 42.9.
        ConnectCase{
            "worked",
            {DataLine("1:2/3", 3, 5, 3), DataLine("1:2/4", 4, 1, 0), DataLine("2:5/6", 0, 2, 2)},
            "         \xB3 1:2/3                    3           2           66.7   \xB3\r\n"
            "         \xB3 1:2/4                    4           1           25.0   \xB3\r\n",
            "         \xB3   TOTAL                  7           3           42.9   \xB3"},
        // No connect at all: no division, 0.0.
        ConnectCase{
            "no_connects",
            {DataLine("1:2/4", 4, 0, 0)},
            "         \xB3 1:2/4                    4           0            0.0   \xB3\r\n",
            "         \xB3   TOTAL                  4           0            0.0   \xB3"},
        // Only incoming traffic: no node line, totals stay zero.
        ConnectCase{"incoming_only",
                    {DataLine("2:5/6", 0, 2, 2)},
                    "",
                    "         \xB3   TOTAL                  0           0            0.0   \xB3"},
        ConnectCase{"empty_data_file",
                    {},
                    "",
                    "         \xB3   TOTAL                  0           0            0.0   \xB3"},
        // Counts wider than their masks take the overflow form; once they
        // have pushed the line past column 67 the edge goes onto a line of
        // its own, in column 68.
        ConnectCase{
            "overflow",
            {DataLine("1:2/3", 123456, 123456, 0)},
            "         \xB3 1:2/3                 %123456        %123456          100.0\r\n" +
                std::string(67, ' ') + "\xB3\r\n",
            "         \xB3   TOTAL              %123456       %123456          100.0\r\n" +
                std::string(67, ' ') + "\xB3"},
        // Pushed on by two or three positions the edge keeps column 68.
        ConnectCase{
            "overflow_short_of_the_edge",
            {DataLine("1:2/3", 1, 12, 0), DataLine("1:2/4", 1, 1, 11)},
            "         \xB3 1:2/3                    1          12          %1200.0 \xB3\r\n"
            "         \xB3 1:2/4                    1         -10          %-1000.0\xB3\r\n",
            "         \xB3   TOTAL                  2           2          100.0   \xB3"}),
    [](const ::testing::TestParamInfo<ConnectCase>& info) { return info.param.name; });

// A wide report (its first box line, the seventh with a system name,
// longer than a classic one) gets a table whose columns hold every count.
TEST(ConnectReport, AWideReportWidensTheTable) {
  TempDir dir(true);
  // Cuts off the box line and puts a system name in its place, so the head still has six lines and
  // the box line comes seventh.
  const std::string head = kHead.substr(0, kHead.size() - 7) + "Example BBS\r\n";
  WriteFile("TLVXRpt.Txt", head + "\xDA" + std::string(90, '\xC4') + "\xBF\r\n");
  WriteFile("TLVXRpt.Dat", DataLine("1:2/3", 123456, 123456, 0));
  EXPECT_EQ(ExitStatus::kSuccess, RunConnectReport());
  const std::string shades(12, '\xB2');
  // Both count columns are two characters wider than in the classic table, so the rules grow from
  // 57 to 61 and the two shaded blocks from 10 to 12 each. The count 123456 now fits and has no
  // overflow sign.
  const std::string expected =
      head + "         \xDA" + std::string(61, '\xC4') + "\xBF\r\n" + "         \xB3 " + shades +
      "  Percentage of Outgoing Connects  " + shades + " \xB3\r\n" + "         \xC6" +
      std::string(61, '\xCD') + "\xB5\r\n" +
      "         \xB3 Node             \xB3  Calls Out    \xB3  Connect    \xB3  Connect % "
      "\xB3\r\n" +
      "         \xC3" + std::string(61, '\xC4') + "\xB4\r\n" +
      "         \xB3 1:2/3                 123456        123456          100.0   \xB3\r\n" +
      "         \xC3" + std::string(61, '\xC4') + "\xB4\r\n" +
      "         \xB3   TOTAL               123456        123456          100.0   \xB3\r\n" +
      "         \xD4" + std::string(61, '\xCD') + "\xBE\r\n";
  EXPECT_EQ(expected, ReadFile("TLVXConn.Txt"));
}

struct FailureCase {
  const char* name;
  // The flags keep a file that is absent apart from one that is empty; with false, the text beside
  // it is not used.
  bool report;
  std::string reportText;
  bool data;
  std::string dataText;
};

class ConnectFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ConnectFailureTest, FailsWithExitCodeOne) {
  const FailureCase& c = GetParam();
  TempDir dir(true);
  if (c.report) WriteFile("TLVXRpt.Txt", c.reportText);
  if (c.data) WriteFile("TLVXRpt.Dat", c.dataText);
  WriteFile("TLVXConn.Txt", "old table\r\n");

  // Whenever the failure comes, the earlier table stays as it was and no
  // partial one is left.
  EXPECT_EQ(ExitStatus::kFailure, RunConnectReport());
  EXPECT_EQ("old table\r\n", ReadFile("TLVXConn.Txt"));
  EXPECT_FALSE(Exists("TLVXConn.Txt.$$$"));
}

// The short report has two of the six head lines. The cut record has its node and two of the
// eleven numbers, so that failure comes only while the data is being read, with both input files
// present.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectFailureTest,
    ::testing::Values(FailureCase{"no_data_file", true, kHead, false, ""},
                      FailureCase{"no_report", false, "", true, DataLine("1:2/3", 1, 1, 0)},
                      FailureCase{"short_report", true, "\r\nonly two lines\r\n", true,
                                  DataLine("1:2/3", 1, 1, 0)},
                      FailureCase{"record_cut_short", true, kHead, true,
                                  "1:2/3          , 3 , 5 \r\n"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tlvx
