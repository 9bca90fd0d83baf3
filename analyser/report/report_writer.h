// The report phase in two halves, because the sorts run between them: the
// head (which names the period and the logs) is written before the sorts,
// the sections after them.
#pragma once

namespace tlvx {

/// Creates the report (and the data file with -D) and writes its head.
void StartReport();
/// Part I, the mail detail, Parts II to IV and the closing lines.
void WriteReportSections();
/// The part of that after Part II: Parts III and IV, the closing lines,
/// and the report file closed.
void WriteClosingSections();
/// After a failure in either half: closes the report and data files and
/// removes them, leaving the earlier ones in place.  Never raises.
void AbandonReport();

}  // namespace tlvx
