// The sort phase.  With the built-in sorts each record file is sorted when
// it holds records.  With an external program a "File not found" while
// that program runs (the shell could not find it) switches to the program
// "SORT" and runs the command steps again, once per run; a failure anywhere
// else, also a later "File not found", goes to the error handler as usual.
#include "analyser/sort/sorts.h"

#include "analyser/run/run_records.h"
#include "analyser/sort/external_sort.h"
#include "analyser/sort/file_sort.h"
#include "analyser/sort/message_sort.h"
#include "common/failure.h"

namespace tlvx {

namespace {

constexpr const char* kFallbackProgram = "SORT";

}  // namespace

void RunSorts() {
  if (run.options.internalSort) {
    if (run.state.messageRecordsWritten) SortMessageRecords();
    if (run.state.fileRecordsWritten) SortFileRecords();
    return;
  }
  try {
    RunExternalSort(false);
  } catch (const RunFailure& failure) {
    if (failure.number != kFileNotFound || !run.state.externalSortStarted ||
        run.options.sortProgram == kFallbackProgram) {
      throw;
    }
    run.options.sortProgram = kFallbackProgram;
    RunExternalSort(true);
  }
  EndRunIfSortedMessagesEmpty();
}

}  // namespace tlvx
