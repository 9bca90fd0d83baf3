// The option line is one text, searched rather than parsed: each switch is
// found by its text anywhere in the line, in a fixed order, and switches
// need no blanks between them.  The one exception is the value of LOG=,
// LNG= and SP=: a file name must not change what the run does, so those
// values are blanked out of the text the switches are searched in (and
// read from the line itself).  The response file only replaces the line;
// it never adds to it, and its own line is not searched for "@" again.
#include "analyser/driver/command_line.h"

#include <sys/stat.h>

#include <array>
#include <new>
#include <string>
#include <vector>

#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"
#include "analyser/screens/console_screens.h"
#include "common/ascii.h"
#include "common/diagnostics.h"
#include "common/failure.h"
#include "common/files.h"
#include "common/terminal.h"
#include "common/text_source.h"
#include "common/utilities.h"

namespace tlvx {

namespace {

constexpr std::string_view kValueSwitches[] = {"LOG=", "LNG=", "SP="};
constexpr int kLogSlotsOfLogSwitch = 14;

// The text after `switchText` up to the next blank, or nothing when the
// switch is absent.  Only blanks end a value.  The switch is looked for in
// `searched` (the line with the values blanked) and the value taken from
// `line` at the same place.
bool SwitchValue(std::string_view searched, std::string_view line, std::string_view switchText,
                 std::string_view& value) {
  size_t at = searched.find(switchText);
  if (at == std::string_view::npos) return false;
  size_t start = at + switchText.size();
  size_t end = line.find(' ', start);
  value = line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  return true;
}

// LOG= keeps 14 names; the rest would vanish without a word.
void WarnIgnoredLogNames(std::string_view value) {
  int piece = 0;
  size_t start = 0;
  for (;;) {
    const size_t comma = value.find(',', start);
    const std::string_view name = value.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (++piece > kLogSlotsOfLogSwitch && !name.empty()) {
      Diagnose(name, "ignored: LOG= takes at most 14 logs (--log=FILE takes any number)");
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
}

// The logs of the run: the LOG= list (or the default) unless --log named
// some, then the LOG= list if given, followed by the --log names in order.
void SetLogNames(RunOptions& o, bool logSwitchGiven) {
  if (o.longLogs.empty()) return;
  o.logNames.resize(logSwitchGiven ? static_cast<size_t>(o.lastLogIndex) + 1 : 0);
  o.logNames.insert(o.logNames.end(), o.longLogs.begin(), o.longLogs.end());
  o.lastLogIndex = static_cast<int>(o.logNames.size()) - 1;
  if (o.logNames.size() < 15) o.logNames.resize(15);
}

// The endings of a response file that cannot serve: the bell, the error box
// with the failure text and the line that names the file.
void ShowResponseFailure(int number, std::string_view lead, const std::string& name,
                         const std::string& reason = {}) {
  ConsoleBell();
  ShowErrorBox(ErrorText(number));
  std::string text(lead);
  text += name;
  ShowErrorLine(18, 10, text, kLightGrey);
  Diagnose(name, number == kFileNotFound ? std::string("response file not found")
                                         : "cannot read the response file: " +
                                               (reason.empty() ? ErrorText(number) : reason));
}

// The option line as typed, for the file names in it: the exact spelling is
// looked for first, so a planted BINKLEY.LOG never wins over the mailer's
// binkley.log.  Upper-casing keeps every byte in its place, so a value is
// found at the same positions in both lines.
std::string_view TypedLine() {
  const RunOptions& o = run.options;
  if (o.typedLine.size() != o.commandLine.size()) return o.commandLine;
  return o.typedLine;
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

std::string SwitchSearchLine(std::string_view line) {
  std::string searched(line);
  size_t i = 0;
  while (i < searched.size()) {
    size_t valueStart = std::string::npos;
    for (std::string_view key : kValueSwitches) {
      if (searched.compare(i, key.size(), key) == 0) valueStart = i + key.size();
    }
    if (valueStart == std::string::npos) {
      ++i;
      continue;
    }
    size_t end = searched.find(' ', valueStart);
    if (end == std::string::npos) end = searched.size();
    searched.replace(valueStart, end - valueStart, end - valueStart, ' ');
    i = end;
  }
  return searched;
}

std::string CommandTail(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return CommandTail(args);
}

std::string CommandTail(const std::vector<std::string>& args) {
  return UpperCaseAscii(TypedCommandTail(args));
}

std::string TypedCommandTail(const std::vector<std::string>& args) {
  std::string tail;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) tail += ' ';
    tail += args[i];
  }
  // As the DOS command tail: leading blanks skipped, the text ends at a CR.
  tail = std::string(TrimLeadingBlanks(tail));
  size_t cr = tail.find('\r');
  if (cr != std::string::npos) tail.erase(cr);
  return tail;
}

bool ReadResponseFile() {
  std::string& line = run.options.commandLine;
  size_t at = SwitchSearchLine(line).find('@');
  if (at == std::string::npos) return true;
  size_t end = line.find(' ', at + 1);
  std::string name(
      TypedLine().substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
  std::string path = ResolveUserPath(name);

  // A link or a pipe under the name is not "missing": the open below
  // refuses it and says what stood there.
  if (!FileExists(path) && !EntryExists(path)) {
    ShowResponseFailure(kFileNotFound, "Unable to locate response file ", name);
    return false;
  }
  if (IsDirectoryPath(path)) {
    ShowResponseFailure(kAccessDenied, "Unable to read response file ", name);
    return false;
  }
  // A file with no line at all, or one that cannot be read, must not leave
  // the run going on with a half-read option line.
  std::string first;
  TextSource source;
  int failure = 0;
  std::string reason;
  try {
    OpenForReading(source, path);
    if (AtEnd(source)) RaiseFailure(kInputPastEnd, path);
    first = ReadLine(source);
  } catch (const RunFailure& raised) {
    failure = raised.number;
    reason = raised.reason;
  } catch (const std::bad_alloc&) {
    failure = kOutOfMemory;
  }
  if (source.fd >= 0) CloseSource(source);
  if (failure != 0) {
    ShowResponseFailure(failure, "Unable to read response file ", name, reason);
    return false;
  }
  line = UpperCaseAscii(first);
  run.options.responseLine = first;
  run.options.responseFileRead = true;
  return true;
}

void SplitSwitchList(std::string_view value, std::string* list, int first, int limit) {
  int slot = first;
  size_t start = 0;
  while (slot < limit) {
    size_t comma = value.find(',', start);
    list[slot++] = std::string(value.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
}

// The entries of an "-EXN,a,b" or "-SUP,a,b" list: the texts after its
// commas up to the last one that is not empty, at most ten (an empty one
// before that stays, as the search has always had it).
std::vector<std::string> SwitchEntries(std::string_view value) {
  std::array<std::string, 12> slots;  // slot 0: the text before the first comma
  SplitSwitchList(value, slots.data(), 0, 11);
  const int count = LastFilledIndex(slots.data(), 11);
  return std::vector<std::string>(slots.begin() + 1, slots.begin() + 1 + count);
}

void ApplySwitches() {
  RunOptions& o = run.options;
  const std::string_view original = o.commandLine;
  const std::string_view typed = TypedLine();
  const std::string searched = SwitchSearchLine(original);
  const std::string_view line = searched;
  std::string_view value;

  if (HasSwitch(line, "-D")) o.dataFile = true;
  if (HasSwitch(line, "-L")) o.listAtEnd = true;
  const bool logSwitchGiven = SwitchValue(line, typed, "LOG=", value);
  if (logSwitchGiven) {
    SplitSwitchList(value, o.logNames.data(), 0, kLogSlotsOfLogSwitch);
    o.lastLogIndex = LastFilledIndex(o.logNames.data(), kLogSlotsOfLogSwitch);
    WarnIgnoredLogNames(value);
    // Shown and told as found on disk: the name as typed if it is there,
    // else the entry that differs from it only in case.
    for (int i = 0; i <= o.lastLogIndex; ++i) o.logNames[i] = ResolveUserPath(o.logNames[i]);
  }
  SetLogNames(o, logSwitchGiven);
  if (SwitchValue(line, original, "-EXN", value)) {
    o.excludeList = SwitchEntries(value);
    o.excludeActive = !o.excludeList.empty();
  }
  if (HasSwitch(line, "-MD")) o.mailDetail = true;
  if (HasSwitch(line, "-NHA")) o.highAscii = false;
  if (HasSwitch(line, "-KTF")) o.deleteTempFiles = false;
  if (HasSwitch(line, "-MT")) {
    o.milqueToastLog = true;
    o.mailerTag = "MILQ";
  }
  // A format forced by --log-format names the mailer of the title as well.
  if (o.logFormat == LogFormat::kMilq) {
    o.milqueToastLog = true;
    o.mailerTag = "MILQ";
  } else if (o.logFormat == LogFormat::kBinkley) {
    o.milqueToastLog = false;
    o.mailerTag = "BINK";
  }
  if (SwitchValue(line, original, "SP=", value)) {
    o.sortProgram = std::string(value);
    o.internalSort = false;
  }
  // The patterns carry the mailer tag, so they are built once -MT is known.
  BuildLogPatterns(o.mailerTag);
  if (SwitchValue(line, original, "-SUP", value)) {
    o.suppressList = SwitchEntries(value);
    o.suppressActive = !o.suppressList.empty();
  }
  if (HasSwitch(line, "-BBS")) {
    o.bbsReport = true;
    o.listAtEnd = false;
    o.reportName = kBbsReport;
  }
  if (SwitchValue(line, typed, "LNG=", value)) o.languageFile = std::string(value);
}

}  // namespace tlvx
