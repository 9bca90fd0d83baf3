#include "analyser/run/run_records.h"

namespace tlvx {

RunOptions runOptions;
RunState runState;
LogPassTotals logPassTotals;
MessageTotals messageTotals;
FileTotals fileTotals;
std::string columnBar = "\xB3";
int progressMargin = 0;
int spinnerStep = 0;

void ResetRunRecords() {
  runOptions = RunOptions{};
  runState = RunState{};
  logPassTotals = LogPassTotals{};
  messageTotals = MessageTotals{};
  fileTotals = FileTotals{};
  columnBar = "\xB3";
  progressMargin = 0;
  spinnerStep = 0;
}

}  // namespace tlvx
