// The report file and what surrounds its sections: the head lines, centring,
// the BBS variant's colour lines, and the traffic columns the node, file and
// totals rows share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/text_sink.h"

namespace tlvx {

/// The open report file (run.options.reportName) for all sections.
extern TextSink reportSink;
/// The data file TLVXRpt.Dat while it is open (with -D); Part I creates
/// and fills it.
extern TextSink dataSink;

/// Creates the report file (replacing an old one).
void OpenReport();
/// Writes the head: log name and version, system name, title, period, and
/// in the classic layout RPT01-06 (the wide Part I writes its own).
void WriteReportHead();
/// The head's system-name lines for the 44-byte `field`: one empty line
/// while it holds "Not Defined", an empty line and the name centred when it
/// holds a name ended by "@", nothing otherwise.
void WriteSystemNameLines(TextSink& sink, std::string_view field);
/// Writes `text` centred (TabTo 38 - len/2) and ends the line.
void WriteCentred(TextSink& sink, std::string_view text);
/// In the BBS variant, writes the colour line with `sequence` ("[1;33m" ...;
/// a leading ESC may be given or left out).  Writes nothing otherwise.
void WriteColourLine(TextSink& sink, std::string_view sequence);
/// Writes bytes out at column 37, bytes in at 51 and cps at 65.
void WriteTrafficColumns(TextSink& sink, int64_t bytesOut, int64_t bytesIn, int64_t cps);
/// Flushes and closes the report and data files that are still open (safe
/// to repeat); the driver puts them in place with the run's other outputs.
void CloseReportFile();

}  // namespace tlvx
