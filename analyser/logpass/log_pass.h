// The log pass: reads every named log once and leaves the temporary record
// files, run.passTotals, the RunState flags and the period end.
#pragma once

#include <cstddef>

namespace tlvx {

struct LogPassThreads {
  int threads = 0;           // 0: RunThreads(); from 2 a regular log is read ahead
  size_t batchLines = 2048;  // lines handed over at a time (tests vary it)
};

/// The whole pass over run.options' logs.
void RunLogPass(const LogPassThreads& threads = {});

}  // namespace tlvx
