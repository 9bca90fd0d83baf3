// The analyser's main sequence: defaults, command line, stand-alone modes,
// banner, error handler, first-log check, language file, period start, log
// pass, report, clean-up, optional listing.
#pragma once

#include <string>

namespace tlvx {

/// Runs the whole program; returns the exit code.
int RunTolvex(int argc, char** argv);

/// Deletes every temporary file that exists, whatever -KTF says.
void RemoveTemporaryFiles();

/// The one error handler of a run: the error screen for failure `number`
/// (with `note` on a further line when not empty), the temporary files and
/// the staged outputs removed.  The run then ends as a failure.
void HandleRunError(int number, const std::string& note = {});

}  // namespace tlvx
