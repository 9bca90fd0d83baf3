// The -SN pieces: the marker search and the patch on copies of the built
// analyser, the field editor's keys and the yes/no prompt on the memory
// screen, and the whole dialogue run against a copy of the program file.
#include "analyser/sysname/system_name_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "analyser/screens/field_editor.h"
#include "analyser/sysname/program_patch.h"
#include "analyser/sysname/system_name_field.h"
#include "common/diagnostics.h"
#include "common/failure.h"
#include "common/files.h"
#include "common/keys.h"
#include "common/terminal.h"
#include "tests/support/test_support.h"

namespace tlvx {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The field as the built program carries it: the marker R^, then a name area whose text counts as
// no name. SetUp compares it over kSystemNameFieldSize bytes, so its length must stay equal to
// that size.
const std::string kDelivered = "R^Not Defined@^&^&^&^&^&^&^&^&^&^&^&^&^&^&^&";
constexpr int kGrey = 7;
constexpr int kBlackOnGrey = 112;

// The cast matters for bytes above 127: where char is signed they would turn negative, and
// negative numbers are extended keys such as Home or Up.
std::vector<int> Typed(const std::string& text) {
  std::vector<int> keys;
  for (char c : text) keys.push_back(static_cast<unsigned char>(c));
  return keys;
}

std::vector<int> Keys(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> keys;
  for (const std::vector<int>& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

void QueueKeys(const std::vector<int>& keys) {
  for (int key : keys) QueueTestKey(key);
}

// The iterator gives names in no fixed order, so the result can be compared directly only while a
// single entry is expected, as the tests here do.
std::vector<std::string> DirectoryEntries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// The built program with every marker spoilt: a file without a field.
std::string WithoutMarker(std::string image) {
  // Only the second marker byte is replaced, so the file keeps its length. The next search may
  // start at the same offset because "R_" no longer matches there.
  for (size_t at = image.find("R^"); at != std::string::npos; at = image.find("R^", at)) {
    image[at + 1] = '_';
  }
  return image;
}

// Rows are compared without their trailing padding, so a blank row gives "". Leading blanks stay
// and show the column where the text begins.
std::string TrimmedRow(int row) {
  std::string text = RowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// ---------------------------------------------------------------- marker search

int64_t SearchFile(const std::string& path) {
  const int fd = OpenRawRead(path);
  const int64_t at = FindMarker(fd, SystemNameMarker());
  CloseFile(fd);
  return at;
}

// Blocks start at 0, 4094, 8188 ...; a marker at 4095 or 8189 is split
// between two of them.
TEST(MarkerSearch, FindsTheFirstMarkerWhereverTheBlocksFall) {
  const std::string image = ReadFile(TOLVEX_BIN);
  const size_t field = image.find(kDelivered);
  ASSERT_NE(std::string::npos, field);
  const std::string fromField = image.substr(field);
  struct Case {
    const char* what;
    std::string bytes;
    int64_t found;
  };
  // The filler holds neither R nor ^, so the first marker stands exactly at the offset given.
  // At(4095) puts R on the last byte of the first block and ^ behind it; the block starting at
  // 4094 holds both, while blocks without an overlap would miss it.
  auto At = [&](size_t at) { return std::string(at, 'x') + fromField; };
  const Case cases[] = {
      {"the program as built", image, static_cast<int64_t>(image.find("R^"))},
      {"at the very start", At(0), 0},
      {"last two bytes of the first block", At(4094), 4094},
      {"split over the first block boundary", At(4095), 4095},
      {"just past the first block", At(4096), 4096},
      {"split over the second block boundary", At(8189), 8189},
      {"\"R\" ending the file", std::string(4095, 'x') + "R", -1},
      {"no marker anywhere", WithoutMarker(image), -1},
      {"empty file", "", -1},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.File("probe");
    WriteFile(path, c.bytes);
    EXPECT_EQ(c.found, SearchFile(path)) << c.what;
  }
}

// ---------------------------------------------------------------- field editor

struct EditCase {
  const char* what;
  std::string initial;  // its length is the field's width
  std::vector<int> keys;
  std::string text;
  int length;
  // The key that ended the editing. It can be a typed character, since one that fills the last
  // position finishes the field.
  int endKey;
  bool capitalise = false;
  bool numericOnly = false;
  CursorShape shape = CursorShape::kUnderline;  // when the editor is entered
};

TEST(EditField, Keys) {
  const std::vector<int> enter = {kKeyEnter};
  // The cursor shape on entry picks the mode: an underline overwrites, a half or full block
  // inserts, and Ins switches over. Inserting J before "hello" in a field five wide pushes the o
  // out and leaves "Jhell". Alt-R brings back the initial text but not the cursor: after XY it
  // stands on the third position, so Q gives "abQd". Backspace after two steps to the right
  // removes b, the character left of the cursor, and a blank moves in at the end.
  const EditCase cases[] = {
      {"typing over blanks", "      ", Keys({Typed("abc"), enter}), "abc   ", 3, kKeyEnter},
      {"capitalised, shown text included", "xy    ", Keys({{kKeyEnd}, Typed("zq"), enter}),
       "XYZQ  ", 4, kKeyEnter, true},
      {"numeric only", "        ", Keys({Typed("1a-+.eEx"), enter}), "1-+.eE  ", 6, kKeyEnter,
       false, true},
      {"overwrite by default", "hello", Keys({Typed("J"), enter}), "Jello", 5, kKeyEnter},
      {"Ins inserts; the last character is lost", "hello", Keys({{kKeyIns}, Typed("J"), enter}),
       "Jhell", 5, kKeyEnter},
      {"a tall cursor starts in insert mode", "hello", Keys({Typed("J"), enter}), "Jhell", 5,
       kKeyEnter, false, false, CursorShape::kHalfBlock},
      {"Ins goes back to overwrite", "hello", Keys({{kKeyIns}, Typed("J"), enter}), "Jello", 5,
       kKeyEnter, false, false, CursorShape::kBlock},
      {"the last position ends with the character", "   ", Typed("abc"), "abc", 3, 'c'},
      {"Backspace on the first position", "abc ", {kKeyBackspace}, "abc ", 3, kKeyBackspace},
      {"Backspace deletes to the left",
       "abcd",
       {kKeyRight, kKeyRight, kKeyBackspace, kKeyEnter},
       "acd ",
       3,
       kKeyEnter},
      {"Left on the first position", "ab", {kKeyLeft}, "ab", 2, kKeyLeft},
      {"Left moves", "abcd", Keys({{kKeyRight, kKeyRight, kKeyLeft}, Typed("X"), enter}), "aXcd", 4,
       kKeyEnter},
      {"Right on the last position", "ab", {kKeyRight, kKeyRight}, "ab", 2, kKeyRight},
      {"Del", "abcd", {kKeyRight, kKeyDel, kKeyEnter}, "acd ", 3, kKeyEnter},
      {"Home", "abcd", Keys({{kKeyRight, kKeyRight, kKeyHome}, Typed("X"), enter}), "Xbcd", 4,
       kKeyEnter},
      {"End goes behind the text", "ab  ", Keys({{kKeyEnd}, Typed("X"), enter}), "abX ", 3,
       kKeyEnter},
      {"End on a full field: the last position", "abcd", Keys({{kKeyEnd}, Typed("X")}), "abcX", 4,
       'X'},
      {"End on a blank field: the first position", "    ",
       Keys({{kKeyRight, kKeyEnd}, Typed("X"), enter}), "X   ", 1, kKeyEnter},
      {"Alt-C clears", "abcd", Keys({{kKeyRight, kKeyAltC}, Typed("Z"), enter}), "Z   ", 1,
       kKeyEnter},
      {"Alt-R restores; the cursor stays", "abcd",
       Keys({Typed("XY"), {kKeyAltR}, Typed("Q"), enter}), "abQd", 4, kKeyEnter},
      {"Esc", "ab  ", {kKeyEscape}, "ab  ", 2, kKeyEscape},
      {"Tab", "ab  ", {kKeyTab}, "ab  ", 2, kKeyTab},
      {"Ctrl-A", "ab  ", {1}, "ab  ", 2, 1},
      {"Up", "ab  ", {kKeyUp}, "ab  ", 2, kKeyUp},
      {"PgDn", "ab  ", {kKeyPgDn}, "ab  ", 2, kKeyPgDn},
      {"F1", "ab  ", {kKeyF1}, "ab  ", 2, kKeyF1},
  };
  for (const EditCase& c : cases) {
    UseMemoryTerminal();
    SetCursorShape(c.shape);
    QueueKeys(c.keys);
    std::string text = c.initial;
    int length = -1;
    int endKey = 0;
    // EditField takes numericOnly before capitalise, the reverse of their order in EditCase; both
    // are bool, so a swap would still compile. The field starts at row 5, column 10.
    EditField(text, length, endKey, c.numericOnly, c.capitalise, kGrey, kBlackOnGrey, 5, 10);
    EXPECT_EQ(c.text, text) << c.what;
    EXPECT_EQ(c.length, length) << c.what;
    EXPECT_EQ(c.endKey, endKey) << c.what;
    // Whatever Ins did to the mode, the shape found on entry must be back afterwards, since the
    // next field takes its starting mode from it.
    EXPECT_EQ(c.shape, CurrentCursorShape()) << c.what;
    EXPECT_FALSE(KeyboardAvailable()) << c.what << ": keys left over";
  }
}

TEST(EditField, ShowsTheFieldInTheFinalColourWhenDone) {
  UseMemoryTerminal();
  QueueKeys({'O', 'K', kKeyEnter});
  std::string text(8, ' ');
  int length = 0;
  int endKey = 0;
  EditField(text, length, endKey, false, false, kGrey, kBlackOnGrey, 5, 10);
  EXPECT_EQ(std::string(9, ' ') + "OK", TrimmedRow(5));
  for (int column = 10; column < 18; ++column) EXPECT_EQ(kGrey, CellAt(5, column).attr);
}

TEST(AskYesNo, OneKeyDecides) {
  // Letters come back in endKey as capitals, special keys unchanged. Only Y and N set the answer:
  // x over a shown Y leaves Y and reports X, so a caller has to look at endKey to tell a decision
  // from another key.
  const struct {
    char before;
    int key;
    char answer;
    int endKey;
  } cases[] = {
      {'N', 'y', 'Y', 'Y'},       {'N', 'Y', 'Y', 'Y'},
      {'Y', 'n', 'N', 'N'},       {'N', kKeyEnter, 'N', kKeyEnter},
      {'Y', 'x', 'Y', 'X'},       {'N', kKeyEscape, 'N', kKeyEscape},
      {'N', kKeyUp, 'N', kKeyUp},
  };
  for (const auto& c : cases) {
    UseMemoryTerminal();
    SetCursorShape(CursorShape::kHalfBlock);
    QueueTestKey(c.key);
    char answer = c.before;
    int endKey = 0;
    AskYesNo(answer, "OK?  ", endKey, kGrey, kBlackOnGrey, 15, 1);
    EXPECT_EQ(c.answer, answer) << c.key;
    EXPECT_EQ(c.endKey, endKey) << c.key;
    EXPECT_EQ(std::string("OK?  ") + c.answer, TrimmedRow(15)) << c.key;
    EXPECT_EQ(kGrey, CellAt(15, 6).attr) << c.key;
    EXPECT_EQ(CursorShape::kHalfBlock, CurrentCursorShape()) << c.key;
  }
}

// ---------------------------------------------------------------- patch

// A copy of the built analyser in a fresh directory.
class ProgramCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    image = ReadFile(TOLVEX_BIN);
    field = image.find("R^");
    ASSERT_NE(std::string::npos, field);
    // The first marker must open the delivered field, because the offset found here is the one the
    // tests patch. With another "R^" in front of it they would write over unrelated bytes.
    ASSERT_EQ(kDelivered, image.substr(field, kSystemNameFieldSize));
    path = dir.File("tolvex");
    WriteFile(path, image);
    // Owner, group and others get different rights here, so a replacement file created with usual
    // default rights would show in the mode check. chmod sets them regardless of the umask.
    chmod(path.c_str(), 0751);
  }
  void TearDown() override {
    // A test may stop while the directory is read-only, and entries in such a directory cannot be
    // removed.
    chmod(dir.path.c_str(), 0700);
    // A test may have sent plain output into a string of its own, which is gone by now; this
    // switches away from that terminal.
    UseMemoryTerminal();
  }

  // The image with `stored` written over the name area.
  std::string Patched(const std::string& stored) const {
    // Only stored.size() bytes are replaced, so callers pass the closing @ themselves and the rest
    // of the earlier text stays behind it.
    std::string expected = image;
    expected.replace(field + kSystemNameAreaOffset, stored.size(), stored);
    return expected;
  }
  std::string FieldOnDisk() const {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(field));
    std::string bytes(kSystemNameFieldSize, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
  }

  TempDir dir;
  std::string image;
  size_t field = 0;
  std::string path;
};

TEST_F(ProgramCopy, PatchChangesOnlyTheNameBytes) {
  // The third argument is what the file must hold at the offset, the fourth what is written there.
  // The new bytes repeat the marker, so the next search still finds the field.
  ASSERT_TRUE(PatchFileBytes(path, static_cast<int64_t>(field), "R^", "R^My BBS@"));
  const std::string after = ReadFile(path);
  ASSERT_EQ(image.size(), after.size());
  std::vector<size_t> changed;
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i] != image[i]) changed.push_back(i);
  }
  // "My BBS@" against "Not Def": all seven bytes differ.
  std::vector<size_t> nameBytes;
  for (size_t i = 0; i < 7; ++i) nameBytes.push_back(field + 2 + i);
  EXPECT_EQ(nameBytes, changed);
  // The seven bytes cover "Not Def"; "ined@" and the filler stay, but reading stops at the first
  // @.
  EXPECT_EQ("R^My BBS@ined@^&^&^&^&^&^&^&^&^&^&^&^&^&^&^&", FieldOnDisk());

  struct stat st;
  ASSERT_EQ(0, stat(path.c_str(), &st));
  EXPECT_EQ(0751u, st.st_mode & 07777);
  EXPECT_EQ(std::vector<std::string>{"tolvex"}, DirectoryEntries(dir.path));
}

