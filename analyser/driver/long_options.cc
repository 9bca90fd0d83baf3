// Long options are parsed by the C library's getopt_long, which every
// user of a GNU system already knows the rules of: "--name=VALUE" and
// "--name VALUE", unique abbreviations ("--sys" for "--system-name"),
// "--" ending the options.  getopt_long must not see the DOS switches,
// which look like short options ("-D", "-SN"), so every argument that does
// not begin with "--" is handed to it with a neutral first byte: it comes
// back as an operand (or as the value of the option before it) and is
// restored before use.  The messages are our own, so every usage error is
// one line in the form of the other diagnostics and one hint.
#include "analyser/driver/long_options.h"

#include <getopt.h>
#include <sys/stat.h>

#include <climits>
#include <iterator>
#include <utility>

#include "analyser/driver/command_line.h"
#include "analyser/driver/dos_words.h"
#include "analyser/run/date_window.h"
#include "analyser/run/local_time.h"
#include "analyser/sysname/system_name_field.h"
#include "common/ascii.h"
#include "common/cp437.h"
#include "common/diagnostics.h"
#include "common/files.h"
#include "common/output_files.h"
#include "common/run_lock.h"

namespace tlvx {

namespace {

std::string SetSystemName(RunOptions& options, std::string_view value);
std::string SetLogFormat(RunOptions& options, std::string_view value);
std::string SetJsonFile(RunOptions& options, std::string_view value);
std::string SetHtmlFile(RunOptions& options, std::string_view value);
std::string SetLayout(RunOptions& options, std::string_view value);
std::string SetSince(RunOptions& options, std::string_view value);
std::string SetUntil(RunOptions& options, std::string_view value);

// One row per option; adding an option is one row here and one field in
// RunOptions.
constexpr LongOption kLongOptions[] = {
    {"help", nullptr, "show this help and end", &RunOptions::usageWanted},
    {"version", nullptr, "show the name and version and end", &RunOptions::versionWanted},
    {"log", "FILE", "a log after the LOG= list (repeatable; - = stdin)", &RunOptions::longLogs},
    {"system-name", "TEXT", "the system name of this run's report (up to 40)", SetSystemName},
    {"quiet", nullptr, "no banner or progress lines (failures still shown)", &RunOptions::quiet},
    {"log-format", "FORMAT", "read every log as binkley, milq or binkd (default auto)",
     SetLogFormat},
    {"threads", "N", "threads for the whole run (default: every core)", &RunOptions::threads},
    {"json", "FILE", "also write the run as a JSON document (- = stdout)", SetJsonFile},
    {"html", "FILE", "also write a web page with the report and charts", SetHtmlFile},
    {"layout", "LAYOUT", "report columns classic, or wide (default for binkd)", SetLayout},
    {"since", "WHEN", "read only the log lines from WHEN on (local time)", SetSince},
    {"until", "WHEN", "read only the log lines before WHEN (local time)", SetUntil},
};

constexpr const char* kHint = "Try 'tolvex --help' for more information.";

// The name check of the -SN dialogue: blanks trimmed, at most 40
// characters, ended by "@" as the stored field is.  A name typed on a UTF-8
// terminal is turned into code page 437; bytes that are not UTF-8 are
// taken as code page 437 already.
std::string SetSystemName(RunOptions& options, std::string_view value) {
  std::string name;
  std::u32string codePoints;
  if (DecodeUtf8(value, codePoints)) {
    for (char32_t c : codePoints) {
      if (c < 32) return "holds a control character";
      const int byte = Cp437FromUnicode(c);
      if (byte < 0) return "holds a character that code page 437 does not have";
      name += static_cast<char>(byte);
    }
  } else {
    name = std::string(value);
  }
  const size_t at = name.find('@');
  if (at != std::string::npos) name.erase(at);
  name = std::string(TrimOuterBlanks(name));
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 32) return "holds a control character";
  }
  if (name.size() > kSystemNameMaxLength) return "is longer than 40 characters";
  options.systemName = std::move(name);
  options.systemNameGiven = true;
  return {};
}

