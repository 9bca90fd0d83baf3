// RunSorts in a directory of its own, with hand-made record files.  The
// sorts work on fixed names in the current directory, so each test moves
// into a fresh temporary directory and back out again.
#include "analyser/sort/sorts.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "analyser/run/file_store.h"
#include "analyser/run/run_records.h"
#include "common/failure.h"
#include "common/number_format.h"
#include "common/utilities.h"
#include "tests/support/test_support.h"

namespace tlvx {
namespace {

const std::string kMarker = std::string(15, '\xFE') + ", 0 , 0 , 0 , 0 , 0 , 0 , 0 ";

std::string Node(const std::string& address) {
  return address + std::string(15 - address.size(), ' ');
}

// A message record whose first counter tells the records apart.
std::string Message(const std::string& address, int tag) {
  return Node(address) + ", " + std::to_string(tag) + " , 1 , 0 , 1000 , 200 , 10 , 2 ";
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Log order of the records; 1:1/108 and 1:1/202 share a key.
const std::vector<std::string> kMessages = {
    Message("2:250/101", 1), Message("1:1/108", 2),   Message("1:105/42", 3),
    Message("1:1/202", 4),   Message("2:250/101", 5), Message("1:1/108", 6),
};

// The same records in key order, as the exchanges leave equal keys.
const std::vector<std::string> kMessagesByKey = {
    Message("1:105/42", 3), Message("2:250/101", 1), Message("2:250/101", 5),
    Message("1:1/202", 4),  Message("1:1/108", 2),   Message("1:1/108", 6),
};

std::string FileRecord(const std::string& address, const std::string& name, int bytesOut) {
  std::string padded = name + std::string(12 - name.size(), ' ');
  return Node(address) + "," + padded + ", " + std::to_string(bytesOut) + " , 0 , 1500 ";
}

const std::vector<std::string> kFiles = {
    FileRecord("2:250/101", "NODELIST.Z99", 5000),
    FileRecord("1:105/42", "files.bbs", 10),
    FileRecord("1:105/42", "FILES.BBS", 10),
    FileRecord("2:250/101", "NODELIST.Z99", 500),
    FileRecord("1:105/4",
               "\x81"
               "BER.TXT",
               7),
};

class RunSortsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRunRecords();
    const char* path = getenv("PATH");
    savedPath_ = path != nullptr ? path : "";
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    ResetRunRecords();
  }

  // The record files as the log pass leaves them.
  void WriteRecordFiles(const std::string& fileRecords) {
    testing::WriteFile(kMessageTemp, Lines(kMessages) + kMarker + "\r\n");
    testing::WriteFile(kFileTemp, fileRecords);
    testing::WriteFile(kCostTemp, "heading\r\n");
    run.state.messageRecordsWritten = true;
    run.state.fileRecordsWritten = true;
    run.passTotals.messageRecordCount = static_cast<int64_t>(kMessages.size());
  }

  // A program in the test directory, found on PATH by its lower-case name.
  void AddProgram(const std::string& name, const std::string& script) {
    const std::string path = dir_.File(name);
    testing::WriteFile(path, "#!/bin/sh\n" + script + "\n");
    chmod(path.c_str(), 0755);
    setenv("PATH", (dir_.path + ":" + savedPath_).c_str(), 1);
  }

  void UseExternal(const std::string& program) {
    run.options.internalSort = false;
    run.options.sortProgram = program;
  }

  testing::TempDir dir_{true};
  std::string savedPath_;
};

std::string SortedFileRecords() {
  std::vector<std::string> sorted = kFiles;
  std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
  });
  return Lines(sorted);
}

TEST_F(RunSortsTest, InternalSortsWriteBothSortedFiles) {
  // The last file record has no line end: it is counted, sorted and ended.
  std::string files = Lines(kFiles);
  files.resize(files.size() - 2);
  WriteRecordFiles(files);

  RunSorts();

  EXPECT_EQ(Lines(kMessagesByKey) + kMarker + "\r\n", testing::ReadFile(kMessageSorted));
  const std::string expectedFiles = Lines({kFiles[4], kFiles[2], kFiles[1], kFiles[3], kFiles[0]});
  EXPECT_EQ(expectedFiles, testing::ReadFile(kFileSorted));
  EXPECT_EQ(SortedFileRecords(), expectedFiles);
  ASSERT_TRUE(testing::Exists(kRowTemp));
  EXPECT_EQ("", testing::ReadFile(kRowTemp));
  EXPECT_FALSE(run.state.externalSortStarted);
}