TEST_F(ProgramCopy, PatchThroughALinkRewritesTheRealFile) {
  const std::string link = dir.File("link");
  ASSERT_EQ(0, symlink(path.c_str(), link.c_str()));
  ASSERT_TRUE(PatchFileBytes(link, static_cast<int64_t>(field), "R^", "R^Ab@"));
  // Replacing the link instead of its target would leave a regular file here and the real program
  // unpatched.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Patched("Ab@"), ReadFile(path));
}

// The file must still hold what the search found; otherwise nothing is
// written and no copy is left behind.
TEST_F(ProgramCopy, PatchRefusedWhenTheMarkerIsNotThere) {
  // A mismatch is answered with false, not with a raised failure. In the last case the seven new
  // bytes would start three before the end and reach four past it.
  const struct {
    const char* what;
    int64_t offset;
  } cases[] = {
      {"one byte off", static_cast<int64_t>(field) + 1},
      {"negative", -1},
      {"past the end", static_cast<int64_t>(image.size()) - 3},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(PatchFileBytes(path, c.offset, "R^", "R^Name@")) << c.what;
    EXPECT_EQ(image, ReadFile(path)) << c.what;
    EXPECT_EQ(std::vector<std::string>{"tolvex"}, DirectoryEntries(dir.path)) << c.what;
  }
}

