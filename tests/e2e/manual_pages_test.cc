// The manual pages in man/ format without a single warning, on the
// typesetter's default device and on a terminal, and read with man -l as a
// user would; the analyser's page describes every switch of its help
// screen.  Machines without groff or man skip those checks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/test_support.h"

namespace {

const std::string kManDir = std::string(TOLVEX_SOURCE_DIR) + "/man/";

using tlvx::testing::CommandResult;
using tlvx::testing::RunCommand;

TEST(ManualPages, FormatWithoutWarnings) {
  if (RunCommand("command -v groff >/dev/null 2>&1").exitCode != 0) {
    GTEST_SKIP() << "groff is not installed";
  }
  for (const char* page : {"tolvex.1", "tlvxconn.1", "tlvxrpts.1"}) {
    for (const char* device : {"", "-Tutf8 "}) {
      SCOPED_TRACE(std::string(page) + " " + device);
      ASSERT_TRUE(tlvx::testing::Exists(kManDir + page));
      // -ww turns every warning on; -z formats and throws the output away.
      const CommandResult run =
          RunCommand("groff -man -ww -z " + std::string(device) + "'" + kManDir + page + "' 2>&1");
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_EQ(run.output, "");
    }
  }
}

TEST(ManualPages, RenderWithManWithoutWarnings) {
  if (RunCommand("command -v man >/dev/null 2>&1").exitCode != 0) {
    GTEST_SKIP() << "man is not installed";
  }
  for (const char* page : {"tolvex.1", "tlvxconn.1", "tlvxrpts.1"}) {
    SCOPED_TRACE(page);
    const std::string run =
        "MANWIDTH=80 MANPAGER=cat PAGER=cat man --warnings -l '" + kManDir + page + "'";
    const CommandResult problems = RunCommand(run + " 2>&1 >/dev/null");
    EXPECT_EQ(problems.exitCode, 0);
    EXPECT_EQ(problems.output, "");
    const CommandResult text = RunCommand(run + " 2>/dev/null");
    EXPECT_NE(text.output.find("SYNOPSIS"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("EXIT STATUS"), std::string::npos) << text.output;
  }
}

TEST(ManualPages, AnalyserPageDescribesEverySwitch) {
  const std::string page = tlvx::testing::ReadFile(kManDir + "tolvex.1");
  ASSERT_FALSE(page.empty());
  // As the switches stand in the page's roff source ("\-" is a minus).
  for (const char* option :
       {".B \\-BBS", ".B \\-D\n", ".BI \\-EXN,", ".B \\-H\n", ".B \\-KTF", ".B \\-L\n", ".B \\-LL",
        ".B \\-MD", ".B \\-MT", ".B \\-NHA", ".B \\-SN", ".BI \\-SUP,",
        ".BI LNG=", ".BI LOG=", ".BI SP=", ".BI @"}) {
    EXPECT_NE(page.find(std::string(".TP\n") + option), std::string::npos) << option;
  }
}

}  // namespace
