// Unique abbreviations are taken as in the analyser ("--he", "--v"); only
// two options are known, so the matching is written out rather than handed
// to getopt_long, which would also read the DOS-looking words as short
// options.
#include "common/companion_options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/diagnostics.h"

namespace tlvx {

namespace {

constexpr std::string_view kVersion = "2.00";

// The flush is part of the test: text may still sit in the stdio buffer, so a full disk could
// otherwise show only after success was returned.
bool Write(std::string_view text) {
  const bool written =
      std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
  if (!written) DiagnoseAlways("standard output", std::strerror(errno));
  return written;
}

ExitStatus UsageError(const CompanionTexts& texts, std::string_view given,
                      std::string_view problem) {
  DiagnoseAlways(given, problem);
  WriteErrorLine("Try '" + std::string(texts.name) + " --help' for more information.");
  return ExitStatus::kUsage;
}

}  // namespace

std::optional<ExitStatus> HandleCompanionOptions(int argc, char** argv,
                                                 const CompanionTexts& texts) {
  SetDiagnosticProgram(texts.name);
  bool help = false;
  bool version = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg.substr(0, 2) != "--") continue;
    const size_t equals = arg.find('=');
    // Without a "=", equals is npos and substr takes the whole word.
    const std::string_view given = arg.substr(0, equals);
    const std::string_view typed = given.substr(2);
    // Any leading part matches: "--he" leaves "he", the first two letters of "help", while "helpx"
    // is longer than substr can return and fails. The two names start with different letters, so
    // both tests hold only for an empty text.
    const bool isHelp = std::string_view("help").substr(0, typed.size()) == typed;
    const bool isVersion = std::string_view("version").substr(0, typed.size()) == typed;
    // An empty text here comes from a word such as "--=x", as a bare "--" has already ended the
    // loop.
    if (typed.empty() || (!isHelp && !isVersion)) return UsageError(texts, given, "unknown option");
    if (equals != std::string_view::npos) {
      return UsageError(texts, isHelp ? "--help" : "--version", "takes no value");
    }
    (isHelp ? help : version) = true;
  }
  // Nothing is printed before the loop ends, so "--help --foo" gives only the usage error.
  if (!help && !version) return std::nullopt;
  // Help wins when both were asked for.
  const bool written = help ? Write(texts.usage)
                            : Write(std::string(texts.name) + " " + std::string(kVersion) + "\n");
  return written ? ExitStatus::kSuccess : ExitStatus::kFailure;
}

}  // namespace tlvx