TEST_F(ProgramCopy, UnwritableProgramFileIsLeftAsItIs) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file; permissions cannot be tested";
  // A writable file is not enough: the directory has to be writable too. Either refusal is raised
  // as failure 75, the number for EACCES.
  const struct {
    const char* what;
    std::string target;
    mode_t mode;
  } cases[] = {
      {"read-only file", path, 0555},
      {"read-only directory", dir.path, 0555},
  };
  for (const auto& c : cases) {
    chmod(c.target.c_str(), c.mode);
    try {
      PatchFileBytes(path, static_cast<int64_t>(field), "R^", "R^Name@");
      ADD_FAILURE() << c.what << ": no failure raised";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(75, failure.number) << c.what;
    }
    // The rights are put back before the next case, so that each case meets one obstacle only.
    chmod(c.target.c_str(), c.target == path ? 0751 : 0700);
    EXPECT_EQ(image, ReadFile(path)) << c.what;
    EXPECT_EQ(std::vector<std::string>{"tolvex"}, DirectoryEntries(dir.path)) << c.what;
  }
}

// ---------------------------------------------------------------- the dialogue

struct DialogueStep {
  const char* what;
  std::vector<int> keys;
  std::string stored;  // what now follows the marker; empty: the file is unchanged
  bool hasName;        // the field read back by the report head's rules
  std::string name;
};

