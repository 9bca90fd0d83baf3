// Test support for the report sections: a fixture that starts every test
// with fresh run records and default texts, a memory report sink and a fresh
// current directory for the input files, plus helpers to read the produced
// report back line by line and to write expectations with box characters.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "analyser/report/report_frame.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "common/text_sink.h"
#include "tests/support/test_support.h"

namespace tlvx::testing {

class SectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRunRecords();
    OpenMemorySink(reportSink);
    ASSERT_FALSE(dir_.path.empty()) << "no temporary directory";
    dir_.Enter();
  }
  void TearDown() override {
    AbandonSink(reportSink);
    OpenMemorySink(reportSink);
  }

  // The report text split at CR LF; a last piece without CR LF is kept.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    const std::string& text = reportSink.buffer;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find("\r\n", start);
      if (end == std::string::npos) {
        lines.push_back(text.substr(start));
        break;
      }
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }

  TempDir dir_;
};

inline std::string Blanks(size_t n) { return std::string(n, ' '); }

// Turns the box characters of an expectation written in UTF-8 into the
// single code-page-437 bytes the report holds; other bytes stay.
inline std::string Cp437(std::string_view utf8) {
  static const struct {
    std::string_view glyph;
    char code;
  } kBox[] = {
      {"\u2502", '\xB3'}, {"\u2500", '\xC4'}, {"\u251C", '\xC3'}, {"\u2524", '\xB4'},
      {"\u250C", '\xDA'}, {"\u2510", '\xBF'}, {"\u2514", '\xC0'}, {"\u2518", '\xD9'},
      {"\u252C", '\xC2'}, {"\u2534", '\xC1'}, {"\u2550", '\xCD'}, {"\u2558", '\xD4'},
      {"\u255B", '\xBE'}, {"\u2591", '\xB0'}, {"\u255E", '\xC6'}, {"\u2561", '\xB5'},
      {"\u2564", '\xD1'}, {"\u2567", '\xCF'},
  };
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    bool mapped = false;
    for (const auto& box : kBox) {
      if (utf8.substr(i, box.glyph.size()) == box.glyph) {
        out += box.code;
        i += box.glyph.size();
        mapped = true;
        break;
      }
    }
    if (!mapped) out += utf8[i++];
  }
  return out;
}

}  // namespace tlvx::testing
