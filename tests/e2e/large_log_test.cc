// A log of a hundred thousand sessions: the run finishes and the TOTALS row
// of the first section adds up to the sums of the sessions the test wrote.
// The sums are far wider than the totals' masks, so the row shows them in
// the "%" form (and may run over several lines); the figures are read back
// from the text between "TOTALS" and the box's bottom line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

struct Sums {
  int64_t outCalls = 0, connects = 0, inCalls = 0, bytesOut = 0, bytesIn = 0, seconds = 0;
};

std::string Address(int i) {
  return "1:" + std::to_string(100 + i % 40) + "/" + std::to_string(i % 53);
}

// Writes the log and returns what the first section must add up to.  Every
// packet's byte count is its rate times its seconds, so no rounding enters.
Sums WriteLog(const std::string& path, int sessions) {
  std::ofstream log(path, std::ios::binary);
  Sums s;
  char line[200];
  auto put = [&](const char* mark, const char* text) {
    log << mark << " 14 Mar 10:00:00 BINK " << text << "\r\n";
  };
  put("+", "begin, BinkleyTerm Ver. 2.60");
  for (int i = 0; i < sessions; ++i) {
    const std::string node = Address(i);
    // Incoming packets are kept small so that the incoming sum keeps a blank
    // in front of it and does not run into the overflowing outgoing sum.
    const bool incoming = i % 3 == 0;
    const int64_t cps = incoming ? 100 + i % 50 : 100 + i % 900;
    const int64_t seconds = incoming ? 6 : 6 * (1 + i % 10);
    const int64_t bytes = cps * seconds;
    std::snprintf(line, sizeof line, "CPS: %lld (%lld bytes)  Efficiency: 90%%",
                  static_cast<long long>(cps), static_cast<long long>(bytes));
    const std::string cpsLine = line;
    if (incoming) {  // an incoming mail session
      put("#", "Connect 9600/ARQ");
      put("*", ("Some System (" + node + ")").c_str());
      put("+", cpsLine.c_str());
      put("+", "Received-Z C:\\BINK\\INBOUND\\0A0B0C0D.PKT");
      put("*", "End of WaZOO Session");
      s.inCalls += 1;
      s.connects += 1;
      s.bytesIn += bytes;
      s.seconds += seconds;
    } else if (i % 7 == 0) {  // an outgoing call that never connects
      put("*", ("Processing node " + node + " -- Far Away").c_str());
      put("#", "No Carrier");
      put("#", "No Carrier");
      put("+", "End of connection attempt");
      s.outCalls += 2;
    } else {  // an outgoing mail session
      put("*", ("Processing node " + node + " -- Far Away").c_str());
      put("#", "Connect 14400/ARQ/V42BIS");
      put("+", cpsLine.c_str());
      put("+", "Sent-Z C:\\BINK\\OUTBOUND\\00640001.OUT");
      put("*", "End of EMSI Session");
      s.outCalls += 1;
      s.connects += 1;
      s.bytesOut += bytes;
      s.seconds += seconds;
    }
  }
  put("+", "end, BinkleyTerm Ver. 2.60");
  return s;
}

// The figures of the TOTALS row, read as digit runs after the word.
std::vector<std::string> TotalsFigures(const std::string& report) {
  std::vector<std::string> figures;
  size_t at = report.find(" TOTALS");
  if (at == std::string::npos) return figures;
  size_t end = report.find('\xD4', at);  // the bottom line of the box
  std::string figure;
  for (size_t i = at + 7; i < end && i < report.size(); ++i) {
    char c = report[i];
    if ((c >= '0' && c <= '9') || c == '.') {
      figure += c;
    } else if (c == ',' || c == '%') {
      continue;
    } else if (!figure.empty()) {
      figures.push_back(figure);
      figure.clear();
    }
  }
  if (!figure.empty()) figures.push_back(figure);
  return figures;
}

TEST(LargeLog, HundredThousandSessionsAddUp) {
  const tlvx::testing::TempDir dir;
  const std::string& work = dir.path;
  const Sums s = WriteLog(work + "/Binkley.Log", 100000);

  const std::string command =
      "cd '" + work + "' && exec '" + TOLVEX_BIN + "' </dev/null >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  const std::vector<std::string> figures =
      TotalsFigures(tlvx::testing::ReadFile(dir.File("TLVXRpt.Txt")));

  const int64_t totalBytes = s.bytesOut + s.bytesIn;
  // Seconds are multiples of 6, so the minutes have an exact tenth.
  const int64_t tenths = s.seconds / 6;
  const std::vector<std::string> expected = {
      std::to_string(s.outCalls),
      std::to_string(s.connects),
      std::to_string(s.inCalls),
      std::to_string(s.bytesOut),
      std::to_string(s.bytesIn),
      std::to_string(totalBytes / s.seconds),
      std::to_string(tenths / 10) + "." + std::to_string(tenths % 10)};
  EXPECT_EQ(figures, expected);
}

}  // namespace
