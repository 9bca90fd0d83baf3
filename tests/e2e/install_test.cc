// Installing from the build directory into a scratch prefix, then using the
// installed programs the way a sysop would: the three programs one after the
// other on the sample log, the installed language-file template named with
// LNG= (it must leave the report exactly as the built-in texts make it).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace {

using tlvx::testing::Exists;
using tlvx::testing::ReadFile;
using tlvx::testing::TempDir;

using tlvx::testing::CommandResult;
using tlvx::testing::RunCommand;

bool OnPath(const std::string& program) {
  return RunCommand("command -v " + program + " >/dev/null 2>&1").exitCode == 0;
}

// The programs are built at the top of the build directory.
std::string BuildDirectory() { return std::filesystem::path(TOLVEX_BIN).parent_path().string(); }

CommandResult RunIn(const std::string& dir, const std::string& program, const std::string& args) {
  return RunCommand("cd '" + dir + "' && exec '" + program + "' " + args + " </dev/null 2>&1");
}

TEST(Install, InstalledProgramsManualPagesAndTemplateWork) {
  if (!OnPath("cmake")) GTEST_SKIP() << "cmake is not on PATH";
  const std::string build = BuildDirectory();
  if (!Exists(build + "/cmake_install.cmake")) GTEST_SKIP() << "no install rules in " << build;

  // Its name holds no "-", which matters for the path given with LNG=.
  const TempDir root;
  ASSERT_FALSE(root.path.empty());
  const std::string prefix = root.path + "/prefix";
  const CommandResult install =
      RunCommand("cmake --install '" + build + "' --prefix '" + prefix + "' 2>&1");
  ASSERT_EQ(install.exitCode, 0) << install.output;

  for (const char* file : {"bin/tolvex", "bin/tlvxconn", "bin/tlvxrpts", "share/man/man1/tolvex.1",
                           "share/man/man1/tlvxconn.1", "share/man/man1/tlvxrpts.1",
                           "share/tolvex/TolvexE.LNG.template"}) {
    EXPECT_TRUE(Exists(prefix + "/" + file)) << file;
  }
  // Beside the program the template would be read as the default language file.
  EXPECT_FALSE(Exists(prefix + "/bin/TolvexE.LNG"));
  // Installed as they stand in the source tree, where the manual page tests
  // check that they render.
  for (const char* pair :
       {"share/tolvex/TolvexE.LNG.template|share/TolvexE.LNG.template",
        "share/man/man1/tolvex.1|man/tolvex.1", "share/man/man1/tlvxconn.1|man/tlvxconn.1",
        "share/man/man1/tlvxrpts.1|man/tlvxrpts.1"}) {
    const std::string both = pair;
    const size_t bar = both.find('|');
    EXPECT_EQ(ReadFile(prefix + "/" + both.substr(0, bar)),
              ReadFile(std::string(TOLVEX_SOURCE_DIR) + "/" + both.substr(bar + 1)))
        << both;
  }

  const std::string log = ReadFile(std::string(TOLVEX_SOURCE_DIR) + "/examples/Binkley.Log");
  ASSERT_FALSE(log.empty());

  // The evening run: report with data file, connect table, part files.
  const std::string plain = root.path + "/plain";
  std::filesystem::create_directory(plain);
  tlvx::testing::WriteFile(plain + "/Binkley.Log", log);
  const CommandResult report = RunIn(plain, prefix + "/bin/tolvex", "-D");
  ASSERT_EQ(report.exitCode, 0) << report.output;
  EXPECT_EQ(report.output.find("Using : "), std::string::npos) << "a language file was read";
  const CommandResult connect = RunIn(plain, prefix + "/bin/tlvxconn", "");
  EXPECT_EQ(connect.exitCode, 0) << connect.output;
  const CommandResult split = RunIn(plain, prefix + "/bin/tlvxrpts", "");
  EXPECT_EQ(split.exitCode, 0) << split.output;
  for (const char* file :
       {"TLVXRpt.Txt", "TLVXRpt.Dat", "TLVXConn.Txt", "TLVXRpt1.Txt", "TLVXRpt4.Txt"}) {
    EXPECT_TRUE(Exists(plain + "/" + file)) << file;
  }

  // The same run with the installed template: read, and not a byte changed.
  // The path is given relative and in the case the option line turns it into.
  const std::string translated = root.path + "/template";
  std::filesystem::create_directory(translated);
  tlvx::testing::WriteFile(translated + "/Binkley.Log", log);
  const CommandResult withTemplate = RunIn(translated, prefix + "/bin/tolvex",
                                           "-D LNG=../prefix/share/tolvex/TolvexE.LNG.template");
  ASSERT_EQ(withTemplate.exitCode, 0) << withTemplate.output;
  EXPECT_NE(withTemplate.output.find("Using : "), std::string::npos) << withTemplate.output;
  EXPECT_EQ(ReadFile(translated + "/TLVXRpt.Txt"), ReadFile(plain + "/TLVXRpt.Txt"));
  EXPECT_EQ(ReadFile(translated + "/TLVXRpt.Dat"), ReadFile(plain + "/TLVXRpt.Dat"));
}

}  // namespace
