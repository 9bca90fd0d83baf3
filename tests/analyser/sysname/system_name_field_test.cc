#include "analyser/sysname/system_name_field.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/test_support.h"

namespace tlvx {
namespace {

const std::string kDelivered = "R^Not Defined@^&^&^&^&^&^&^&^&^&^&^&^&^&^&^&";

TEST(SystemNameField, DeliveredFieldIsCarriedAsItStands) {
  ASSERT_EQ(kSystemNameFieldSize, kDelivered.size());
  EXPECT_EQ(kDelivered, SystemNameField());
  EXPECT_EQ(std::string("R^"), SystemNameMarker());
}

// The -SN update finds the field as the first marker in the program file,
// so nothing before it may hold "R^", and the delivered text must exist
// once only (a second copy would not be updated).
TEST(SystemNameField, FieldIsTheFirstMarkerInTheProgramFile) {
  const std::string image = testing::ReadFile(TOLVEX_BIN);
  ASSERT_FALSE(image.empty()) << TOLVEX_BIN;
  const size_t first = image.find(SystemNameMarker());
  ASSERT_NE(std::string::npos, first);
  EXPECT_EQ(kDelivered, image.substr(first, kSystemNameFieldSize));
  EXPECT_EQ(std::string::npos, image.find(kDelivered, first + 1));
}

// Started as a patched copy of this test program by the test below: the
// copy writes the field as it sees it to the named file and stops.
const bool probeDone = [] {
  if (const char* out = getenv("TLVX_FIELD_PROBE")) {
    testing::WriteFile(out, std::string(SystemNameField()));
    std::_Exit(0);
  }
  return false;
}();

// The field must be taken from the program file at run time: a copy whose
// name area was rewritten on disk shows the new bytes.
TEST(SystemNameField, RunningProgramReadsTheFieldFromItsFile) {
  testing::TempDir dir;
  const std::string copy = dir.File("patched");
  std::string image = testing::ReadFile("/proc/self/exe");
  const size_t first = image.find(SystemNameMarker());
  ASSERT_NE(std::string::npos, first);
  ASSERT_EQ(kDelivered, image.substr(first, kSystemNameFieldSize));
  image.replace(first + kSystemNameAreaOffset, 4, "Abc@");
  testing::WriteFile(copy, image);
  chmod(copy.c_str(), 0755);

  const std::string probe = dir.File("field");
  const std::string command = "TLVX_FIELD_PROBE='" + probe + "' '" + copy + "' > /dev/null 2>&1";
  EXPECT_EQ(0, std::system(command.c_str()));
  EXPECT_EQ("R^Abc@Defined@^&^&^&^&^&^&^&^&^&^&^&^&^&^&^&", testing::ReadFile(probe));
}

std::string WithName(const std::string& field, const std::string& stored) {
  std::string text = field;
  text.replace(kSystemNameAreaOffset, stored.size(), stored);
  return text;
}

TEST(SystemNameField, ReadingRules) {
  const std::string threeLetters = WithName(kDelivered, "Abc@");
  const std::string longName = WithName(kDelivered, "The Long Name Board@");
  struct Case {
    const char* what;
    std::string field;
    bool hasName;
    std::string name;
  };
  const Case cases[] = {
      {"delivered", kDelivered, false, ""},
      {"three letters over the delivered text", threeLetters, true, "Abc"},
      {"short name over a long one", WithName(longName, "XY@"), true, "XY"},
      {"blanks only, stored as @ alone", WithName(kDelivered, "@"), true, ""},
      {"name holding @ is cut there", WithName(kDelivered, "Joe@Home@"), true, "Joe"},
      {"name Not Defined counts as none", WithName(threeLetters, "Not Defined@"), false, ""},
      {"no @ at all", "R^" + std::string(42, '^'), false, ""},
      {"full 40 characters", WithName(kDelivered, std::string(40, 'N') + "@"), true,
       std::string(40, 'N')},
  };
  for (const Case& c : cases) {
    std::string name = "unchanged";
    EXPECT_EQ(c.hasName, SystemNameFromField(c.field, name)) << c.what;
    if (c.hasName) {
      EXPECT_EQ(c.name, name) << c.what;
    }
  }
}

}  // namespace
}  // namespace tlvx
