// Line pieces shared by the report's second and third sections: the centred
// "no records" row that stands in for an empty section.
#pragma once

#include "common/text_sink.h"

namespace tlvx {

/// Writes the row edge, RPT24 centred on column 38, blanks up to column 75
/// and the closing edge in column 76, then ends the line.
void WriteNoRecordsLine(TextSink& sink);

}  // namespace tlvx
