// The lines of the message transfer detail.
#include "analyser/report/mail_detail.h"

#include <gtest/gtest.h>

#include <string>

#include "analyser/run/run_records.h"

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

}  // namespace
}  // namespace tlvx
