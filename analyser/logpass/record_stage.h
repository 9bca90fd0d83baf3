// What the state machine of the log pass decides to keep goes through here:
// the message and file records (held in the stores or written to their
// files, and counted in the activity tables), the cost rows, the mail
// detail records and the failed calls.  With a stage thread the decisions are packed, in log
// order, into small batches that the thread takes one after the other and
// carries out; without one each is carried out at once by the same code.
// Nothing the state machine reads is changed by the carrying out, so the
// two give the same files and tables.  A failure of the stage thread is
// raised on the applying thread at its next hand-off or wait, before
// anything later in the log could have been shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "analyser/run/node_counters.h"

namespace tlvx {

/// The batches the stage thread is handed: their size and how many may be
/// under way at once (the bound of the memory the hand-off takes).
inline constexpr size_t kStageBatchBytes = 64 * 1024;
inline constexpr size_t kStageBatches = 8;

/// Starts the stage for one pass: on a thread of its own when `threaded`
/// (batches of about `batchBytes`), else carried out at once.
void StartRecordStage(bool threaded, size_t batchBytes = kStageBatchBytes);
/// Waits until everything handed so far is carried out; raises the stage's
/// failure, if any.
void DrainRecordStage();
/// Raises the stage's failure when it already has one, without waiting.
void RaiseRecordStageFailure();
/// After the applying thread failed with `failure`: carries out what was
/// handed before it and raises the stage's failure when there is one (it
/// came first in the log), else `failure`.
[[noreturn]] void EndRecordStageAfter(std::exception_ptr failure);
/// Ends the stage thread, dropping what it was not done with (no raise).
void StopRecordStage();

/// A message record of `node` (the session's node, not yet cleaned).
void StageMessageRecord(std::string_view node, const NodeCounters& counts);
/// A file record of `node` and `fileName` (not yet cleaned).
void StageFileRecord(std::string_view node, std::string_view fileName, int64_t bytesOut,
                     int64_t bytesIn, int64_t cps);
void StageCostLine(std::string_view node, std::string_view day, std::string_view month,
                   std::string_view timeOfDay, std::string_view duration, double cost);
void StageDetailRecord(std::string_view node, std::string_view timeOfDay, int64_t bytesOut,
                       int64_t cpsOut, int64_t bytesIn, int64_t cpsIn);
/// `calls` failed calls of `node` for `reason`, into run.failedCalls.
void StageFailedCalls(std::string_view node, std::string_view reason, int64_t calls = 1);

}  // namespace tlvx
