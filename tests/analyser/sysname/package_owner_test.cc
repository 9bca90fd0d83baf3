/*
 * Checks that a file installed by a package yields that package's name, while an unowned file or a
 * relative path yields an empty string.
 */
#include "analyser/sysname/package_owner.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace tlvx {
namespace {

TEST(PackageOwner, AsDpkgTellsIt) {
  if (!testing::Exists("/usr/bin/dpkg-query")) GTEST_SKIP() << "no dpkg here";
  testing::TempDir dir;
  testing::WriteFile(dir.File("tolvex"), "program\n");
  EXPECT_EQ("dpkg", OwningPackage("/usr/bin/dpkg-query"));
  EXPECT_EQ("", OwningPackage(dir.File("tolvex")));
  EXPECT_EQ("", OwningPackage("relative/tolvex"));
}

}  // namespace
}  // namespace tlvx
