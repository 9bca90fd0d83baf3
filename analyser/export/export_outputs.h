// The outputs beside the report: the JSON document (--json=FILE) and the
// HTML page (--html=FILE).  Each is written under a temporary name beside
// its final one and renamed over it only once complete, so a failed run
// leaves an earlier output as it was; "-" as the JSON file is standard
// output, which is then the JSON's alone (the screen moves to standard
// error).
#pragma once

namespace tlvx {

/// True when --json or --html was given.
bool ExportsWanted();
/// Before the banner: with --json=- the document keeps standard output and
/// the console goes to standard error.
void TakeStandardOutputForJson();
/// After the log pass: opens the outputs, writes their heads and sets the
/// section handlers.  Nothing happens when none was asked for.
void OpenExports();
/// After the report: closes the outputs and puts them in place.
void FinishExports();
/// On a failure: closes and removes the unfinished outputs; never raises.
void AbandonExports();

}  // namespace tlvx