TEST_F(RunSortsTest, InternalSortOfOneRecordAndOnlyWhatWasWritten) {
  testing::WriteFile(kMessageTemp, Message("1:105/42", 1) + "\r\n" + kMarker + "\r\n");
  run.state.messageRecordsWritten = true;
  run.passTotals.messageRecordCount = 1;

  RunSorts();

  EXPECT_EQ(Message("1:105/42", 1) + "\r\n" + kMarker + "\r\n", testing::ReadFile(kMessageSorted));
  EXPECT_FALSE(testing::Exists(kFileSorted));  // no file records, no file sort
}

TEST_F(RunSortsTest, MissingRecordLineIsInputPastEnd) {
  testing::WriteFile(kMessageTemp, Message("1:105/42", 1) + "\r\n");
  run.state.messageRecordsWritten = true;
  run.passTotals.messageRecordCount = 2;
  try {
    RunSorts();
    FAIL() << "no failure";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(62, failure.number);
  }
}

// Odd bytes in the message file follow the line rules of the record
// files; the records share one address, so no exchange reorders them.
TEST_F(RunSortsTest, MessageLinesKeepTheLineRules) {
  const std::string a = Message("1:1/108", 1);
  const std::string b = Message("1:1/108", 2);
  const std::string longLine = Message("1:1/108", 3) + std::string(3 << 20, 'x');
  struct Case {
    const char* what;
    std::string bytes;
    int64_t count;
    std::string sorted;
  };
  const Case cases[] = {
      {"NULs are dropped",
       a.substr(0, 3) + std::string(1, '\0') + a.substr(3) + "\r\n" + b + "\r\n", 2, Lines({a, b})},
      {"an LF stays inside the line", a + "\n" + b + "\r\n", 1, Lines({a + "\n" + b})},
      {"a CR after an LF stays too", a + "\n\r" + b + "\r\n", 1, Lines({a + "\n\r" + b})},
      {"a CR alone ends a line", a + "\r" + b + "\r\n", 2, Lines({a, b})},
      {"Ctrl-Z ends the last line", a + "\r\n" + b + "\x1A" + a + "\r\n", 2, Lines({a, b})},
      {"the file end ends the last line", a + "\r\n" + b, 2, Lines({a, b})},
      {"a line longer than a read block", a + "\r\n" + longLine + "\r\n" + b + "\r\n", 3,
       Lines({a, longLine, b})},
  };
  for (const Case& c : cases) {
    testing::WriteFile(kMessageTemp, c.bytes);
    run.state.messageRecordsWritten = true;
    run.passTotals.messageRecordCount = c.count;
    RunSorts();
    EXPECT_EQ(c.sorted + kMarker + "\r\n", testing::ReadFile(kMessageSorted)) << c.what;
  }
}

// File records in byte order whatever their first eight bytes hold: short
// lines, lines that part only later, prefixes of others, high bytes.
TEST_F(RunSortsTest, FileRecordsInByteOrder) {
  std::vector<std::string> lines = {
      "1:1/108        ,B.TXT",
      "1:1/108        ,A.TXT",
      "1:1/108",
      "1:1/10",
      "",
      "\x81x",
      "1:1/1089",
      "1:1/108\x81",
      "1:1/108 ",
      "zz",
      "1:1/108        ,A.TXT",
      "1:1/108        ,A.TX",
      "12345678",
      "123456789",
      "1234567",
      "12345678ABCDEFGH",
      "12345678ABCDEFG",
      "12345678ABCDEFGHI",
      "12345678ABCDEFGH",
      "12345678\xFF",
  };
  // Many lines that share long beginnings and part anywhere.
  std::mt19937 random(11);
  for (int i = 0; i < 2000; ++i) {
    std::string line = "1:1/10" + std::to_string(random() % 3) + "        ,FILE";
    line.resize(random() % (line.size() + 12), 'x');
    for (unsigned k = random() % 4; k > 0; --k) line += static_cast<char>("AB\x80"[random() % 3]);
    lines.push_back(line);
  }
  std::vector<std::string> sorted = lines;
  std::sort(sorted.begin(), sorted.end());  // std::string compares unsigned bytes
  testing::WriteFile(kFileTemp, Lines(lines));
  run.state.fileRecordsWritten = true;
  RunSorts();
  EXPECT_EQ(Lines(sorted), testing::ReadFile(kFileSorted));
}

