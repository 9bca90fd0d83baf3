// The report phase in its fixed order.  Each section writes its own BBS
// colour line; Part IV closes the files it knows of, and the report file is
// closed here as well in case it is still open, so that a completed report
// is always on disk when the phase returns.
#include "analyser/report/report_writer.h"

#include "analyser/config/run_records.h"
#include "analyser/report/report_frame.h"
#include "analyser/report/report_sections.h"
#include "analyser/sort/sorts.h"

namespace tlvx {

void WriteReport() {
  OpenReport();
  WriteReportHead();
  RunSorts();
  WritePartOne();
  if (runOptions.mailDetail && runState.messageRecordsWritten) WriteMailDetail();
  WritePartTwo();
  WritePartThree();
  WritePartFour();
  CloseReportFile();
}

}  // namespace tlvx
