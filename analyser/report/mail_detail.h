// The rows of the message transfer detail (-MD): one line per mail packet
// sent or received, in log order, read from the detail file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/text_sink.h"

namespace tlvx {

/// The detail file is read this many bytes at a time (more for a longer line).
inline constexpr size_t kDetailBlockBytes = size_t{256} << 10;

/// Writes the line of one detail record, with its line end.
void WriteDetailRow(TextSink& sink, std::string_view record);
/// Writes a line for every record line of `detail`, the bytes of a detail
/// file, taken `blockBytes` at a time; returns how many were written.
int64_t WriteDetailRows(std::string_view detail, TextSink& sink,
                        size_t blockBytes = kDetailBlockBytes);

}  // namespace tlvx
