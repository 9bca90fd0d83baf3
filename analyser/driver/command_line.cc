// The option line is one text, searched rather than parsed: each switch is
// found by its text anywhere in the line, in a fixed order, so a switch text
// inside a file name counts as that switch, and switches need no blanks
// between them.  The response file only replaces the line; it never adds to
// it, and its own line is not searched for "@" again.
#include "analyser/driver/command_line.h"

#include <sys/stat.h>

#include <new>

#include "analyser/screens/console_screens.h"
#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "common/failure.h"
#include "common/files.h"
#include "common/terminal.h"
#include "common/text_source.h"
#include "common/utilities.h"

namespace tlvx {

namespace {

// The text after `switchText` up to the next blank, or nothing when the
// switch is absent.  Only blanks end a value.
bool SwitchValue(std::string_view line, std::string_view switchText, std::string_view& value) {
  size_t at = line.find(switchText);
  if (at == std::string_view::npos) return false;
  size_t start = at + switchText.size();
  size_t end = line.find(' ', start);
  value = line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  return true;
}

// The endings of a response file that cannot serve: the bell, the error box
// with the failure text and the line that names the file.
void ShowResponseFailure(int number, std::string_view lead, const std::string& name) {
  ConsoleBell();
  ShowErrorBox(ErrorText(number));
  std::string text(lead);
  text += name;
  ShowErrorLine(18, 10, text, kLightGrey);
}

}  // namespace

std::string UpperCaseAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool HasSwitch(std::string_view line, std::string_view switchText) {
  return line.find(switchText) != std::string_view::npos;
}

std::string CommandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  // As the DOS command tail: leading blanks skipped, the text ends at a CR.
  size_t first = tail.find_first_not_of(' ');
  tail.erase(0, first == std::string::npos ? tail.size() : first);
  size_t cr = tail.find('\r');
  if (cr != std::string::npos) tail.erase(cr);
  return UpperCaseAscii(tail);
}

bool ReadResponseFile() {
  std::string& line = run.options.commandLine;
  size_t at = line.find('@');
  if (at == std::string::npos) return true;
  size_t end = line.find(' ', at + 1);
  std::string name = line.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
  std::string path = ResolveUserPath(name);

  if (!FileExists(path)) {
    if (IsDirectoryPath(path)) {
      ShowResponseFailure(kAccessDenied, "Unable to read response file ", name);
    } else {
      ShowResponseFailure(kFileNotFound, "Unable to locate response file ", name);
    }
    return false;
  }
  // A file with no line at all, or one that cannot be read, must not leave
  // the run going on with a half-read option line.
  std::string first;
  TextSource source;
  int failure = 0;
  try {
    OpenForReading(source, path);
    if (AtEnd(source)) RaiseFailure(kInputPastEnd, path);
    first = ReadLine(source);
  } catch (const RunFailure& raised) {
    failure = raised.number;
  } catch (const std::bad_alloc&) {
    failure = kOutOfMemory;
  }
  if (source.fd >= 0) CloseSource(source);
  if (failure != 0) {
    ShowResponseFailure(failure, "Unable to read response file ", name);
    return false;
  }
  line = UpperCaseAscii(first);
  return true;
}

void SplitSwitchList(std::string_view value, std::string* list, int first, int limit) {
  int slot = first;
  size_t start = 0;
  while (slot < limit) {
    size_t comma = value.find(',', start);
    list[slot++] = std::string(value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
}

void ApplySwitches() {
  RunOptions& o = run.options;
  const std::string_view line = o.commandLine;
  std::string_view value;

  if (HasSwitch(line, "-D")) o.dataFile = true;
  if (HasSwitch(line, "-L")) o.listAtEnd = true;
  if (SwitchValue(line, "LOG=", value)) {
    SplitSwitchList(value, o.logNames.data(), 0, 14);
    o.lastLogIndex = LastFilledIndex(o.logNames.data(), 14);
  }
  if (SwitchValue(line, "-EXN", value)) {
    SplitSwitchList(value, o.excludeList.data(), 0, 11);
    o.excludeCount = LastFilledIndex(o.excludeList.data(), 11);
    o.excludeActive = o.excludeCount >= 1;
  }
  if (HasSwitch(line, "-MD")) o.mailDetail = true;
  if (HasSwitch(line, "-NHA")) o.highAscii = false;
  if (HasSwitch(line, "-KTF")) o.deleteTempFiles = false;
  if (HasSwitch(line, "-MT")) {
    o.milqueToastLog = true;
    o.mailerTag = "MILQ";
  }
  if (SwitchValue(line, "SP=", value)) {
    o.sortProgram = std::string(value);
    o.internalSort = false;
  }
  // The patterns carry the mailer tag, so they are built once -MT is known.
  BuildLogPatterns(o.mailerTag);
  if (SwitchValue(line, "-SUP", value)) {
    SplitSwitchList(value, o.suppressList.data(), 0, 11);
    o.suppressCount = LastFilledIndex(o.suppressList.data(), 11);
    o.suppressActive = o.suppressCount >= 1;
  }
  if (HasSwitch(line, "-BBS")) {
    o.bbsReport = true;
    o.listAtEnd = false;
    o.reportName = kBbsReport;
  }
  if (SwitchValue(line, "LNG=", value)) o.languageFile = std::string(value);
}

}  // namespace tlvx
