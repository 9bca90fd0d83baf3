// The report file and what surrounds its sections: the head lines, centring,
// and the BBS variant's colour lines.
#pragma once

#include <string_view>

#include "common/text_sink.h"

namespace tlvx {

/// The open report file (runOptions.reportName) for all sections.
extern TextSink reportSink;

/// Creates the report file (replacing an old one).
void OpenReport();
/// Writes the head: log name and version, system name, title, period, RPT01-06.
void WriteReportHead();
/// Writes `text` centred (TabTo 38 - len/2) and ends the line.
void WriteCentred(TextSink& sink, std::string_view text);
/// In the BBS variant, writes the colour line with `sequence` ("[1;33m" ...).
void WriteColourLine(TextSink& sink, std::string_view sequence);

}  // namespace tlvx
