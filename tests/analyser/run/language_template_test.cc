// The language-file template shipped in share/ must stay the program's own
// texts: read as it stands it changes no entry, for either mailer tag.  The
// nine heading lines whose built-in text ends in a blank stand behind ";"
// (a language line cannot end in a blank); with the ";" removed they must
// give the built-in line less that blank, so the commented copies cannot
// drift either.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "tests/support/test_support.h"

namespace tlvx {
namespace {

const std::string kTemplate = std::string(TOLVEX_SOURCE_DIR) + "/share/TolvexE.LNG.template";

// Every text of both tables by its keyword, so a difference names its entry.
std::map<std::string, std::string> AllTexts() {
  std::map<std::string, std::string> all = {{"RPTTI", run.texts.rptti}, {"STRLG", run.texts.strlg},
                                            {"ENDLG", run.texts.endlg}, {"HRSTO", run.texts.hrsto},
                                            {"HOURS", run.texts.hours}, {"CREDF", run.texts.credf},
                                            {"BKDTI", run.texts.bkdti}};
  for (int n = 1; n <= 50; ++n) {
    char key[8];
    std::snprintf(key, sizeof key, "RPT%02d", n);
    all[key] = run.texts.lines[n - 1];
  }
  for (int p = 0; p < kPatternCount; ++p) {
    const std::string key(PatternKeyword(static_cast<Pattern>(p)));
    all[key + " message"] = run.patterns.message[p];
    all[key + " text"] = run.patterns.text[p];
  }
  return all;
}

// The built-in tables as the driver has them before the language file.
std::map<std::string, std::string> BuiltInTexts(const std::string& mailerTag) {
  ResetRunRecords();
  run.options.mailerTag = mailerTag;
  SetDefaultTexts();
  BuildLogPatterns(mailerTag);
  return AllTexts();
}

std::map<std::string, std::string> TextsAfterLoading(const std::string& path) {
  run.options.languageFile = path;
  LoadLanguageFile();
  return AllTexts();
}

void ExpectSameTexts(const std::map<std::string, std::string>& expected,
                     const std::map<std::string, std::string>& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  for (const auto& [key, text] : expected) {
    auto found = actual.find(key);
    ASSERT_NE(found, actual.end()) << key;
    EXPECT_EQ(found->second, text) << key;
  }
}

std::vector<std::string> TemplateLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < bytes.size()) {
    size_t end = bytes.find("\r\n", from);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(from, end - from));
    from = end + 2;
  }
  return lines;
}

bool IsCommentedHeadingLine(const std::string& line) {
  return line.size() > 6 && line.compare(0, 4, ";RPT") == 0;
}

// Leaves the tables as the other tests expect to find them.
class LanguageTemplate : public ::testing::Test {
 protected:
  void TearDown() override { ResetRunRecords(); }
};

TEST_F(LanguageTemplate, ReadAsItStandsChangesNoText) {
  ASSERT_TRUE(testing::Exists(kTemplate)) << kTemplate;
  for (const char* tag : {"BINK", "MILQ"}) {
    SCOPED_TRACE(tag);
    const auto builtIn = BuiltInTexts(tag);
    ExpectSameTexts(builtIn, TextsAfterLoading(kTemplate));
  }
}

TEST_F(LanguageTemplate, CommentedHeadingLinesAreTheBuiltInLinesLessTheirLastBlank) {
  const auto builtIn = BuiltInTexts("BINK");
  std::string uncommented;
  int commented = 0;
  for (const std::string& line : TemplateLines(testing::ReadFile(kTemplate))) {
    if (IsCommentedHeadingLine(line)) {
      uncommented += line.substr(1);
      ++commented;
    } else {
      uncommented += line;
    }
    uncommented += "\r\n";
  }
  EXPECT_EQ(commented, 9);
  testing::TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  testing::WriteFile(dir.File("Uncommented.LNG"), uncommented);

  auto expected = builtIn;
  for (int n = 15; n <= 23; ++n) {
    std::string& text = expected["RPT" + std::to_string(n)];
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), ' ') << n;
    text.pop_back();
  }
  ExpectSameTexts(expected, TextsAfterLoading(dir.File("Uncommented.LNG")));
}

TEST_F(LanguageTemplate, ListsEveryKeywordOnceWithCrLfLineEnds) {
  const std::string bytes = testing::ReadFile(kTemplate);
  ASSERT_FALSE(bytes.empty());
  ASSERT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) {
    ASSERT_TRUE(at > 0 && bytes[at - 1] == '\r') << "line end without CR at byte " << at;
  }

  BuiltInTexts("BINK");
  std::map<std::string, int> seen;
  for (const auto& [key, text] : AllTexts()) seen[key.substr(0, 5)] = 0;
  ASSERT_EQ(seen.size(), 83u);

  for (const std::string& line : TemplateLines(bytes)) {
    const std::string keyLine = IsCommentedHeadingLine(line) ? line.substr(1) : line;
    if (keyLine.size() < 5) continue;
    auto found = seen.find(keyLine.substr(0, 5));
    if (found != seen.end()) ++found->second;
  }
  for (const auto& [key, count] : seen) EXPECT_EQ(count, 1) << key;
}

}  // namespace
}  // namespace tlvx