// Each step runs the dialogue once more on the same copy, so later names
// are written over earlier ones.
TEST_F(ProgramCopy, DialogueStoresTheNameAndTheFieldReadsBack) {
  const std::vector<int> yes = {'y'};
  const std::vector<int> enter = {kKeyEnter};
  // The Esc steps come first because the field must still hold the delivered text there, which
  // reads as no name; after a stored name hasName would be true. Going back from OK? keeps the
  // text and puts the cursor on the first position: AB, Enter, Enter, Q makes QB. The fortieth F
  // fills the field and ends the editing, so the next key already answers OK?. An @ typed in a
  // name is stored, as in "Joe@Home@", but reading stops at the first one and gives Joe.
  const DialogueStep steps[] = {
      {"Esc in the editor", Keys({Typed("Lost"), {kKeyEscape}}), "", false, ""},
      {"Esc at OK?", Keys({Typed("Lost"), enter, {kKeyEscape}}), "", false, ""},
      {"a long name", Keys({Typed("The Long Name Board"), enter, yes}), "The Long Name Board@",
       true, "The Long Name Board"},
      {"a short name over the long one", Keys({Typed("XY"), enter, {'Y'}}), "XY@", true, "XY"},
      {"N returns to the entry as edited",
       Keys({Typed("AB"), enter, {'n'}, {kKeyEnd}, Typed("C"), enter, yes}), "ABC@", true, "ABC"},
      {"any other key at OK? returns too",
       Keys({Typed("AB"),
             {kKeyEnter, kKeyEnter},
             Typed("Q"),
             {kKeyEnter, 'x', kKeyEnter, kKeyUp, kKeyEnter, 'y'}}),
       "QB@", true, "QB"},
      {"Up and Tab end the editing like Enter",
       Keys({Typed("U"), {kKeyUp, 'n', kKeyRight}, Typed("V"), {kKeyTab}, yes}), "UV@", true, "UV"},
      {"blanks around the name are dropped", Keys({Typed("  Mid  "), enter, yes}), "Mid@", true,
       "Mid"},
      {"a name with @ is cut there", Keys({Typed("Joe@Home"), enter, yes}), "Joe@Home@", true,
       "Joe"},
      {"forty characters end the editing by themselves", Keys({Typed(std::string(40, 'F')), yes}),
       std::string(40, 'F') + "@", true, std::string(40, 'F')},
      {"blanks only store @ alone", Keys({enter, yes}), "@", true, ""},
  };
  // Carried from step to step: after "The Long Name Board@" the three bytes "XY@" replace "The"
  // and leave " Long Name Board@" behind them. Comparing whole files shows that nothing else
  // changed.
  std::string expected = image;
  for (const DialogueStep& s : steps) {
    UseMemoryTerminal();
    QueueKeys(s.keys);
    // Leaving with Esc counts as success too, so the status does not tell whether a name was
    // stored.
    EXPECT_EQ(ExitStatus::kSuccess, ConfigureSystemNameIn(path)) << s.what;
    if (!s.stored.empty()) {
      expected.replace(field + kSystemNameAreaOffset, s.stored.size(), s.stored);
      EXPECT_EQ("Update completed " + path + " modified.", TrimmedRow(18)) << s.what;
      EXPECT_EQ("OK?  Y", TrimmedRow(15)) << s.what;
    } else {
      EXPECT_EQ("Aborted - System Name not changed.", TrimmedRow(17)) << s.what;
    }
    EXPECT_EQ(expected, ReadFile(path)) << s.what;
    std::string name = "none";
    EXPECT_EQ(s.hasName, SystemNameFromField(FieldOnDisk(), name)) << s.what;
    if (s.hasName) {
      EXPECT_EQ(s.name, name) << s.what;
    }
  }
}

