// Test support for the log pass: each test runs in a fresh temporary
// directory that is current while it runs (the pass writes its record files
// there), with the run records and texts at their defaults.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyser/logpass/log_pass.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "tests/support/test_support.h"

namespace tlvx {

using Lines = std::vector<std::string>;

/// A log line of the usual shape with the BINK tag: mark, day, time, tag.
inline std::string B(const std::string& message, const std::string& time = "18:47:01") {
  return "+ 14 Mar " + time + " BINK " + message;
}

/// A node field: the address blank-filled to 15 characters.
inline std::string N(const std::string& node) { return node + std::string(15 - node.size(), ' '); }

/// The lines of a file written with CR LF line ends.
inline Lines SplitCrLf(const std::string& bytes) {
  Lines lines;
  size_t from = 0;
  for (size_t at; (at = bytes.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(bytes.substr(from, at - from));
  EXPECT_EQ(from, bytes.size()) << "file does not end with CR LF";
  return lines;
}

inline std::string JoinCrLf(const Lines& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

inline const std::string kEndMarker = std::string(15, '\xFE') + ", 0 , 0 , 0 , 0 , 0 , 0 , 0 ";

class LogPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRunRecords();
    ASSERT_FALSE(dir_.path.empty());
  }
  void TearDown() override { ResetRunRecords(); }

  void WriteLog(const std::string& name, const Lines& lines) {
    testing::WriteFile(dir_.File(name), JoinCrLf(lines));
  }
  /// Writes Binkley.Log from `lines` and runs the pass over it.
  void Run(const Lines& lines) {
    WriteLog("Binkley.Log", lines);
    RunLogPass();
  }
  Lines Read(const char* name) { return SplitCrLf(testing::ReadFile(dir_.File(name))); }
  /// The message records, with the end marker checked and left out.
  Lines Messages() {
    Lines lines = Read(kMessageTemp);
    EXPECT_FALSE(lines.empty());
    if (lines.empty()) return lines;
    EXPECT_EQ(lines.back(), kEndMarker);
    lines.pop_back();
    EXPECT_EQ(static_cast<int64_t>(lines.size()), run.passTotals.messageRecordCount);
    return lines;
  }
  Lines Files() { return Read(kFileTemp); }
  /// The cost file after its six heading lines.
  Lines Costs() {
    Lines lines = Read(kCostTemp);
    EXPECT_GE(lines.size(), 6u);
    for (size_t i = 0; i < 6 && i < lines.size(); ++i)
      EXPECT_EQ(lines[i], run.texts.lines[kCostsHeading + i]);
    return Lines(lines.begin() + std::min<std::ptrdiff_t>(6, std::ssize(lines)), lines.end());
  }
  Lines Details() { return Read(kDetailTemp); }

  testing::TempDir dir_{true};
};

}  // namespace tlvx
