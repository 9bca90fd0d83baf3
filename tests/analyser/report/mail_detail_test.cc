// The lines of the message transfer detail.
#include "analyser/report/mail_detail.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "analyser/report/record_fields.h"
#include "analyser/report/report_frame.h"
#include "analyser/report/report_sections.h"
#include "analyser/run/run_records.h"
#include "analyser/run/section_rows.h"
#include "common/number_format.h"
#include "common/text_source.h"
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
  TextSink sink;
  OpenMemorySink(sink);
  EXPECT_EQ(WriteDetailRows(all, sink), 3);
  EXPECT_EQ(sink.buffer, expected);
}

TEST(MailDetail, EmptyFileWritesNoRow) {
  TextSink sink;
  OpenMemorySink(sink);
  EXPECT_EQ(WriteDetailRows("", sink), 0);
  EXPECT_EQ(sink.buffer, "");
}

// Figures at the edges of their masks, negative ones and fields not in the
// log pass's form: the rows made a block at a time are those of the one-row
// writer given the figures in that form.
TEST(MailDetail, FiguresAsTheOneRowWriterHasThem) {
  ResetRunRecords();
  const char* const figures[] = {
      " 0 ",     " 9 ",         " 10 ", " 999 ",  " 1000 ",       " 9999 ",
      " 10000 ", " 999999999 ", "-1 ",  "-5000 ", " 1000000000 ", " 123456789012345 ",
      "  42 ",   " 7",          "",     " 1.5E3 "};
  std::string file;
  std::string expected;
  TextSink one;
  OpenMemorySink(one);
  for (const char* a : figures) {
    for (const char* b : {" 0 ", " 9999 ", " 10000 "}) {
      const std::string record =
          std::string("1:100/200      ,10:01:10,") + a + "," + b + "," + b + "," + a;
      file += record + "\r\n";
      // The same figures as the log pass writes them.
      std::string canonical = "1:100/200      ,10:01:10";
      for (const char* f : {a, b, b, a}) {
        canonical += ',';
        AppendNumber(canonical, IntegerValue(f));
      }
      WriteDetailRow(one, canonical);
    }
  }
  TextSink blocks;
  OpenMemorySink(blocks);
  EXPECT_EQ(WriteDetailRows(file, blocks, 100), static_cast<int64_t>(std::size(figures) * 3));
  EXPECT_EQ(blocks.buffer, one.buffer);
}

// The file is read in blocks cut at line ends: whatever the block size,
// the rows are those of the lines ReadLine gives, line ends of every kind,
// NULs, a Ctrl-Z and a last line without its end included.
TEST(MailDetail, BlocksGiveTheLinesOfReadLine) {
  ResetRunRecords();
  const std::string a = "1:100/200      ,10:01:10, 1000 , 300 , 0 , 0 ";
  const std::string b = "2:5020/10421.170,10:01:21, 0 , 0 , 1500 , 2400 ";
  const std::string cases[] = {
      a + "\r\n" + b + "\r\n",
      a + "\n" + b + "\r" + a,
      a + "\r\r\n\n" + b + "\n\r",
      a + "\r\n" + std::string("\0\0", 2) + b.substr(0, 9) + std::string(1, '\0') + b.substr(9) +
          "\r\n" + std::string("\0", 1),
      a + "\r\n" + b + "\x1A" + a + "\r\n",
      a + "\r\n" + b.substr(0, 20) + "\x1A",
      "\r\n\r\n",
      // Lines longer than what a block reads ahead for its last line's end.
      a + "\r\n" + std::string(9000, '7') + b + "\r\n" + b,
      b + "\n" + std::string(6000, 'x') + "\x1A" + std::string(6000, 'y') + "\r\n" + a,
  };
  for (const std::string& text : cases) {
    std::string expected;
    int64_t lines = 0;
    {
      TextSource source;
      OpenMemorySource(source, text);
      TextSink sink;
      OpenMemorySink(sink);
      std::string line;
      while (!AtEnd(source)) {
        ReadLineInto(source, line);
        if (line.empty()) continue;
        WriteDetailRow(sink, line);
        ++lines;
      }
      expected = sink.buffer;
    }
    for (const size_t block : {size_t{1}, size_t{2}, size_t{5}, size_t{47}, size_t{4096}}) {
      TextSink sink;
      OpenMemorySink(sink);
      EXPECT_EQ(WriteDetailRows(text, sink, block), lines) << block;
      EXPECT_TRUE(sink.buffer == expected) << "block " << block << " case " << &text - cases;
    }
  }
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
