// The log pass: reads every named log once and leaves the temporary record
// files, run.passTotals, the RunState flags and the period end.
#pragma once

namespace tlvx {

void RunLogPass();

}  // namespace tlvx
