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

  for (const char* file :
       {"bin/tolvex", "bin/tlvxconn", "bin/tlvxrpts", "share/man/man1/tolvex.1.gz",
        "share/man/man1/tlvxconn.1.gz", "share/man/man1/tlvxrpts.1.gz",
        "share/tolvex/TolvexE.LNG.template", "share/doc/tolvex/copyright"}) {
    EXPECT_TRUE(Exists(prefix + "/" + file)) << file;
  }
  // Beside the program the template would be read as the default language file.
  EXPECT_FALSE(Exists(prefix + "/bin/TolvexE.LNG"));
  // Installed as they stand in the source tree, where the manual page tests
  // check that they render.
  EXPECT_EQ(ReadFile(prefix + "/share/tolvex/TolvexE.LNG.template"),
            ReadFile(std::string(TOLVEX_SOURCE_DIR) + "/share/TolvexE.LNG.template"));
  for (const char* page : {"tolvex.1", "tlvxconn.1", "tlvxrpts.1"}) {
    const CommandResult unpacked =
        RunCommand("gzip -dc '" + prefix + "/share/man/man1/" + page + ".gz'");
    EXPECT_EQ(unpacked.output, ReadFile(std::string(TOLVEX_SOURCE_DIR) + "/man/" + page)) << page;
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

// The default language file of an installed program: beside it, or else in
// the prefix's share/tolvex, where a package's program directory has no room.
TEST(Install, DefaultLanguageFileInTheDataDirectory) {
  const std::string build = BuildDirectory();
  if (!OnPath("cmake") || !Exists(build + "/cmake_install.cmake")) GTEST_SKIP() << "no install";
  const TempDir root;
  const std::string prefix = root.path + "/prefix";
  const CommandResult install =
      RunCommand("cmake --install '" + build + "' --prefix '" + prefix + "' 2>&1");
  ASSERT_EQ(install.exitCode, 0) << install.output;
  const std::string log = ReadFile(std::string(TOLVEX_SOURCE_DIR) + "/examples/Binkley.Log");
  tlvx::testing::WriteFile(root.path + "/Binkley.Log", log);
  const std::string data = prefix + "/share/tolvex/TolvexE.LNG";
  const std::string beside = prefix + "/bin/TolvexE.LNG";
  struct Case {
    const char* what;
    bool inData, beside;
    const char* title;  // the report's fourth line holds it
  };
  const Case cases[] = {
      {"none", false, false, "Log Statistics for the period"},
      {"in share/tolvex", true, false, "Statistik im Datenverzeichnis"},
      {"beside the program wins", true, true, "Statistik neben dem Programm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(data);
    std::filesystem::remove(beside);
    if (c.inData) tlvx::testing::WriteFile(data, "RPTTI Statistik im Datenverzeichnis\r\n");
    if (c.beside) tlvx::testing::WriteFile(beside, "RPTTI Statistik neben dem Programm\r\n");
    const CommandResult run = RunIn(root.path, prefix + "/bin/tolvex", "");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(std::string::npos, ReadFile(root.path + "/TLVXRpt.Txt").find(c.title));
  }
}

// The Debian package that CPack makes passes lintian: copyright, changelog,
// compressed manual pages, a description within 80 columns.
TEST(Install, DebianPackageIsLintianClean) {
  const std::string build = BuildDirectory();
  if (!Exists(build + "/CPackConfig.cmake")) GTEST_SKIP() << "no CPack configuration";
  for (const char* tool : {"cpack", "dpkg-deb", "lintian"}) {
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed (setup/need ci installs it)";
  }
  const TempDir out;
  const CommandResult pack = RunCommand("cpack -G DEB --config '" + build +
                                        "/CPackConfig.cmake' -B '" + out.path + "' 2>&1");
  ASSERT_EQ(pack.exitCode, 0) << pack.output;
  const std::string deb = out.path + "/tolvex_2.00_amd64.deb";
  ASSERT_TRUE(Exists(deb)) << pack.output;
  const CommandResult lint = RunCommand("lintian --no-tag-display-limit '" + deb + "' 2>/dev/null");
  EXPECT_EQ("", lint.output);
  const CommandResult files = RunCommand("dpkg-deb -c '" + deb + "'");
  for (const char* file :
       {"./usr/share/doc/tolvex/copyright", "./usr/share/doc/tolvex/changelog.gz",
        "./usr/share/man/man1/tolvex.1.gz", "./usr/share/tolvex/TolvexE.LNG.template"})
    EXPECT_NE(std::string::npos, files.output.find(file)) << file;
}

}  // namespace
