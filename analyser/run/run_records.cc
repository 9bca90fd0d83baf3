/*
 * Defines the shared run record, its reset and its title.
 */
#include "analyser/run/run_records.h"

namespace tlvx {

RunRecord run;

void ResetRunRecords() {
  // Empties the texts too, so the defaults must be filled in afterwards.
  run = RunRecord{};
  SetDefaultTexts();
}

std::string ReportTitle() {
  const RunState& s = run.state;
  if (s.binkdLogsRead && !s.binkleyLogsRead && !s.milqLogsRead) return run.texts.bkdti;
  return std::string(run.options.milqueToastLog ? "MilqueToast " : "Binkley ") + run.texts.rptti;
}

}  // namespace tlvx
