// The failed outgoing calls that the log pass counted, per node and reason,
// in node order: handed on to the JSON and HTML outputs whatever the layout.
#include "analyser/report/report_sections.h"
#include "analyser/run/run_records.h"

namespace tlvx {

void WriteFailedCalls() {
  if (!run.rows.row) return;
  if (run.rows.begin) run.rows.begin(Section::kFailedCalls);
  for (const FailedCallRow* r : FailedCallsInOrder(run.failedCalls)) {
    const FieldValue values[] = {std::string_view(r->node), std::string_view(r->reason), r->calls};
    static_assert(std::size(values) == std::size(kFailedCallFields));
    run.rows.row(Section::kFailedCalls, RowValues(values));
  }
  if (run.rows.end) run.rows.end(Section::kFailedCalls);
}

}  // namespace tlvx
