// The outputs beside the report: the JSON document (--json=FILE) and the
// HTML page (--html=FILE).  Each is written under a staging name of the
// run's own beside its final one and renamed over it, with the report and
// the data file, only once all are complete, so a failed run leaves every
// earlier output as it was.  "-" or /dev/stdout is standard output, which
// is then the output's alone (the screen moves to standard error).
#pragma once

namespace tlvx {

/// True when --json or --html was given.
bool ExportsWanted();
/// Before the banner: when --json or --html names standard output, the
/// output keeps it and the console goes to standard error.
void TakeStandardOutputForJson();
/// After the log pass: opens the outputs, writes their heads and sets the
/// section handlers.  Nothing happens when none was asked for.
void OpenExports();
/// After the report: finishes and closes the outputs; CommitOutputs puts
/// them in place with the report's.
void FinishExports();
/// On a failure: closes and removes the unfinished outputs; never raises.
void AbandonExports();

}  // namespace tlvx