TEST_F(ProgramCopy, DialogueScreen) {
  UseMemoryTerminal();
  QueueKeys(Keys({Typed("My BBS"), {kKeyEnter, 'Y'}}));
  ASSERT_EQ(ExitStatus::kSuccess, ConfigureSystemNameIn(path));
  EXPECT_EQ("This option will allow you to configure Tolvex.Exe to automatically place",
            TrimmedRow(8));
  EXPECT_EQ("the name of your BBS system at the top of Tolvex output report.", TrimmedRow(9));
  EXPECT_EQ("", TrimmedRow(10));
  EXPECT_EQ("You may press Esc to abort this function, if desired, and return to DOS.",
            TrimmedRow(11));
  // The field overlays the prompt's last blank: the name starts in column 18.
  EXPECT_EQ("Your System Name:My BBS", TrimmedRow(13));
  // Columns 18 to 57 are the forty positions of the name. Unlike the OK? answer, they keep the
  // editing colour after the entry ends.
  for (int column = 18; column <= 57; ++column) {
    EXPECT_EQ(kBlackOnGrey, CellAt(13, column).attr) << column;
  }
  EXPECT_EQ(kGrey, CellAt(13, 58).attr);
  EXPECT_EQ(kGrey, CellAt(15, 6).attr);  // the answer goes back to the prompt colour
}

