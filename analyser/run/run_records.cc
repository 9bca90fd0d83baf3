#include "analyser/run/run_records.h"

namespace tlvx {

RunRecord run;

void ResetRunRecords() {
  run = RunRecord{};
  SetDefaultTexts();
}

}  // namespace tlvx