// The format every log is read in, or "auto" for each log's own; any case.
std::string SetLogFormat(RunOptions& options, std::string_view value) {
  static constexpr std::pair<std::string_view, LogFormat> kFormats[] = {
      {"AUTO", LogFormat::kAuto},
      {"BINKLEY", LogFormat::kBinkley},
      {"MILQ", LogFormat::kMilq},
      {"BINKD", LogFormat::kBinkd},
  };
  const std::string upper = UpperCaseAscii(value);
  for (const auto& [name, format] : kFormats) {
    if (upper == name) {
      options.logFormat = format;
      return {};
    }
  }
  return "is none of auto, binkley, milq, binkd";
}

// The report's layout; any case.
std::string SetLayout(RunOptions& options, std::string_view value) {
  const std::string upper = UpperCaseAscii(value);
  if (upper == "CLASSIC") {
    options.layout = ReportLayout::kClassic;
  } else if (upper == "WIDE") {
    options.layout = ReportLayout::kWide;
  } else {
    return "is neither classic nor wide";
  }
  return {};
}

// True when `path` names an entry of the current directory: the run's own
// files live there.
bool InCurrentDirectory(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string_view::npos) return true;
  const std::string dir(slash == 0 ? "/" : std::string(path.substr(0, slash)));
  struct stat here {
  }, there{};
  return stat(".", &here) == 0 && stat(dir.c_str(), &there) == 0 && here.st_dev == there.st_dev &&
         here.st_ino == there.st_ino;
}

// An export named like one of the files the run makes in its directory, or
// whose staging name is one of them, would replace that file or be removed
// with it ("--json=TLVXRpt" stages as the row file TLVXRpt.$$$).
std::string CheckExportName(std::string_view value) {
  if (value.empty()) return "needs a file name";
  if (StandardDescriptorNamed(value) >= 0 || !InCurrentDirectory(value)) return {};
  const size_t slash = value.find_last_of("/\\");
  const std::string_view base = slash == std::string_view::npos ? value : value.substr(slash + 1);
  const std::string staged = StagingName(base);
  for (const char* own :
       {kMessageTemp, kFileTemp, kCostTemp, kDetailTemp, kMessageSorted, kFileSorted, kRowTemp,
        kFileRuns, kDataFile, kPlainReport, kBbsReport, kLockFile}) {
    const std::string ownStaged = StagingName(own);
    for (std::string_view taken : {std::string_view(own), std::string_view(ownStaged)}) {
      if (SameNameIgnoringCase(base, taken) || SameNameIgnoringCase(staged, taken)) {
        return std::string("would take the place of the run's own file ") + own;
      }
    }
  }
  return {};
}

std::string SetExportFile(std::string& file, const std::string& other, const char* otherName,
                          std::string_view value) {
  std::string problem = CheckExportName(value);
  const int standard = StandardDescriptorNamed(value);
  if (problem.empty() && standard >= 0 && standard == StandardDescriptorNamed(other)) {
    problem = std::string("names the same standard stream as ") + otherName;
  }
  if (problem.empty() && standard < 0 && !other.empty() && SameNameIgnoringCase(value, other)) {
    problem = std::string("names the same file as ") + otherName;
  }
  if (problem.empty()) file = std::string(value);
  return problem;
}

std::string SetJsonFile(RunOptions& options, std::string_view value) {
  return SetExportFile(options.jsonFile, options.htmlFile, "--html", value);
}

std::string SetHtmlFile(RunOptions& options, std::string_view value) {
  return SetExportFile(options.htmlFile, options.jsonFile, "--json", value);
}

// One end of the date window; the two are checked against each other once
// both are known.
std::string SetWindowEnd(bool& given, LocalSeconds& end, std::string_view value) {
  LocalSeconds at = 0;
  std::string problem = ParseWhen(value, LocalNow(), at);
  if (!problem.empty()) return problem;
  given = true;
  end = at;
  return {};
}

std::string SetSince(RunOptions& options, std::string_view value) {
  return SetWindowEnd(options.window.hasSince, options.window.since, value);
}

std::string SetUntil(RunOptions& options, std::string_view value) {
  return SetWindowEnd(options.window.hasUntil, options.window.until, value);
}

