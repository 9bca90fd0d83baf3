// The rows of the message transfer detail (-MD): one line per mail packet
// sent or received, in log order, read from the detail file.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/text_sink.h"
#include "common/text_source.h"

namespace tlvx {

/// Writes the line of one detail record, with its line end.
void WriteDetailRow(TextSink& sink, std::string_view record);
/// Writes a line for every record of `detail`; returns how many were written.
int64_t WriteDetailRows(TextSource& detail, TextSink& sink);

}  // namespace tlvx
