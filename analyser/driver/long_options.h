// The GNU-style long options beside the DOS option line.  An argument that
// begins with "--" is a long option (or, as in "--log FILE", the one before
// it takes the next argument as its value); long options are never joined
// into the DOS option line, so "--output-dir" cannot be read as "-D".
// Each option is one row of a table and one field of RunOptions: a flag
// set to true, a text (the last one given counts), a list each use adds
// to, a number, or a check of its own.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "analyser/run/run_records.h"

namespace tlvx {

/// An option's own handling of its value: sets the fields and returns what
/// is wrong with the value, or an empty text when nothing is.
using LongOptionCheck = std::string (*)(RunOptions& options, std::string_view value);

/// Where a long option goes: a flag (takes no value), a text, a list, a
/// number from 1 up, or a check of its own.
using LongOptionTarget =
    std::variant<bool RunOptions::*, std::string RunOptions::*,
                 std::vector<std::string> RunOptions::*, int RunOptions::*, LongOptionCheck>;

struct LongOption {
  const char* name;       // without the leading "--"
  const char* valueName;  // "FILE", "N", ...; nullptr when the option takes no value
  const char* help;       // its line in the --help text
  LongOptionTarget target;
};

/// The table, in the order --help lists it.
std::span<const LongOption> LongOptions();

/// Applies the long options among the arguments to run.options and puts
/// every other argument, in order, into `dosArguments` (everything after a
/// lone "--" too).  Returns false after a usage error, whose message and
/// hint are on standard error; nothing else has happened then.
/// A bare word (see IsLogWord) is a log, added to run.options.longLogs.
bool ParseLongOptions(int argc, char** argv, std::vector<std::string>& dosArguments);
/// The same for the words of a response file's line.
bool ParseLongOptions(const std::vector<std::string>& words,
                      std::vector<std::string>& dosArguments);

/// The --help text and the --version text, each ending with a line end.
std::string UsageText();
std::string VersionText();

}  // namespace tlvx