// Applies one option; returns what is wrong with its value.
std::string Apply(const LongOption& option, std::string_view value) {
  RunOptions& o = run.options;
  struct Visitor {
    RunOptions& o;
    std::string_view value;
    std::string operator()(bool RunOptions::*flag) const {
      o.*flag = true;
      return {};
    }
    std::string operator()(std::string RunOptions::*text) const {
      o.*text = std::string(value);
      return {};
    }
    std::string operator()(std::vector<std::string> RunOptions::*list) const {
      (o.*list).emplace_back(value);
      return {};
    }
    std::string operator()(int RunOptions::*number) const {
      long long n = 0;
      if (value.empty()) return "needs a number from 1 up";
      for (char c : value) {
        if (c < '0' || c > '9') return "needs a number from 1 up";
        n = n * 10 + (c - '0');
        if (n > INT_MAX) return "is too large";
      }
      if (n < 1) return "needs a number from 1 up";
      o.*number = static_cast<int>(n);
      return {};
    }
    std::string operator()(LongOptionCheck check) const { return check(o, value); }
  };
  return std::visit(Visitor{o, value}, option.target);
}

bool TakesValue(const LongOption& option) { return option.valueName != nullptr; }

void UsageError(std::string_view name, std::string_view problem) {
  DiagnoseAlways(name, problem);
  WriteErrorLine(kHint);
}

// Why getopt_long refused `element`: the names it could stand for decide.
void ExplainRefusal(std::string_view element, bool valueMissing) {
  const size_t equals = element.find('=');
  const std::string_view given = element.substr(0, equals);
  const std::string_view typed = given.substr(2);
  std::vector<const LongOption*> matches;
  for (const LongOption& option : kLongOptions) {
    if (typed.empty()) break;
    const std::string_view name = option.name;
    if (name == typed) {
      matches.assign(1, &option);
      break;
    }
    if (name.substr(0, typed.size()) == typed) matches.push_back(&option);
  }
  if (matches.empty()) {
    UsageError(given, "unknown option");
  } else if (matches.size() > 1) {
    std::string names = "ambiguous: --";
    for (size_t i = 0; i < matches.size(); ++i)
      names += std::string(i ? ", --" : "") + matches[i]->name;
    UsageError(given, names);
  } else if (valueMissing) {
    UsageError(std::string("--") + matches[0]->name,
               std::string("needs a value: --") + matches[0]->name + "=" + matches[0]->valueName);
  } else {
    UsageError(std::string("--") + matches[0]->name, "takes no value");
  }
}

}  // namespace

std::span<const LongOption> LongOptions() { return kLongOptions; }

bool ParseLongOptions(int argc, char** argv, std::vector<std::string>& dosArguments) {
  constexpr int kFirstCode = 0x100;
  constexpr char kNeutral = '\x01';
  std::vector<option> table;
  for (const LongOption& o : kLongOptions) {
    table.push_back({o.name, TakesValue(o) ? required_argument : no_argument, nullptr,
                     kFirstCode + static_cast<int>(&o - kLongOptions)});
  }
  table.push_back({nullptr, 0, nullptr, 0});

  // The arguments as getopt_long sees them: all but "--..." start neutrally.
  std::vector<std::string> seen;
  seen.emplace_back(argc > 0 ? argv[0] : "tolvex");
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    seen.push_back(arg.substr(0, 2) == "--" ? std::string(arg) : kNeutral + std::string(arg));
  }
  std::vector<char*> pointers;
  for (std::string& s : seen) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  const auto restore = [&](const char* text) {
    return std::string(text[0] == kNeutral ? text + 1 : text);
  };

  // "-" first: operands come back in order as code 1; ":" next: a missing
  // value is told apart from an unknown option.
  opterr = 0;
  optind = 0;
  const int count = static_cast<int>(seen.size());
  for (;;) {
    const int code = getopt_long(count, pointers.data(), "-:", table.data(), nullptr);
    if (code == -1) break;
    if (code == 1) {
      // A bare word is a log, as with --log; the rest is the DOS option line.
      std::string word = restore(optarg);
      if (IsLogWord(word)) {
        run.options.longLogs.push_back(std::move(word));
      } else {
        dosArguments.push_back(std::move(word));
      }
      continue;
    }
    if (code == '?' || code == ':') {
      ExplainRefusal(seen[static_cast<size_t>(optind - 1)], code == ':');
      return false;
    }
    const LongOption& option = kLongOptions[code - kFirstCode];
    const std::string value = TakesValue(option) ? restore(optarg) : std::string();
    const std::string problem = Apply(option, value);
    if (!problem.empty()) {
      UsageError(std::string("--") + option.name, problem);
      return false;
    }
  }
  for (int i = optind; i < count; ++i)
    dosArguments.push_back(restore(pointers[static_cast<size_t>(i)]));
  const std::string windowProblem = CheckWindow(run.options.window);
  if (!windowProblem.empty()) {
    UsageError("--until", windowProblem);
    return false;
  }
  return true;
}

