// The lines of the message transfer detail.
#include "analyser/report/mail_detail.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "analyser/report/report_frame.h"
#include "analyser/report/report_sections.h"
#include "analyser/run/run_records.h"
#include "analyser/run/section_rows.h"
#include "common/number_format.h"
#include "tests/support/test_support.h"

namespace tlvx {
namespace {

TEST(MailDetail, OneLinePerRecordInFileOrder) {
  ResetRunRecords();
  struct Case {
    std::string record;
    std::string line;
  } cases[] = {
      {"1:100/200      ,10:01:10, 1000 , 300 , 0 , 0 ",
       "\xB3"
       "1:100/200      "
       " "
       "10:01:10"
       "    "
       "      1,000"
       "    "
       " 300"
       "      "
       "          0"
       "   "
       "   0"
       "   "
       "\xB3"},
      {"1:100/200      ,10:01:21, 0 , 0 , 1500 , 2400 ",
       "\xB3"
       "1:100/200      "
       " "
       "10:01:21"
       "    "
       "          0"
       "    "
       "   0"
       "      "
       "      1,500"
       "   "
       "2400"
       "   "
       "\xB3"},
      // A figure too wide for its mask shifts the rest of its line only.
      {"Unknown        ,23:59:59, 0 , 0 , 1234567890 , 12000 ",
       "\xB3"
       "Unknown        "
       " "
       "23:59:59"
       "    "
       "          0"
       "    "
       "   0"
       "      "
       "%1,234,567,890"
       "   "
       "%12000"
       "   "
       "\xB3"},
  };
  std::string all;
  std::string expected;
  for (const Case& c : cases) {
    all += c.record + "\r\n";
    expected += c.line + "\r\n";
  }
  TextSource source;
  OpenMemorySource(source, all);
  TextSink sink;
  OpenMemorySink(sink);
  EXPECT_EQ(WriteDetailRows(source, sink), 3);
  EXPECT_EQ(sink.buffer, expected);
}

TEST(MailDetail, EmptyFileWritesNoRow) {
  TextSource source;
  OpenMemorySource(source, "");
  TextSink sink;
  OpenMemorySink(sink);
  EXPECT_EQ(WriteDetailRows(source, sink), 0);
  EXPECT_EQ(sink.buffer, "");
}

// Many rows, some too wide for their masks, in both layouts: the section
// is the same on one thread and on several, and every row is handed on in
// file order.
TEST(MailDetail, SeveralThreadsWriteWhatOneWrites) {
  testing::TempDir dir(true);
  std::mt19937 random(9);
  const char* const nodes[] = {"1:100/200      ", "Unknown        ", "2:5020/10421.170"};
  const int64_t figures[] = {0, 5, 1000, 99999, 1234567890, 12000};
  std::string file;
  for (int i = 0; i < 20000; ++i) {
    file += nodes[random() % std::size(nodes)];
    file += ",10:01:" + std::to_string(10 + random() % 50);
    for (int k = 0; k < 4; ++k) {
      file += ',';
      AppendNumber(file, figures[random() % std::size(figures)]);
    }
    file += "\r\n";
  }
  testing::WriteFile(kDetailTemp, file);
  static int handed = 0;
  for (const bool wide : {false, true}) {
    std::string single;
    for (const int threads : {1, 4}) {
      ResetRunRecords();
      run.state.wideLayout = wide;
      run.options.threads = threads;
      run.rows.row = [](Section, RowValues) { ++handed; };
      handed = 0;
      OpenMemorySink(reportSink);
      WriteMailDetail();
      EXPECT_EQ(20000, handed);
      if (threads == 1) {
        single = reportSink.buffer;
      } else {
        EXPECT_TRUE(single == reportSink.buffer) << "wide " << wide;
      }
    }
  }
  OpenMemorySink(reportSink);
  ResetRunRecords();
}

}  // namespace
}  // namespace tlvx
