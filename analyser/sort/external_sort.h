// Sorting both record files with the program the user named with "SP=",
// run through the shell with redirected input and output, and the ending
// of the run when that program left the sorted message file empty.
#pragma once

namespace tlvx {

/// The command steps: the message file (when message records exist; with
/// "Sorting I..." unless `resumed`), then the file records, then the
/// screen rows the program may have written to are cleared.  A program the
/// shell cannot find raises failure 53.
void RunExternalSort(bool resumed);

/// When message records exist and TLVXMTmp.$$S is empty: shows the
/// empty-file messages, removes the temporary files, sets exit code 1 and
/// throws RunEnded.  Otherwise returns.
void EndRunIfSortedMessagesEmpty();

}  // namespace tlvx