bool ParseLongOptions(const std::vector<std::string>& words,
                      std::vector<std::string>& dosArguments) {
  std::vector<std::string> copies;
  copies.emplace_back("tolvex");
  copies.insert(copies.end(), words.begin(), words.end());
  std::vector<char*> pointers;
  for (std::string& s : copies) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return ParseLongOptions(static_cast<int>(copies.size()), pointers.data(), dosArguments);
}

std::string UsageText() {
  std::string text =
      "Usage: tolvex [OPTION]... [SWITCH]... [LOGFILE]... [LOG=FILE[,FILE]...]\n"
      "              [LNG=FILE] [SP=PROGRAM] [@FILE]\n"
      "Reads FidoNet mailer logs (Binkley.Log by default) and writes the statistics\n"
      "report TLVXRpt.Txt in the current directory.  A word that begins with\n"
      "neither - nor @ and holds no = names a log, as --log does; name rotated\n"
      "logs oldest first.\n"
      "\n"
      "Switches, in any case and order, anywhere on the line:\n"
      "  -BBS            write a colour TLVXRpt.Bbs for a BBS instead (cancels -L)\n"
      "  -D              also write the data file TLVXRpt.Dat\n"
      "  -EXN,Z:N,...    leave these nets out of the report (up to 10)\n"
      "  -H, -?, /?      the help screen\n"
      "  -KTF            keep the temporary files (*.$$$, *.$$S)\n"
      "  -L              list the report on screen after making it\n"
      "  -LL             list the last TLVXRpt.Txt without making a new one\n"
      "  -MD             add the per-packet mail detail section\n"
      "  -MT             the logs (other than binkd logs) are MilqueToast logs\n"
      "  -NHA            plain ASCII instead of box-drawing characters\n"
      "  -SN             store the system name in the program file\n"
      "  -SUP,TEXT,...   leave out file names holding these texts (up to 10)\n"
      "  LOG=FILE,...    the logs to read (up to 14); - is standard input\n"
      "  LNG=FILE        an alternate language file\n"
      "  SP=PROGRAM      sort with an external program\n"
      "  @FILE           take the switches from the first line of FILE\n"
      "\n"
      "Options:\n";
  for (const LongOption& o : kLongOptions) {
    std::string left = std::string("  --") + o.name;
    if (TakesValue(o)) left += std::string("=") + o.valueName;
    left.resize(left.size() < 24 ? 24 : left.size() + 1, ' ');
    text += left + o.help + "\n";
  }
  text +=
      "\n"
      "Logs compressed with gzip, bzip2, xz or zstd are read as they are.\n"
      "WHEN is YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS], today, yesterday or N days ago;\n"
      "--since=yesterday --until=today is exactly yesterday.\n"
      "Failures and warnings are also written to standard error as\n"
      "\"tolvex: NAME: what went wrong\".\n"
      "Exit status: 0 after a report (and -H, -LL, -SN), 1 after a failure,\n"
      "2 after a usage error.\n";
  return text;
}

std::string VersionText() {
  return std::string("tolvex ") + kProgramVersion + "\n" + kProgramTitle + kProgramVersion + "\n";
}

}  // namespace tlvx