TEST_F(ProgramCopy, NoMarkerFailsAndChangesNothing) {
  const std::string spoilt = WithoutMarker(image);
  WriteFile(path, spoilt);
  UseMemoryTerminal();
  // Keys for a complete dialogue are queued, so only the spoilt marker stands in the way. The
  // failure appears on row 18, where a finished update is reported otherwise.
  QueueKeys(Keys({Typed("My BBS"), {kKeyEnter, 'Y'}}));
  EXPECT_EQ(ExitStatus::kFailure, ConfigureSystemNameIn(path));
  EXPECT_EQ("Failed to update " + path, TrimmedRow(18));
  EXPECT_EQ(spoilt, ReadFile(path));
}

// A program file that cannot be replaced is told before the name is asked
// for, with the way that works without it.
TEST_F(ProgramCopy, MissingProgramFileIsReportedBeforeTheNameIsAsked) {
  const std::string missing = dir.File("gone");
  // No keys are queued, because the call has to return before it asks for any.
  UseMemoryTerminal();
  std::string errors;
  CaptureDiagnostics(&errors);
  EXPECT_EQ(ExitStatus::kFailure, ConfigureSystemNameIn(missing));
  // Capturing must end before errors goes out of scope, as it was handed a pointer to that string.
  CaptureDiagnostics(nullptr);
  // The obstacle is told twice: on the screen from row 8, where the introduction would start, and
  // in the diagnostics with the system's own reason.
  EXPECT_EQ("Cannot change " + missing + ": File not found.", TrimmedRow(8));
  EXPECT_EQ("System Name not changed.  --system-name=TEXT gives a run its name.", TrimmedRow(9));
  EXPECT_EQ("", TrimmedRow(13));  // no entry field
  EXPECT_EQ("tolvex: " + missing +
                ": cannot be replaced (No such file or directory); use --system-name=TEXT for a "
                "run's name\n",
            errors);
  EXPECT_EQ(std::vector<std::string>{"tolvex"}, DirectoryEntries(dir.path));
}

TEST_F(ProgramCopy, UnwritableProgramFileIsReportedBeforeTheNameIsAsked) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file; permissions cannot be tested";
  for (const bool fileReadOnly : {true, false}) {
    SCOPED_TRACE(fileReadOnly ? "file read-only" : "directory read-only");
    // Just one of the two is read-only in each pass, so checking the file alone or the directory
    // alone would fail a pass.
    chmod(path.c_str(), fileReadOnly ? 0555 : 0755);
    chmod(dir.path.c_str(), fileReadOnly ? 0755 : 0555);
    UseMemoryTerminal();
    EXPECT_EQ(ExitStatus::kFailure, ConfigureSystemNameIn(path));
    chmod(dir.path.c_str(), 0755);
    EXPECT_EQ("Cannot change " + path + ": Access denied.", TrimmedRow(8));
    EXPECT_EQ("", TrimmedRow(13));
    EXPECT_EQ(image, ReadFile(path));
  }
}

TEST_F(ProgramCopy, WithoutATerminalTheDialogueDoesNotRun) {
  std::string capture;
  UsePlainTerminal(&capture);
  EXPECT_EQ(ExitStatus::kFailure, ConfigureSystemNameIn(path));
  EXPECT_NE(std::string::npos, capture.find("-SN needs a terminal")) << capture;
  EXPECT_NE(std::string::npos, capture.find("System Name not changed.")) << capture;
  EXPECT_EQ(image, ReadFile(path));
}

}  // namespace
}  // namespace tlvx
