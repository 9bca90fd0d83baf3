// The long options of the two companions: --help and --version, each
// ending the program before any file is touched, and a usage error (exit 2)
// for any other long option.  The companions take no other argument;
// words that are no long option are ignored, as on DOS.
#pragma once

#include <optional>
#include <string_view>

#include "common/exit_status.h"

namespace tlvx {

/// The text of a companion's --help and --version.
struct CompanionTexts {
  std::string_view name;   // "tlvxconn"
  std::string_view usage;  // the --help text, ending with a line end
};

/// Nothing when the program is to go on; otherwise how it ends: success
/// after --help or --version, failure when standard output failed, a usage
/// error (its line and hint on standard error).
std::optional<ExitStatus> HandleCompanionOptions(int argc, char** argv,
                                                 const CompanionTexts& texts);

}  // namespace tlvx