// A file of the pass's own record lines is sorted through the held store
// (in sorted runs past its budget): the same bytes as the line sort.
TEST_F(RunSortsTest, RecordLinesSortedThroughTheStoreAsTexts) {
  std::mt19937 random(17);
  const char* const nodes[] = {"1:1/108        ", "1:1/10         ", "2:5020/10421.170",
                               "Unknown        ", " 1:1/108       "};
  const int64_t numbers[] = {0, 5, 12, 120000, -3, 4294967296, 65535};
  std::vector<std::string> lines;
  for (int i = 0; i < 5000; ++i) {
    std::string line = nodes[random() % std::size(nodes)];
    line += ",F" + std::to_string(random() % 300) + (random() % 5 == 0 ? ".TAR.GZ.PART" : ".Z");
    if (line.size() < 28) line.resize(28, ' ');
    for (int k = 0; k < 3; ++k) {
      line += ',';
      AppendNumber(line, numbers[random() % std::size(numbers)]);
    }
    lines.push_back(line);
  }
  std::vector<std::string> sorted = lines;
  std::sort(sorted.begin(), sorted.end());
  for (const size_t budget : {size_t{0}, size_t{4096}}) {
    SetHeldFileBudget(budget);
    testing::WriteFile(kFileTemp, Lines(lines));
    run.state.fileRecordsWritten = true;
    RunSorts();
    EXPECT_EQ(Lines(sorted), testing::ReadFile(kFileSorted)) << budget;
  }
  SetHeldFileBudget(0);
}

// A byte-order line sort groups each address and keeps the end marker last;
// the file records come out exactly as the built-in sort writes them.
TEST_F(RunSortsTest, ExternalSortProgramNamedInUpperCase) {
  WriteRecordFiles(Lines(kFiles));
  UseExternal("SORT");

  RunSorts();

  std::vector<std::string> byText = kMessages;
  std::sort(byText.begin(), byText.end());
  EXPECT_EQ(Lines(byText) + kMarker + "\r\n", testing::ReadFile(kMessageSorted));
  EXPECT_EQ(SortedFileRecords(), testing::ReadFile(kFileSorted));
  EXPECT_TRUE(run.state.externalSortStarted);
  EXPECT_FALSE(testing::Exists(kRowTemp));
}

TEST_F(RunSortsTest, UnknownProgramFallsBackToSort) {
  WriteRecordFiles(Lines(kFiles));
  UseExternal("NOSUCHPROG");

  RunSorts();

  EXPECT_EQ("SORT", run.options.sortProgram);
  std::vector<std::string> byText = kMessages;
  std::sort(byText.begin(), byText.end());
  EXPECT_EQ(Lines(byText) + kMarker + "\r\n", testing::ReadFile(kMessageSorted));
  EXPECT_EQ(SortedFileRecords(), testing::ReadFile(kFileSorted));
}

TEST_F(RunSortsTest, SortItselfMissingIsFileNotFound) {
  WriteRecordFiles(Lines(kFiles));
  UseExternal("NOSUCHPROG");
  setenv("PATH", dir_.path.c_str(), 1);  // no sort program anywhere
  try {
    RunSorts();
    FAIL() << "no failure";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(53, failure.number);
    EXPECT_EQ("SORT", run.options.sortProgram);
  }
}

TEST_F(RunSortsTest, OnlyFileRecordsRunOnlyTheFileCommand) {
  testing::WriteFile(kMessageTemp, kMarker + "\r\n");
  testing::WriteFile(kFileTemp, Lines(kFiles));
  run.state.fileRecordsWritten = true;
  AddProgram("record", "echo \"$0\" >> '" + dir_.File("calls") + "'; sort");
  UseExternal("RECORD");

  RunSorts();

  EXPECT_FALSE(run.state.externalSortStarted);
  EXPECT_FALSE(testing::Exists(kMessageSorted));
  EXPECT_EQ(SortedFileRecords(), testing::ReadFile(kFileSorted));
  const std::string calls = testing::ReadFile(dir_.File("calls"));
  EXPECT_EQ(1, std::count(calls.begin(), calls.end(), '\n'));
}

// A program that writes nothing: the run ends with its messages, the
// temporary files gone and exit code 1, whichever program it was.
TEST_F(RunSortsTest, EmptySortedMessageFileEndsTheRun) {
  for (const char* program : {"NOTHING", "SORT"}) {
    SCOPED_TRACE(program);
    WriteRecordFiles(Lines(kFiles));
    testing::WriteFile(kDetailTemp, "");
    AddProgram("nothing", "cat > /dev/null");
    AddProgram("sort", "cat > /dev/null");
    UseExternal(program);

    ::testing::internal::CaptureStdout();
    EXPECT_THROW(RunSorts(), RunEnded);
    const std::string screen = ::testing::internal::GetCapturedStdout();

    for (const char* name :
         {kMessageSorted, kMessageTemp, kFileTemp, kCostTemp, kFileSorted, kDetailTemp}) {
      EXPECT_FALSE(testing::Exists(name)) << name;
    }
    EXPECT_NE(std::string::npos,
              screen.find("Sort file TLVXMTmp.$$S is Nul (Zero length). Deleting file."));
    EXPECT_NE(std::string::npos, screen.find("You may have run out of disk space or sort memory."));
    EXPECT_EQ(std::string(program) == "SORT",
              screen.find("SORT program. Failed!") != std::string::npos);
    setenv("PATH", savedPath_.c_str(), 1);
  }
}

}  // namespace
}  // namespace tlvx
