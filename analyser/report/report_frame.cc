// Placeholder until this module lands.
#include "analyser/report/report_frame.h"

namespace tlvx {
TextSink reportSink;
void OpenReport() {}
void WriteReportHead() {}
void WriteCentred(TextSink&, std::string_view) {}
void WriteColourLine(TextSink&, std::string_view) {}
}  // namespace tlvx
