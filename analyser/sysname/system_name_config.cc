// The dialogue needs a screen to draw on and a keyboard, and a program file
// it may replace: without them it says why and changes nothing.  The entry
// is edited until the user says Y or gives up with Esc; only then is the
// program file touched.  The field
// is found as the first marker in the file and rewritten through a patched
// copy (program_patch), so the file is either wholly old or wholly new.
#include "analyser/sysname/system_name_config.h"

#include <unistd.h>

#include <cstring>
#include <initializer_list>
#include <string_view>

#include "analyser/screens/console_screens.h"
#include "analyser/screens/field_editor.h"
#include "analyser/sysname/package_owner.h"
#include "analyser/sysname/program_patch.h"
#include "analyser/sysname/system_name_field.h"
#include "common/ascii.h"
#include "common/diagnostics.h"
#include "common/failure.h"
#include "common/files.h"
#include "common/keys.h"
#include "common/terminal.h"
#include "common/utilities.h"

namespace tlvx {

namespace {

constexpr int kGreyOnBlack = ColourAttribute(kLightGrey, kBlack);
constexpr int kBlackOnGrey = ColourAttribute(kBlack, kLightGrey);

constexpr const char* kIntroduction[] = {
    "This option will allow you to configure Tolvex.Exe to automatically place",
    "the name of your BBS system at the top of Tolvex output report.",
    "",
    "You may press Esc to abort this function, if desired, and return to DOS.",
};

// Why the dialogue cannot run here, or empty when it can.
std::string MissingTerminal() {
  switch (CurrentTerminalMode()) {
    case TerminalMode::kMemory:
      return {};
    case TerminalMode::kPlain:
      return isatty(STDOUT_FILENO) ? "-SN needs a terminal that can place its cursor (see TERM)"
                                   : "-SN needs a terminal: standard output is not a terminal";
    case TerminalMode::kScreen:
      if (!isatty(STDIN_FILENO)) return "-SN needs a terminal: standard input is not a terminal";
      return {};
  }
  return {};
}

// A line from column 1 of `row`; the texts are written one after the other,
// each following the console fit rule.
void Line(int row, std::initializer_list<std::string_view> texts) {
  ConsoleColour(kLightGrey, kBlack);
  ConsoleLocate(row, 1);
  for (std::string_view text : texts) ConsolePrint(text);
  ConsolePrintLine("");
}

// Asks until the user confirms (true, `entry` holds the name as typed) or
// presses Esc (false).
bool AskForName(std::string& entry) {
  for (;;) {
    ConsoleColour(kLightGrey, kBlack);
    ConsoleLocate(13, 1);
    ConsolePrint("Your System Name: ");
    int length = 0;
    int endKey = 0;
    EditField(entry, length, endKey, false, false, kBlackOnGrey, kBlackOnGrey, 13, 18);
    if (endKey == kKeyEscape) return false;
    char answer = 'N';
    AskYesNo(answer, "OK?  ", endKey, kGreyOnBlack, kBlackOnGrey, 15, 1);
    if (endKey == kKeyEscape) return false;
    if (answer == 'Y') return true;
  }
}

// Writes `stored` behind the field's marker.  False when the file holds
// no marker; a file that cannot be read or written raises.
bool UpdateProgramFile(const std::string& path, const std::string& stored) {
  const std::string marker = SystemNameMarker();
  int64_t position;
  {  // closed before the patch opens the file again
    const RawFile program(OpenRawRead(path));
    position = FindMarker(program.fd, marker);
  }
  if (position < 0) return false;
  return PatchFileBytes(path, position, marker, marker + stored);
}

}  // namespace

ExitStatus ConfigureSystemNameIn(const std::string& programPath) {
  const std::string missing = MissingTerminal();
  if (!missing.empty()) {
    ShowBanner();
    Line(8, {missing, " - System Name not changed."});
    ConsoleFlush();
    Diagnose({}, missing);
    return ExitStatus::kFailure;
  }
  // Asked before the name is typed: a packaged program under /usr is
  // seldom ours to replace, and the user should not type in vain.
  const int problem = ReplaceabilityProblem(programPath);
  if (problem != 0) {
    ShowBanner();
    Line(8, {"Cannot change ", programPath, ": ", ErrorText(FailureNumberFromErrno(problem)), "."});
    Line(9, {"System Name not changed.  --system-name=TEXT gives a run its name."});
    ConsoleFlush();
    Diagnose(programPath, std::string("cannot be replaced (") + std::strerror(problem) +
                              "); use --system-name=TEXT for a run's name");
    return ExitStatus::kFailure;
  }
  if (CurrentTerminalMode() == TerminalMode::kScreen) InstallInterruptHandlers();

  ShowBanner();
  ConsoleLocate(8, 1);
  for (const char* line : kIntroduction) ConsolePrintLine(line);
  // Allowed, but a package's file: the change would not last.
  const std::string package = OwningPackage(programPath);
  if (!package.empty()) {
    Line(20, {"Note: ", programPath, " belongs to the package ", package, ": the change makes"});
    Line(21, {"dpkg --verify fail and the next upgrade undoes it; --system-name=TEXT gives"});
    Line(22, {"a run its name instead."});
    Diagnose(programPath, "belongs to the package " + package +
                              ": -SN makes dpkg --verify fail and the next upgrade undoes it; "
                              "use --system-name=TEXT for a run's name");
  }

  std::string entry(kSystemNameMaxLength, ' ');
  if (!AskForName(entry)) {
    Line(17, {"Aborted - System Name not changed."});
    ConsoleFlush();
    return ExitStatus::kSuccess;
  }

  const std::string stored = std::string(TrimOuterBlanks(entry)) + "@";
  ExitStatus status = ExitStatus::kSuccess;
  try {
    if (UpdateProgramFile(programPath, stored)) {
      Line(18, {"Update completed ", programPath, " modified."});
    } else {
      Line(18, {"Failed to update ", programPath});
      Diagnose(programPath, "no system-name field found; not changed");
      status = ExitStatus::kFailure;
    }
  } catch (const RunFailure& failure) {
    Line(18, {"Failed to update ", programPath});
    ConsolePrintLine(ErrorText(failure.number) + " - the program file was left unchanged.");
    const std::string what = failure.reason.empty() ? ErrorText(failure.number) : failure.reason;
    Diagnose(failure.detail.empty() ? programPath : failure.detail, what + "; not changed");
    status = ExitStatus::kFailure;
  }
  ConsoleFlush();
  return status;
}

ExitStatus ConfigureSystemName() { return ConfigureSystemNameIn(ProgramPath()); }

}  // namespace tlvx
