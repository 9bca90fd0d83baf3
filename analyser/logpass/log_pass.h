// The log pass: reads every named log once and leaves the temporary record
// files, run.passTotals, the RunState flags and the period end.
#pragma once

#include <cstddef>

#include "analyser/logpass/log_chunks.h"

namespace tlvx {

struct LogPassThreads {
  int threads = 0;                  // 0: RunThreads(); from 2 a reading thread and N-1 workers
  size_t chunkBytes = kChunkBytes;  // the size of the chunks (tests cut logs small)
  size_t stageBytes = 0;            // the record stage's batches (record_stage.h); 0: its own
};

/// The whole pass over run.options' logs.
void RunLogPass(const LogPassThreads& threads = {});

}  // namespace tlvx
